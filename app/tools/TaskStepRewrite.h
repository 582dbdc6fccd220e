// The one way a step editor writes its edit back into the task file. The step's head is read
// again at its offset and must still hold the id and payload size the editor read (the editor
// is modeless and the file may have changed under it); the file is then copied into a
// temporary file beside it with only the editor's values put in, and renamed over the task
// file, so a failure leaves the file whole.
#pragma once
#include <cstdint>
#include <functional>

#include "platform/types/OSITypes.h"

class OSIFile;
class OSIFileSpec;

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
