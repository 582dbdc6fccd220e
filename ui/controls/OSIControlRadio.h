// Radio buttons (RADB): a run of template records with one id makes a group whose head stands
// in the window's chain for all its members; the value is the selected member's index.
#pragma once
#include <memory>

#include "ui/controls/OSIControl.h"

class OSIControlRadio : public OSIControl {
public:
    OSIControlRadio(OSIWindow* owner, const OSIRect& rect, const OSIString& title, int32_t flags,
                    int32_t third, int32_t first, int32_t second);
    ~OSIControlRadio() override;
    // Appends the control at the end of the group.
    void AddToGroup(OSIControl* control) override;
    void Draw() override;
    void Track(OSIEvent* event, bool* keepTracking, bool* changed) override;
    // Moves the whole group by the head's offset; nothing is marked for repaint.
    void MoveTo(const OSIPoint* topLeft) override;
    // A hit on any member selects it and answers with the head.
    OSIControl* FindAt(const OSIPoint* point) override;
    void GetValue(int16_t tag, int16_t format, void* out) override;
    void SetValue(int16_t tag, int16_t format, const void* in) override;

private:
    int32_t value_ = 0;
    // Group members other than the head; a member handed over that is not a radio button is
    // kept only to be deleted with the group.
    std::unique_ptr<OSIControl> nextMember_;
};
