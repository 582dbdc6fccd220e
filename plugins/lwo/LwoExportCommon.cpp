/*
 * Writes single points and walks the host's linear export list; a save stops at its first nonzero
 * result.
 */
#include "plugins/lwo/LwoExportCommon.h"

namespace lwo {

int32_t SaveMirroredPoint(PIFileRef* f, const PIVector3f& p) {
    int32_t err = PISaveFloatMac(f, p.x);
    if (!err) err = PISaveFloatMac(f, p.y);
    if (!err) err = PISaveFloatMac(f, -p.z);
    return err;
}

// The limit bounds the walk: a caller passing its maximum plus one detects a longer list without
// visiting the rest. A null first gives 0.
int64_t CountObjects(PIHostCallback cb, void* first, int64_t limit) {
    int64_t n = 0;
    for (void* o = first; o && n < limit; o = PIObjectInfo_NextLinearObject(cb, o))
        ++n;
    return n;
}

int32_t SaveAllTextures(PIExport3DParams* block) {
    for (void* o = block->object; o; o = PIObjectInfo_NextLinearObject(block->callback, o)) {
        PIString saved{};
        if (int32_t err = PISaveObjectTexture(block->callback, o, &block->file->path, &saved,
                                              nullptr, nullptr, nullptr))
            return err;
    }
    return 0;
}

} // namespace lwo
