#include "app/tools/TaskStepWalk.h"

#include <algorithm>

#include "platform/io/OSIFile.h"

namespace {
// A stroke step stands only after a tool step (which opens the stroke) or a bCON.
bool StrokeMayFollow(OSIType previous) {
    return previous != 0 && (IsTaskToolStep(previous) || previous == kTaskStrokeContinue);
}
} // namespace

TaskStepWalk::TaskStepWalk(OSIFile& stream, OSIType previous)
    : stream_(stream), previous_(previous) {}

bool TaskStepWalk::Next() {
    if (stop_ != Stop::kNone) return false;
    if (offset_ >= 0) {
        if (id_ == kTaskEndStep) {
            stop_ = Stop::kEndStep;
            return false;
        }
        previous_ = id_;
        // PayloadEnd lies within the file: the size was checked against its length.
        if (stream_.Seek(0, PayloadEnd())) {
            stop_ = Stop::kDamaged;
            return false;
        }
    }
    const int32_t at = stream_.Position();
    const int32_t length = stream_.Length();
    OSIType id = 0;
    int32_t size = 0;
    if (!stream_.IsOpen() || at < 0 || length - at < kTaskStepHeaderBytes ||
        stream_.ReadLong(&id) || stream_.ReadLong(&size) || size < 0 ||
        size > length - at - kTaskStepHeaderBytes ||
        (IsTaskStrokeStep(id) && !StrokeMayFollow(previous_))) {
        stop_ = Stop::kDamaged;
        // Back at the damaged step's first byte: a writer copies the rest on from there.
        if (stream_.IsOpen() && at >= 0) (void)stream_.Seek(0, std::min(at, length));
        return false;
    }
    offset_ = at;
    id_ = id;
    size_ = size;
    return true;
}

OSIErr TaskStepWalk::BackToHeader() {
    return offset_ >= 0 ? stream_.Seek(0, offset_) : kOSIErrOpen;
}
