// The buffered file record: opening, the buffer's load and flush rules, positioning, the byte
// transfers and the cut.
#include "plugins/sdk/PIFileRef.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "plugins/sdk/os/PIOSFile.h"

namespace {
// The record keeps its offsets in int32_t, so this is the furthest position it can hold.
constexpr int64_t kMaxOffset = INT32_MAX;

// A position the record can hold, or false.
bool Representable(int64_t position) {
    return position >= 0 && position <= kMaxOffset;
}

// Frees memory only, so an open handle has to be closed first. The buffer may be null here, when
// its allocation failed in PIOpenFilePath.
void Release(PIFileRef* ref) {
    std::free(ref->buffer);
    delete ref;
}
} // namespace

PIFileRef* PIOpenFilePath(const char* path, int32_t mode) {
    auto* ref = new (std::nothrow) PIFileRef;
    if (!ref) return nullptr;
    int64_t length = 0;
    ref->handle = pios::Open(path, mode != 0, &length);
    if (ref->handle < 0) {
        delete ref;
        return nullptr;
    }
    // Set before the checks below, because PICloseFile closes the handle only when this is 1.
    ref->open = 1;
    ref->buffer = static_cast<uint8_t*>(std::malloc(size_t(kPIFileBufferSize)));
    if (length > kMaxOffset || !ref->buffer) {
        (void)PICloseFile(ref);
        return nullptr;
    }
    ref->length = int32_t(length);
    // An empty file answers kPIFileEnd here, which counts as a successful open.
    const int32_t loaded = PILoadFileBuffer(ref);
    if ((loaded != 0 && loaded != kPIFileEnd) || (mode == 3 && PISetFilePos(ref, 2, 0) != 0)) {
        (void)PICloseFile(ref);
        return nullptr;
    }
    return ref;
}

PIFileRef* PIOpenFile(const PIFile* file, int32_t mode) {
    if (!file) return nullptr;
    const std::string path(file->path.text, file->path.length);
    return PIOpenFilePath(path.c_str(), mode);
}

int32_t PICloseFile(PIFileRef* ref) {
    if (!ref) return 1;
    int32_t result = 0;
    if (ref->open) {
        // A failed flush is remembered, but the handle is still closed and the record released.
        if (PIFlushFileBuffer(ref) != 0) result = 1;
        if (!pios::Close(ref->handle)) result = 1;
    }
    Release(ref);
    return result;
}

int32_t PICreateFile(const PIFile* file, uint32_t) {
    if (!file) return 1;
    int64_t length = 0;
    const int handle = pios::Open(std::string(file->path.text, file->path.length), true, &length);
    if (handle < 0) return 1;
    return pios::Close(handle) ? 0 : 1;
}

int32_t PISetFilePos(PIFileRef* ref, int32_t mode, int32_t offset) {
    // Worked out in 64 bits so that a sum past the range is seen before it is stored. In mode 2
    // the offset counts back from the end: length 100 and offset 20 give 80.
    int64_t position = ref->position;
    if (mode == 0)
        position = offset;
    else if (mode == 1)
        position += offset;
    else if (mode == 2)
        position = int64_t(ref->length) - offset;
    if (!Representable(position)) return 1;
    ref->position = int32_t(position);
    // The end of the valid bytes is still inside while the buffer has room: a writer coming
    // back from a size patch goes on without a system call, and a read there reloads anyway.
    if (ref->position < ref->bufferStart || ref->position > ref->bufferEnd ||
        ref->position - ref->bufferStart >= ref->capacity) {
        // At or past the end of the file there is nothing to load; the empty window left at the
        // position is where a later write starts.
        const int32_t loaded = PILoadFileBuffer(ref);
        if (loaded != kPIFileEnd) return loaded;
    }
    return 0;
}

int32_t PIGetFilePos(const PIFileRef* ref) {
    return ref->position;
}

int32_t PIGetFileLen(const PIFileRef* ref) {
    return ref->length;
}

