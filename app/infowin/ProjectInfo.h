// ProjectInfo: the document's time range and current time, edited as one undo step.
#pragma once
#include "platform/windows/OSIWindow.h"

class ProjectInfo : public OSIWindow {
public:
    static constexpr uint16_t kTemplate = 4009;
    // The shortest time range: an end before start + this becomes start + this.
    static constexpr float kMinimumRange = 0.01f;

    // Throws when there is no document or the template cannot be had.
    ProjectInfo();
    void ControlChanged(OSIEvent& event) override;

private:
    void Accept();
    void Close();
};
