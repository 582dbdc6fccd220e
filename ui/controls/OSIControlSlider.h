// The slider with a number box (SLID): a groove that fills from the left like a bar, dragged
// with the mouse, and an edit field at its right end that shows the value with three decimals
// and takes typed values. Every drag step and every typed change is a change of the control.
#pragma once
#include "ui/controls/OSIControlTextEntry.h"

class OSIControlSlider : public OSIControlTextEntry {
public:
    // third, first and second: the value, minimum and maximum in thousandths. Throws without a
    // field.
    OSIControlSlider(OSIWindow* owner, const OSIRect& rect, const OSIString& title, int32_t flags,
                     int32_t third, int32_t first, int32_t second);
    void Draw() override;
    void Track(OSIEvent* event, bool* keepTracking, bool* changed) override;
    // The typed text read as a number and clamped; the text stays as typed.
    void Key(OSIEvent* event, bool* changed) override;
    // Tags 0 and 1 the range, tag 2 the value clamped (minimum first); 3 and 4 write nothing.
    void GetValue(int16_t tag, int16_t format, void* out) override;
    // Tags 0 and 1 set the range alone; tag 2 sets the value unclamped, its fill and text,
    // and draws at once.
    void SetValue(int16_t tag, int16_t format, const void* in) override;

    int32_t Fill() const { return fill_; }
    const OSIRect& Groove() const { return groove_; }
    float RawValue() const { return value_; }

protected:
    OSIRect EditRect() const override;
    void Layout() override;

private:
    // Width of the groove's inner area.
    int32_t Span() const { return groove_.right - groove_.left - 4; }
    void FillFromValue();
    void ValueFromMouse(int16_t h);

    int32_t fill_ = 0;
    OSIRect groove_;
    float minimum_;
    float maximum_;
    float value_;
};
