// The text box (EDIT) and the numeric text box (NEDI): an edit field inside a sunken frame.
// The text box exchanges its text as tag 4; the number box reads its text as a number clamped
// to its range and prints numbers into it.
#pragma once
#include "ui/controls/OSIControlTextEntry.h"

class OSIControlEdit : public OSIControlTextEntry {
public:
    // The title is the first text; the parameters are not used. Throws without a field.
    OSIControlEdit(OSIWindow* owner, const OSIRect& rect, const OSIString& title, int32_t flags,
                   int32_t third, int32_t first, int32_t second);
    void Draw() override;
    void Track(OSIEvent* event, bool* keepTracking, bool* changed) override;
    // Tag 4 only: the field's text (at most 254 characters); other tags write nothing.
    void GetValue(int16_t tag, int16_t format, void* out) override;
    // Tag 4 only: replaces the text silently.
    void SetValue(int16_t tag, int16_t format, const void* in) override;

protected:
    OSIRect EditRect() const override;
};

class OSIControlNumEdit : public OSIControlTextEntry {
public:
    // first and second are the minimum and maximum in thousandths; the title is the first
    // text. Throws without a field.
    OSIControlNumEdit(OSIWindow* owner, const OSIRect& rect, const OSIString& title, int32_t flags,
                      int32_t third, int32_t first, int32_t second);
    void Draw() override;
    void Track(OSIEvent* event, bool* keepTracking, bool* changed) override;
    // Tags 0 and 1 the range, tag 2 the text as a number clamped to it; 3 and 4 write nothing.
    void GetValue(int16_t tag, int16_t format, void* out) override;
    // Tags 0 and 1 set the range; tag 2 prints the number (three decimals for a float)
    // unclamped and repaints the frame at once.
    void SetValue(int16_t tag, int16_t format, const void* in) override;

    float Minimum() const { return minimum_; }
    float Maximum() const { return maximum_; }

protected:
    OSIRect EditRect() const override;

private:
    float minimum_;
    float maximum_;
};
