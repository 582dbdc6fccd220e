// Tool: the base of every tool, with its id, icon and name, its links into the global tool
// list and one tool list, and the virtual interface through which views, palettes, documents
// and the task recorder drive it. The whole set is made once at start-up in a fixed order
// (ToolRegistry.h holds the order and the makers that subsystems register).
#pragma once
#include <cstdint>
#include <memory>

#include "app/tools/ToolContext.h"
#include "platform/image/OSIImage.h"
#include "platform/types/OSIMatrix.h"
#include "platform/types/OSIPoint.h"
#include "platform/types/OSIString.h"
#include "platform/types/OSITypes.h"

class OSIContext;
class OSIFile;
class Object;

// Flags of DrawIcon: the options mark (when the tool has options), the alternatives mark
// (when a drawer owns the tool) and the pressed look.
constexpr int32_t kIconOptionsMark = 0x1;
constexpr int32_t kIconAlternativesMark = 0x2;
constexpr int32_t kIconPressed = 0x8;

// Bits of the result word that tool operations hand back to their view.
constexpr int32_t kToolRedrawFull = 0x1;
constexpr int32_t kToolRedrawQuick = 0x2;
constexpr int32_t kToolRedrawOthersInCameraViews = 0x40000000;
constexpr int32_t kToolRedrawOthers = int32_t(0x80000000u);

class Tool {
public:
    // Links itself in as the new head of the global tool list.
    Tool();
    // Unlinks itself from the global tool list (not from the list of `nextInList`).
    virtual ~Tool();
    Tool(const Tool&) = delete;
    Tool& operator=(const Tool&) = delete;

    // ---- Virtual interface, in slot order ----
    // Document state: with a size accumulator only the size is added; otherwise written.
    [[nodiscard]] virtual OSIErr WriteState(OSIFile* stream, int32_t* size);
    [[nodiscard]] virtual OSIErr ReadState(OSIFile* stream, int32_t size);
    virtual bool IsDrawer() { return false; }
    virtual void ClosePalette() {}
    virtual void AddMember(Tool*) {}
    virtual Tool* ActiveTool() { return this; }
    virtual void SetActiveTool(Tool*) {}
    virtual void IconSizeChanged() {}
    virtual void ShowPalette() {}
    virtual void HidePalette() {}
    // Non-zero when the tool can work on the object (which may be null).
    virtual int32_t AcceptsObject(Object*) { return 0; }
    // The acceptance of the tools that edit a mesh's keyframe: 1 for a mesh with a keyframe at
    // the project's current time (asked before the kind is looked at), else 0.
    static int32_t AcceptsKeyedMesh(Object* object);
    virtual int32_t NeedsKeyFrame() { return 0; }
    virtual int32_t OpenOptions() { return 0; }
    virtual int32_t HasOptions() { return 0; }
    // Result words (kToolRedraw...).
    virtual int32_t Activate() { return 0; }
    virtual int32_t Deactivate() { return 0; }
    virtual int32_t MouseDown(ToolContext*) { return 0; }
    virtual int32_t MouseStill(ToolContext*) { return 0; }
    virtual int32_t MouseDrag(ToolContext*) { return 0; }
    virtual int32_t MouseUp(ToolContext*) { return 0; }
    virtual int32_t Idle(ToolContext*) { return 0; }
    virtual int32_t ReservedEvent(void*) { return 0; }
    // The text the progress window shows; the caller hands it in empty.
    virtual void StatusText(ToolContext*, OSIString&) {}
    // Non-zero asks the model view to draw the brush circle through the matrix written.
    virtual int32_t BrushCircle(ToolContext*, OSIMatrix&) { return 0; }
    virtual int32_t UsesSnaps() { return 0; }
    virtual void DrawFeedback(OSIContext*, ToolContext*) {}
    // Task steps; the base skips `size` bytes and answers the stream's status.
    [[nodiscard]] virtual OSIErr ReplayStep(OSIFile* stream, int32_t size, ToolContext* context);
    [[nodiscard]] virtual OSIErr ReplayContinue(OSIFile* stream, int32_t size,
                                                ToolContext* context);
    [[nodiscard]] virtual OSIErr ReplayEnd(OSIFile* stream, int32_t size, ToolContext* context);
    [[nodiscard]] virtual OSIErr EditStep(OSIFile*, int32_t) { return kOSINoErr; }
    // Skips the step; on success the text becomes the tool's name.
    [[nodiscard]] virtual OSIErr DescribeStep(OSIFile* stream, int32_t size, OSIString& text);
    // The button image and the part of it (from 0, 0) that forms the button.
    virtual OSIImage* DrawIcon(int32_t flags, OSIRect& rect);
    // The picture's size scaled by the icon-size preference.
    virtual OSIPoint& IconSize(OSIPoint& size);
    virtual OSIString& GetName(OSIString& text);
    // `buttonAdvance` scaled by the icon-size preference.
    virtual OSIPoint& ButtonAdvance(OSIPoint& advance);

