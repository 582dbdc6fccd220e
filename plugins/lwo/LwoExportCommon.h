// What the two LightWave exporters share: element arrays written record by record, points
// with z negated, the length of the export list, and the objects' textures beside the file.
#pragma once
#include <cstdint>

#include "plugins/sdk/PIFileRef.h"
#include "plugins/sdk/PIHost.h"

namespace lwo {

// Asks the host for one element array of the object, calls put(array, i) for each record and
// gives the array back on every path; 1 when the host gave none. *count, when given,
// receives the number of records.
template <class T, class Get, class Put>
int32_t SaveElements(PIHostCallback cb, void* o, Get get, Put put, int32_t* count = nullptr) {
    int32_t n = 0;
    T* array = get(cb, o, &n);
    if (!array) return 1;
    if (count) *count = n;
    int32_t err = 0;
    for (int32_t i = 0; i < n && !err; ++i)
        err = put(array, i);
    (void)PIFreeObjectElement(cb, array);
    return err;
}

// x, y, -z: the host's handedness turned into the file's.
int32_t SaveMirroredPoint(PIFileRef* f, const PIVector3f& p);

// Objects of the linear export list from first, counted up to limit.
int64_t CountObjects(PIHostCallback cb, void* first, int64_t limit);

// The host saves each object's texture beside the export file; the first nonzero result.
int32_t SaveAllTextures(PIExport3DParams* block);

} // namespace lwo