int32_t PILoadFileBuffer(PIFileRef* ref) {
    // Must come first: the read below overwrites the buffer, and the flush still needs the old
    // bufferStart and bufferEnd to put the bytes where they belong.
    if (int32_t err = PIFlushFileBuffer(ref)) return err;
    const int64_t left = int64_t(ref->length) - ref->position;
    if (left <= 0) {
        ref->bufferStart = ref->bufferEnd = ref->position;
        return kPIFileEnd;
    }
    const int32_t count = int32_t(std::min<int64_t>(ref->capacity, left));
    if (!pios::ReadAt(ref->handle, ref->position, ref->buffer, count)) {
        // Nothing valid is left in the buffer.
        ref->bufferStart = ref->bufferEnd = ref->position;
        return 1;
    }
    ref->bufferStart = ref->position;
    ref->bufferEnd = ref->position + count;
    return 0;
}

int32_t PIFlushFileBuffer(PIFileRef* ref) {
    if (!ref->changed) return 0;
    // Writes the whole valid window, not just the altered bytes. On failure changed stays set, so
    // the next flush tries the same bytes again.
    if (!pios::WriteAt(ref->handle, ref->bufferStart, ref->buffer,
                       ref->bufferEnd - ref->bufferStart))
        return 1;
    ref->changed = 0;
    return 0;
}

int32_t PISaveBytes(PIFileRef* ref, const void* source, int32_t count) {
    if (count <= 0) return 0;
    // The whole request is checked before a byte is copied, so one that would pass the limit
    // changes nothing.
    if (!Representable(int64_t(ref->position) + count)) return 1;
    const auto* from = static_cast<const uint8_t*>(source);
    while (count > 0) {
        // Tested against the capacity and not bufferEnd, since a write may extend the valid bytes.
        // With bufferStart 0 and position 65530, ten bytes go in two rounds: six fill the window,
        // then it is flushed and moved to 65536 for the other four.
        if (ref->position < ref->bufferStart ||
            int64_t(ref->position) >= int64_t(ref->bufferStart) + ref->capacity) {
            const int32_t loaded = PILoadFileBuffer(ref);
            if (loaded != 0 && loaded != kPIFileEnd) return loaded;
        }
        const int32_t room = ref->bufferStart + ref->capacity - ref->position;
        const int32_t n = std::min(count, room);
        std::memcpy(ref->buffer + (ref->position - ref->bufferStart), from, size_t(n));
        ref->changed = 1;
        ref->position += n;
        from += n;
        count -= n;
        ref->bufferEnd = std::max(ref->bufferEnd, ref->position);
        ref->length = std::max(ref->length, ref->position);
    }
    return 0;
}

int32_t PILoadBytes(PIFileRef* ref, void* destination, int32_t count) {
    if (count < 0) return 1;
    auto* to = static_cast<uint8_t*>(destination);
    while (count > 0) {
        if (ref->position < ref->bufferStart || ref->position >= ref->bufferEnd) {
            // A read past the end returns kPIFileEnd from here; the bytes before the end are
            // already delivered and the position has moved over them.
            if (int32_t err = PILoadFileBuffer(ref)) return err;
        }
        const int32_t n = std::min(count, ref->bufferEnd - ref->position);
        std::memcpy(to, ref->buffer + (ref->position - ref->bufferStart), size_t(n));
        ref->position += n;
        to += n;
        count -= n;
    }
    return 0;
}

int32_t PISetFileEOF(PIFileRef* ref) {
    // Buffered bytes past the cut must not stay pending, or a later flush would write them and
    // lengthen the file again.
    if (int32_t err = PIFlushFileBuffer(ref)) return err;
    if (!pios::Truncate(ref->handle, ref->position)) return 1;
    ref->length = ref->position;
    // The position is now the end, so this normally answers kPIFileEnd and leaves an empty window,
    // dropping the bytes cut off.
    const int32_t loaded = PILoadFileBuffer(ref);
    return loaded == kPIFileEnd ? 0 : loaded;
}
