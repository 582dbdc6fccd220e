// Mesh-to-wax conversion: a new Wax whose field says, for every inner grid point, which part of
// a box around it lies inside the closed triangle surface of a mesh or blob object. The grid
// points sit where the Wax polygonises them and the Wax takes the source's placement, so the
// converted surface lines up with the source's.
#pragma once
#include <cstdint>

#include "platform/types/OSITypes.h"
#include "platform/types/OSIVector.h"

class Object;
class Wax;

// What the conversion reports while it fills the field: the row count first, then one step per
// sampled row.
class WaxConversionProgress {
public:
    virtual ~WaxConversionProgress() = default;
    virtual void Start(int32_t total) = 0;
    virtual void StepProgress() = 0;
};

struct WaxConversionSize {
    int32_t nx = 24, ny = 24, nz = 24; // grid values per axis; the outer layer stays outside
    int32_t k = 4;                     // sub-samples per voxel edge
};

// Grid sizes and sub-sample counts the conversion accepts: at least kWaxConvertMinGrid on each
// axis (one inner voxel) in a grid a Wax may have (Wax::GridSizeUsable), 1 to
// kWaxConvertMaxSamples sub-samples.
constexpr int32_t kWaxConvertMinGrid = 3;
constexpr int32_t kWaxConvertMaxSamples = 16;
bool WaxConversionSizeAccepted(const WaxConversionSize& size);

// Puts the Wax in the source's place as one undo step: the source's children move under the Wax
// (keeping their world placement), then the source is deleted. Undo brings the source back with
// its id and children and removes the Wax; redo repeats the exchange. When the journal cannot
// keep the step (it says why), the Wax goes and the source stays; its status is returned.
[[nodiscard]] OSIErr ReplaceObjectByWax(Object* source, Wax* wax);

// Fills the Wax's field from the source and sizes the Wax (Convert2Wax::ConvertObject makes the
// Wax and places it); `centre` gets the centre of the
// source's bounds (local space), where the Wax's grid is centred. 0 or the box tree's status.
[[nodiscard]] OSIErr FillWaxField(Wax* wax, Object* source, const WaxConversionSize& size,
                                  WaxConversionProgress* progress, OSIVector3* centre);

// 1.5 when the point is inside the source's closed surface (an odd number of faces strictly
// below it along z), 0 outside. Needs the face tree and the sorted corners; one static walk
// stack, so not re-entrant.
float PointInsideMesh(Object* source, const OSIVector3& p);
// Whether the ray from p towards -z crosses the triangle with corners a, b, c sorted by y.
// Lowest y and left x are included, highest y and right x excluded, so a point over an edge
// shared by two faces counts once.
bool RayCrossesFace(const OSIVector3& p, const OSIVector3& a, const OSIVector3& b,
                    const OSIVector3& c);
// Writes each face's corners, lowest y first (earlier corner first on equal heights), into the
// face's scratch words 0-2.
void SortFaceCornersByY(Object* source);
