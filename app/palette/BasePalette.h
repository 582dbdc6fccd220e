// BasePalette: the base of the floating palettes. Each palette has a type code naming it in
// documents, sits in one global palette list (newest first) and knows its default place;
// the set is made once at start-up from the makers registered for its ten places and shown
// per workspace by a mask.
#pragma once
#include <cstdint>

#include "platform/types/OSITypes.h"
#include "platform/windows/OSIWindow.h"

// The palette set's places, in creation order, and their bits in a ShowPalettes mask.
enum class PaletteSlot : int32_t {
    kTasks,
    kFXList,
    kReliefworksImage,
    kMorphTargets,
    kShader,
    kWax,
    kTimeLine,
    kBrush,
    kColour,
    kTool,
};
constexpr int32_t kPaletteSlotCount = 10;

class OSIFile;

class BasePalette : public OSIWindow {
public:
    // The placement record of a palette in a document: tag, length, type code, content
    // origin and content size.
    static constexpr OSIType kPlacementTag = "PLTE"_4cc;
    static constexpr int32_t kPlacementSize = 20;
    // Sizes read from a document are kept within this many pixels a side.
    static constexpr int16_t kMaxStoredSide = 2048;

    // Template 0 builds the window from the flags; throws when the window cannot be built.
    BasePalette(uint16_t templateId, uint32_t flags);
    ~BasePalette() override;

    // Backspace runs the current workspace's delete key; other keys are ignored.
    void KeyDown(OSIEvent& event) override;
    // A move or resize by the user marks the document modified.
    void Moved(OSIEvent* event) override;
    void Resized(OSIEvent* event) override;
    // Puts the palette at its default place; the base does nothing.
    virtual void PlaceDefault() {}

    // With a size accumulator adds the record's size; with a stream writes the record.
    [[nodiscard]] OSIErr WritePlacement(OSIFile* stream, int32_t* size);
    // Reads origin and size (after the type code) and puts the palette there, kept on the
    // screen; a stream error leaves the palette where it was.
    [[nodiscard]] OSIErr ReadPlacement(OSIFile* stream, int32_t remaining);

    // PlaceDefault of every palette, in list order.
    static void LayoutAll();
    // Shows the palettes whose bit is set and hides the others; the document's modified flag
    // is left as it was.
    static void ShowPalettes(uint32_t mask);
    static BasePalette* GetFirstPalette();
    // The first palette of the list with the type code, or null.
    static BasePalette* FindPalette(OSIType code);
    // Makes the palettes whose makers are registered, in slot order; 0, or 1 at the first
    // that cannot be made (those made stay listed).
    [[nodiscard]] static OSIErr CreateAll();
    // Deletes every palette, newest first.
    static void DeleteAll();

    OSIType type = "????"_4cc;
    BasePalette* next = nullptr;

protected:
    // Moves and sizes that the program makes itself (its default place, fitting the content)
    // are not the user's: they leave the document unmodified.
    void MoveByProgram(OSIPoint position);
    void SizeByProgram(OSIPoint size);
    // The default place of the small palettes: content 4 px from the desktop's right edge and
    // 16 px from its bottom, raised by BottomStripLift.
    void PlaceBottomRight();
    // How much higher than 16 px from the bottom a palette's content must end for its frame
    // and the shadow the desk draws under it to stay above the desk's bottom strip, where the
    // message line and the document's name are drawn.
    int16_t BottomStripLift() const;
    static constexpr int16_t kDeskBottomStrip = 20;
    // The default place of the right-hand palettes: content 4 px from the desktop's right edge
    // and 40 px below its top.
    void PlaceTopRight();
    // The rectangle of the item (empty when the window has no such item).
    OSIRect ItemRect(int32_t id) const;

private:
    int32_t placingByProgram_ = 0;
};

// Makes one palette of the set; registered by the subsystem that builds it. Throws or answers
// null when it cannot.
class PaletteMaker {
public:
    virtual ~PaletteMaker() = default;
    virtual BasePalette* Make() = 0;
};

// Registers the maker of a place (null removes it; the maker is not owned).
void RegisterPaletteMaker(PaletteSlot slot, PaletteMaker* maker);
