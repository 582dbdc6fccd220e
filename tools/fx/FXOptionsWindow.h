// The FX windows that serve two uses: a tool's options (OK hands the values to the tool) and
// the editor of one recorded step (OK writes the step back through the task-step rewrite, so a
// file changed under the window is refused and a failure keeps the window). Cancel writes
// nothing; closing either way redraws the task list.
#pragma once
#include <cstdint>
#include <functional>

#include "app/tools/TaskStepRewrite.h"
#include "platform/io/OSIFile.h"
#include "platform/windows/OSIWindow.h"

class FXOptionsWindow : public OSIWindow {
public:
    enum Item : int32_t { kOKItem = 0, kCancelItem = 1 };

    // Redraws the task palette's step list.
    ~FXOptionsWindow() override;

    void ControlChanged(OSIEvent& event) override;

    // True for the editor of a recorded step.
    bool EditsStep() const { return editsStep_; }

    OSIFileSpec taskFile;
    int32_t stepOffset = 0;
    OSIType stepId = 0;
    int32_t stepSize = 0;

protected:
    // A step editor for a task file, or the options use for none.
    FXOptionsWindow(uint16_t templateId, const OSIFile* file, int32_t offset);

    // The step's head and its payload (Step: kPayloadSize, ReadPayload): a step that cannot be
    // read, or whose payload is not of its size, is reported and throws.
    template <class Step> void ReadStep(Step& step) {
        ThrowIfFailed(ReadTaskStepToEdit(taskFile, stepOffset, &stepId, step));
        stepSize = Step::kPayloadSize;
    }
    // The step rewritten with its own id and size, then what `write` puts after them (reading
    // the old payload from the source): 0, or the failure's status with the file as it was.
    [[nodiscard]] OSIErr RewriteStep(
        const std::function<OSIErr(OSIFile& source, OSIFile& target)>& write) const;

    // At OK in the options use.
    virtual void ApplyToTool() {}
    // At OK in the step use: RewriteStep with the window's values.
    [[nodiscard]] virtual OSIErr WriteStep() = 0;
    // Any control but OK and Cancel.
    virtual void Changed(int32_t) {}

private:
    // A failure is reported and throws.
    static void ThrowIfFailed(OSIErr err);

    bool editsStep_ = false;
};
