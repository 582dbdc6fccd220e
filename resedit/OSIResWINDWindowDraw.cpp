// The layout editor's picture: the grid, every control's preview, then every frame and id tag
// above all previews; selected controls in red.
#include "platform/events/OSIEvent.h"
#include "platform/types/OSIColor.h"
#include "resedit/OSIResFields.h"
#include "resedit/OSIResWIND.h"
#include "resedit/OSIResWINDWindow.h"

namespace {
constexpr int kGrid = 8;

OSIColor Colour(const OSIResControl& c) {
    OSIColor colour;
    return c.selected ? colour.InitRGB(255, 0, 0) : colour.InitRGB(0, 0, 0);
}

OSIString IdText(const OSIResControl& c) {
    OSIString text;
    text.SetInt(c.id);
    return text;
}
} // namespace

OSIRect OSIResWINDWindow::ResizeLabel(const OSIResControl& c) {
    // Both Draw and the mouse hit test come here, so the measuring brings its own BeginDraw and
    // EndDraw.
    BeginDraw();
    const int32_t width = StringWidth(IdText(c), 0);
    EndDraw();
    OSIRect box;
    // Eight pixels more than the text leave four on each side: with right 200 and a width of 14,
    // the box starts at 178 and Draw puts the text at 182.
    box.Set(OSIResClamp16(int64_t(c.rect.right) - width - 8), OSIResClamp16(c.rect.bottom - 11),
            c.rect.right, c.rect.bottom);
    return box;
}

void OSIResWINDWindow::Draw(OSIEvent&) {
    EraseContent();
    OSIResWINDData* t = Template();
    if (!t) return;
    const OSIPoint size = GetSize();
    OSIColor grid;
    SetForeColor(grid.InitRGB(170, 170, 170));
    // Counting in int lets x pass 32767 and end the loop; a 16-bit counter could wrap round in a
    // very wide window.
    for (int x = 0; x < size.h; x += kGrid)
        DrawLine(int16_t(x), 0, int16_t(x), size.v);
    for (int y = 0; y < size.v; y += kGrid)
        DrawLine(0, int16_t(y), size.h, int16_t(y));

    for (OSIResControl* c = t->controls; c; c = c->next) {
        ClipRect(&c->rect);
        SetForeColor(Colour(*c));
        c->DrawPreview(*this);
        ClipRect(nullptr);
    }
    OSIColor white;
    white.InitRGB(255, 255, 255);
    for (OSIResControl* c = t->controls; c; c = c->next) {
        ClipRect(&c->rect);
        // Set again for each control, because the tag's text leaves the colour white.
        SetForeColor(Colour(*c));
        FrameRect(c->rect);
        const OSIRect box = ResizeLabel(*c);
        // Painted in the frame's colour, so the white id shows up on black or red.
        PaintRect(box);
        SetForeColor(white);
        DrawString(int16_t(box.left + 4), box.top, IdText(*c), 0);
        ClipRect(nullptr);
    }
}
