// The one way a step editor writes its edit back into the task file. The step's head is read
// again at its offset and must still hold the id and payload size the editor read (the editor
// is modeless and the file may have changed under it); the file is then copied into a
// temporary file beside it with only the editor's values put in, and renamed over the task
// file, so a failure leaves the file whole.
#pragma once
#include <cstdint>
#include <functional>

#include "app/tools/TaskRecording.h"
#include "platform/io/OSIFile.h"
#include "platform/types/OSITypes.h"

class OSIWindow;

// Writes the edited step from its id on into `target`, reading what it replaces from `source`,
// which stands just past the step's id and size; what it leaves unread of `source` is copied
// after it unchanged.
using TaskStepWriter = std::function<OSIErr(OSIFile& source, OSIFile& target)>;

// 0, or the status of the failure with the file as it was; a step whose head no longer holds
// `id` and `size` is refused with 1.
[[nodiscard]] OSIErr RewriteTaskStep(const OSIFileSpec& taskFile, int32_t stepOffset, OSIType id,
                                     int32_t size, const TaskStepWriter& write);

// The head of the step at the offset (its id and payload size) and, when `payload` is given,
// the payload after it: 0, or the file's status.
[[nodiscard]] OSIErr ReadTaskStep(const OSIFileSpec& taskFile, int32_t stepOffset, OSIType* id,
                                  int32_t* size,
                                  const std::function<OSIErr(OSIFile& source)>& payload);

// A step of a fixed payload (Step: kPayloadSize, ReadPayload(OSIFile&)) read for its editor
// at the offset: 0, the file's status, or 1 for a payload of another size.
template <class Step>
[[nodiscard]] OSIErr ReadTaskStepToEdit(const OSIFileSpec& taskFile, int32_t stepOffset,
                                        OSIType* id, Step& step) {
    int32_t size = 0;
    return ReadTaskStep(taskFile, stepOffset, id, &size, [&](OSIFile& f) {
        return size == Step::kPayloadSize ? step.ReadPayload(f) : kOSIErrOpen;
    });
}

// The payload of a fixed-size step read from the stream, which stands at it: 0, the stream's
// status, or 1 for a payload of another size or (when `usable`) values the step cannot use.
// The stream is left at the payload's end on every path.
template <class Step>
[[nodiscard]] OSIErr ReadPlayedStep(OSIFile* stream, int32_t size, Step& step, bool usable) {
    const int32_t start = stream->Position();
    OSIErr err = size == Step::kPayloadSize ? step.ReadPayload(*stream) : kOSIErrOpen;
    SkipStepPayload(stream, start, size);
    if (!err && usable && !step.IsUsable()) err = kOSIErrOpen;
    return err;
}

// The OK (0) and Cancel (1) buttons of a step editor: OK writes (a failure is reported and
// keeps the window, the file as it was), then either closes the window. False for any other
// item.
bool StepEditorButton(OSIWindow& window, int32_t item, const std::function<OSIErr()>& write);
