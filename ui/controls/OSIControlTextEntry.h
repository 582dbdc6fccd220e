// The part the three text-entry kinds (text box, number box, slider) share: an edit field of
// the host laid over a rectangle of the control, shown, moved, focused and deleted with it.
#pragma once
#include <memory>

#include "platform/windows/OSINativeEdit.h"
#include "ui/controls/OSIControl.h"

class OSIControlTextEntry : public OSIControl {
public:
    ~OSIControlTextEntry() override;
    // Every text change the user makes counts as a change of the control.
    void Key(OSIEvent* event, bool* changed) override;
    // Moves without marking anything for repaint; the field follows.
    void MoveTo(const OSIPoint* topLeft) override;
    void Activate(bool on) override;
    void Show(bool shown) override;

    OSINativeEdit* GetEdit() const { return edit_.get(); }

protected:
    OSIControlTextEntry(OSIWindow* owner, const OSIRect& rect, const OSIString& title,
                        int32_t flags);
    // Makes the field over EditRect(); throws when it cannot be made.
    void CreateEdit();
    // The field's rectangle for the control's present rectangle.
    virtual OSIRect EditRect() const = 0;
    // The rectangle changed: the field (and whatever a kind lays out) follows.
    virtual void Layout();
    void RectChanged() override { Layout(); }
    // A press on the control outside its field gives it the focus.
    void TakeFocus();

    std::unique_ptr<OSINativeEdit> edit_;
};
