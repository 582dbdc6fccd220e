#include "tools/fx/FXOptionsWindow.h"

#include "app/desk/ErrorReport.h"
#include "app/tools/TaskPaletteServices.h"
#include "app/tools/TaskStepRewrite.h"
#include "platform/events/OSIEvent.h"
#include "platform/events/OSIPostEvent.h"

FXOptionsWindow::FXOptionsWindow(uint16_t templateId, const OSIFile* file, int32_t offset)
    : OSIWindow(templateId, kCloseBox), stepOffset(offset), editsStep_(file != nullptr) {
    if (file) taskFile = *file;
}

FXOptionsWindow::~FXOptionsWindow() {
    if (TaskPaletteServices* tasks = GetTaskPaletteServices()) tasks->Refresh();
}

void FXOptionsWindow::ReadStep(int32_t payloadSize,
                               const std::function<OSIErr(OSIFile& source)>& read) {
    OSIErr err = ReadTaskStep(taskFile, stepOffset, &stepId, &stepSize, [&](OSIFile& f) {
        // Anything but a step of this FX's size is not this editor's to change.
        return stepSize == payloadSize ? read(f) : kOSIErrOpen;
    });
    if (err) {
        ReportError(err);
        throw 0;
    }
}

OSIErr FXOptionsWindow::RewriteStep(
    const std::function<OSIErr(OSIFile& source, OSIFile& target)>& write) const {
    return RewriteTaskStep(taskFile, stepOffset, stepId, stepSize,
                           [&](OSIFile& source, OSIFile& target) -> OSIErr {
        if (OSIErr err = target.WriteLong(int32_t(stepId))) return err;
        if (OSIErr err = target.WriteLong(stepSize)) return err;
        return write(source, target);
    });
}

void FXOptionsWindow::ControlChanged(OSIEvent& event) {
    switch (event.message) {
    case kOKItem:
        if (!editsStep_) {
            ApplyToTool();
        } else if (OSIErr err = WriteStep()) {
            // A file that cannot be written stays as it was, and so does the window.
            ReportError(err);
            return;
        }
        OSIPostCloseWindow(this);
        break;
    case kCancelItem:
        OSIPostCloseWindow(this);
        break;
    default:
        Changed(event.message);
        break;
    }
}
