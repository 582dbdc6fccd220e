// What the two VRML exporters share: the scale of positions, the light nodes and the
// computations behind their fields.
#pragma once
#include <cstdint>

#include "plugins/sdk/PIProtocol.h"
#include "plugins/sdk/PITextOut.h"

namespace vrml {

constexpr uint32_t kFileType = uint32_t(PIFourCC("TEXT"));

enum class Dialect { V1, V2 };

// A world coordinate in the file's units (× 0.01).
float Scaled(float coordinate);
// The unit vector from the light's position to its aim point; the zero vector when they meet.
PIVector3f Direction(const PILight& light);
// Half a cone angle, held to 0 … π/2.
float HalfCone(float cone);

// "x y z" of a position × 0.01, 4 decimals each.
void PutScaled(PITextOut& out, const PIVector3f& p);

// One node per light gathered from the first object of the list on (none for an empty list):
// 0, or 1 when the host yields no array or a save fails.
int32_t WriteLightNodes(PIHostCallback cb, PIFileRef* file, void* first, Dialect dialect);

// The opening lines, the host's array written element by element through
// put(out, array, index, count), the closing lines; 0, or 1 when the host yields no array or a
// save fails. The array goes back to the host on every path.
template <class T, class Put>
int32_t WriteList(PIHostCallback cb, PIFileRef* file, void* object, const char* opening,
                  const char* closing, T* (*get)(PIHostCallback, void*, int32_t*), Put put) {
    PITextOut out{file};
    out << opening;
    if (out.err) return 1;
    return PIWithElements(cb, object, get, [&](const T* array, int32_t count) {
        for (int32_t i = 0; i < count && !out.err; ++i)
            put(out, array, i, count);
        out << closing;
        return out.Result();
    });
}

} // namespace vrml
