// The picture-radio control (PRAD): a group of picture buttons that behave as radio buttons,
// each showing one cell of its picture strip. Holding a button with several cells shows its
// strip beside it to choose a cell from; dragging off the buttons and the strip tears the strip
// off into a floating window. The strip and the floating window are the pop-ups library's.
#pragma once
#include <memory>
#include <vector>

#include "ui/controls/OSIControl.h"

class OSIImage;

class OSIControlRadioPicture : public OSIControl {
public:
    // pictureId: the PICT resource of the member's strip, 0 for none. Throws when a picture
    // named cannot be read.
    OSIControlRadioPicture(OSIWindow* owner, const OSIRect& rect, const OSIString& title,
                           int32_t flags, int32_t pictureId, int32_t first, int32_t second);
    // Deletes the members after this one, its torn-off window and its picture.
    ~OSIControlRadioPicture() override;

    // Appends the control at the end of the group (a control of another kind is only kept to
    // be deleted with the group).
    void AddToGroup(OSIControl* control) override;
    void Draw() override;
    void Track(OSIEvent* event, bool* keepTracking, bool* changed) override;
    void MoveTo(const OSIPoint* topLeft) override;
    void WindowResized(const OSIPoint* delta) override;
    OSIControl* FindAt(const OSIPoint* point) override;
    // Tag 0 the selected member's cell, tag 1 the member count, tag 2 the selected member.
    void GetValue(int16_t tag, int16_t format, void* out) override;
    // Tag 0 sets the selected member's cell, tag 2 the selection; both show at once.
    void SetValue(int16_t tag, int16_t format, const void* in) override;

    // What the strip and the torn-off window use.
    const OSIImage* GetPicture() const { return picture_.get(); }
    int32_t GetCell() const { return cell_; }
    int32_t CellCount() const;
    OSIControlRadioPicture* NextMember() const { return nextMember_.get(); }
    OSIWindow* GetTornOff() const { return tornOff_; }
    // The torn-off window going away.
    void TornOffClosed() { tornOff_ = nullptr; }
    // The member at the index, or null.
    OSIControlRadioPicture* Member(int32_t index);

private:
    // The member under the point that has a picture, first in group order, with its index.
    OSIControlRadioPicture* MemberAt(const OSIPoint& p, int32_t* index);
    void DrawMember(int32_t index);
    void OpenMenu();
    void CloseMenu();
    void ForwardToMenu(OSIEvent* event);
    void EndTracking();

    int32_t selected_ = 0;
    int32_t cell_ = 0;
    std::unique_ptr<OSIImage> picture_;
    std::unique_ptr<OSIControlRadioPicture> nextMember_;
    // Controls of other kinds handed to the group: kept only to be deleted with it.
    std::vector<std::unique_ptr<OSIControl>> others_;
    OSIWindow* tornOff_ = nullptr;
};
