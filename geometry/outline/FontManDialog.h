// The text dialog: the text, its TrueType family and style, fill holes, bevel kind and size,
// depth, grouping, part colours and curve flattening, with a live preview of the glyph outlines.
// Laid out by window template 100; not modal. OK hides it, calls the tool back (which reads
// the getters) and posts its deletion; Cancel only posts the deletion.
#pragma once
#include <cstdint>

#include "platform/types/OSIString.h"
#include "platform/types/OSITypes.h"
#include "platform/types/OSIVector.h"
#include "platform/windows/OSIWindow.h"

class GlyphOutline;
class TextOutlineFont;

class FontManDialog : public OSIWindow {
public:
    using Callback = void (*)(FontManDialog* dialog, void* tool);

    // Control ids of template 100.
    enum : int32_t {
        kOK = 0,
        kCancel = 1,
        kPreview = 10,
        kText = 100,
        kFamily = 200,
        kFillHoles = 300,
        kBold = 301,
        kItalic = 302,
        kBevelKind = 400,
        kBevelSize = 500,
        kDepth = 501,
        kGrouping = 600,
        kFaceColor = 700,
        kBevelColor = 701,
        kSideColor = 702,
        kFlattenAngle = 800,
        kFlattenTolerance = 801,
        kFlattenPreset = 802
    };
    static constexpr int32_t kPresets = 5;
    static constexpr int32_t kNoPreset = 5;

    // Opens a dialog that lives on its own, carrying the point it was opened for (the callback
    // reads it back with Anchor); nothing opens when it cannot be built (no TrueType family, no
    // template). Always 0.
    static OSIErr Create(Callback callback, void* tool, const OSIVector3& anchor = {});
    // Throws when the window cannot be built or no TrueType family is installed.
    FontManDialog(Callback callback, void* tool, const OSIVector3& anchor = {});
    ~FontManDialog() override;

    void ControlChanged(OSIEvent& event) override;
    void Draw(OSIEvent& event) override;

    // The settings, read from the controls when asked.
    TextOutlineFont* GetFontName() const;
    OSIString GetText() const;
    uint32_t GetStyleFlags() const;
    int32_t GetGroupingMode() const;
    double GetFlattenAngle() const; // radians
    double GetFlattenTolerance() const;
    double GetBevelSize() const; // 0 below 0.1
    double GetDepth() const;
    void GetFaceColor(float* rgb) const;
    void GetBevelColor(float* rgb) const;
    void GetSideColor(float* rgb) const;
    int32_t GetFillHoles() const;
    int32_t GetBevelKind() const;

    const OSIVector3& Anchor() const { return anchor_; }

    void SetFlattenPreset(int32_t k);
    void SyncFlattenPreset();

private:
    void InitControls();
    void DrawPreview();
    void DrawTextOutline(TextOutlineFont* family, const OSIString& text, uint32_t style,
                         const OSIRect& box);
    void DrawGlyph(const GlyphOutline& glyph, const OSIRect& box, bool fillHoles);

    int32_t IntValue(int32_t id) const;
    float FloatValue(int32_t id) const;
    void SetInt(int32_t id, int32_t value);
    void SetFloat(int32_t id, float value);
    void GetColor(int32_t id, float* rgb) const;
    void SetColor(int32_t id, float r, float g, float b);

    Callback callback_;
    void* tool_;
    OSIVector3 anchor_;
};