    // The name, without dispatch (the drawer palette's title).
    OSIString& CopyName(OSIString& text) const;

    // ---- The tool set ----
    // Makes the icon work image, the two mark pictures and every registered tool in the fixed
    // order, chains the navigation tools and checks that no id is used twice (one beep per
    // tool with an older namesake). 0, or 1 on any failure; what was made stays listed.
    [[nodiscard]] static OSIErr CreateAllTools();
    // Deletes the images and every tool of the global list.
    static void DestroyAllTools();
    // The most recently made tool; the rest follows through `nextTool`.
    static Tool* GetFirstTool();
    // The first tool of the global list with the id, or null.
    static Tool* FindTool(OSIType toolId);
    // Appends the tool (with whatever hangs from its `nextInList`) at the end of the list
    // linked through `nextInList`; answers the list's head.
    static Tool* AppendToList(Tool* list, Tool* tool);
    // The icon work image (64 x 56) and the options and alternatives marks; null outside
    // the tool set's life.
    static OSIImage* IconWorkImage();
    static OSIImage* OptionsMark();
    static OSIImage* AlternativesMark();

    // Steps of composing a button in a 64 x 56 work image (ToolIcon.cpp): the pressed look
    // (moved 2 pixels right and down, darkened, a half-dark edge), the two marks in their
    // corners, and the shrinks to half and three quarters into the top-left corner.
    static void DrawPressedLook(OSIImage& work);
    static void DrawOptionsMark(OSIImage& work, const OSIImage& mark);
    static void DrawAlternativesMark(OSIImage& work, const OSIImage& mark);
    static void ShrinkIconToHalf(OSIImage& work);
    static void ShrinkIconToThreeQuarters(OSIImage& work);

    // Sets the id, reads the picture (257 when it cannot be read) and the name.
    [[nodiscard]] OSIErr Init(OSIType id, int32_t pictureId, int32_t listId, int32_t index);

    // Mesh helpers for tools that move vertices: clear every vertex's changed mark, and
    // recompute the face and vertex normals that the marked vertices affect.
    static void ClearVertexFlags(Object* mesh);
    static void RecomputeMeshNormals(Object* mesh);

protected:
    // Init for a constructor: a failure throws, so the tool is never made half-built.
    void InitOrThrow(OSIType id, int32_t pictureId, int32_t listId, int32_t index);

public:
    OSIType id = "????"_4cc;
    std::unique_ptr<OSIImage> picture;
    OSIString name;
    OSIPoint buttonAdvance;
    Tool* owner = nullptr;
    Tool* nextTool = nullptr;
    Tool* nextInList = nullptr;
};

// Scales a button coordinate by the icon-size preference: 0 half, 1 three quarters, else
// unchanged (truncating toward zero).
int16_t ToolScaleToIconSize(int16_t c, int32_t iconSize);
