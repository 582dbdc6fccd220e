/*
 * Whether a file is passed to the constructor decides the window's use for its whole life. OK then
 * leads to WriteStep for a recorded step or to ApplyToTool for a tool. A step window must call
 * ReadStep before it writes, since that fills the id and size RewriteStep depends on.
 */
#include "tools/fx/FXOptionsWindow.h"

#include "app/desk/ErrorReport.h"
#include "app/tools/TaskPaletteServices.h"
#include "app/tools/TaskStepRewrite.h"
#include "platform/events/OSIEvent.h"

FXOptionsWindow::FXOptionsWindow(uint16_t templateId, const OSIFile* file, int32_t offset)
    : OSIWindow(templateId, kCloseBox), stepOffset(offset), editsStep_(file != nullptr) {
    if (file) taskFile = *file;
}

FXOptionsWindow::~FXOptionsWindow() {
    // The services pointer can be null, in which case there is no list to redraw.
    if (TaskPaletteServices* tasks = GetTaskPaletteServices()) tasks->Refresh();
}

void FXOptionsWindow::ThrowIfFailed(OSIErr err) {
    if (!err) return;
    ReportError(err);
    throw 0;
}

OSIErr FXOptionsWindow::RewriteStep(
    const std::function<OSIErr(OSIFile& source, OSIFile& target)>& write) const {
    return RewriteTaskStep(taskFile, stepOffset, stepId, stepSize,
                           [&](OSIFile& source, OSIFile& target) -> OSIErr {
        // Id and size go out before the payload, so the callback must write exactly stepSize bytes
        // for the head to stay true.
        if (OSIErr err = target.WriteLong(int32_t(stepId))) return err;
        if (OSIErr err = target.WriteLong(stepSize)) return err;
        return write(source, target);
    });
}

void FXOptionsWindow::ControlChanged(OSIEvent& event) {
    // A file that cannot be written stays as it was, and so does the window.
    if (StepEditorButton(*this, event.message, [this]() -> OSIErr {
            if (editsStep_) return WriteStep();
            ApplyToTool();
            return kOSINoErr;
        }))
        return;
    // Reached only when StepEditorButton answers that the message was not one of its own.
    Changed(event.message);
}
