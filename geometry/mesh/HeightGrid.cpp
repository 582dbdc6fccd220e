// Height-grid sampling by ray casting: the farthest hit through the face tree and the three grid
// layouts of rays.
#include "geometry/mesh/HeightGrid.h"

#include <cmath>

#include "geometry/mesh/BoxTreeWalk.h"
#include "scene/object/Object.h"

namespace {
OSIVector3 Centre(const OSIBox3& box) {
    OSIVector3 c;
    box.min.Add(c, box.max).Scale(c, 0.5f);
    return c;
}

// Rays start on the box's min z plane and run along +z with unit length, so t is the height above
// that plane. Samples start at max x and max y and stop one step short of the min sides: for x
// from 0 to 8 and w = 4 the columns lie at 8, 6, 4 and 2.
void SamplePlanar(const Object* o, float* grid, int32_t w, int32_t h, const OSIBox3& box) {
    for (int32_t r = 0; r < h; ++r) {
        for (int32_t c = 0; c < w; ++c) {
            const OSIRay ray{{box.max.x - (box.max.x - box.min.x) * float(c) / float(w),
                              box.max.y - (box.max.y - box.min.y) * float(r) / float(h), box.min.z},
                             {0.0f, 0.0f, 1.0f}};
            // Both factors are widened before multiplying, since a 50000 x 50000 grid has more
            // cells than an int32_t can count.
            grid[size_t(r) * size_t(w) + size_t(c)] = CastRayFarthestHit(o, ray);
        }
    }
}

// Each ray leaves the vertical axis level and with unit length, so t is a radius. With w = 4 the
// columns look along -z, -x, +z and +x in turn, and no column repeats the first at the full turn.
void SampleCylindrical(const Object* o, float* grid, int32_t w, int32_t h, const OSIBox3& box) {
    const OSIVector3 centre = Centre(box);
    for (int32_t r = 0; r < h; ++r) {
        const float y = box.max.y - (box.max.y - box.min.y) * float(r) / float(h);
        for (int32_t c = 0; c < w; ++c) {
            const float a = float(c) * 6.28318f / float(w);
            const OSIRay ray{{centre.x, y, centre.z}, {-std::sin(a), 0.0f, -std::cos(a)}};
            grid[size_t(r) * size_t(w) + size_t(c)] = CastRayFarthestHit(o, ray);
        }
    }
}

// Row 0 points straight up for every column, and theta stops one step short of straight down: with
// h = 4 the rows lie at about 0, 45, 90 and 135 degrees from +y.
void SampleSpherical(const Object* o, float* grid, int32_t w, int32_t h, const OSIBox3& box) {
    const OSIVector3 centre = Centre(box);
    for (int32_t r = 0; r < h; ++r) {
        const float theta = float(r) * 3.14159f / float(h);
        const float st = std::sin(theta), ct = std::cos(theta);
        for (int32_t c = 0; c < w; ++c) {
            const float phi = float(c) * 6.28318f / float(w);
            const OSIRay ray{centre, {-st * std::sin(phi), ct, -st * std::cos(phi)}};
            grid[size_t(r) * size_t(w) + size_t(c)] = CastRayFarthestHit(o, ray);
        }
    }
}
} // namespace

// Every node whose box the ray meets is walked, with no cut by distance, because a later box may
// still hold a farther hit. Starting `best` at 0 with a strict comparison also keeps out any t
// that is not positive.
float CastRayFarthestHit(const Object* object, const OSIRay& ray) {
    float best = 0.0f;
    BoxTreeWalkFaces(
        object->FaceTree(),
        [&ray](const BoxTree& node) { return ray.HitBox(node.box.min, node.box.max); },
        [&ray, &best](const MeshFace* f) {
            float t = 0.0f;
            if (ray.HitTriangle(f->corner[0].vertex->position, f->corner[1].vertex->position,
                                f->corner[2].vertex->position, t) &&
                t > best)
                best = t;
        });
    return best;
}

[[nodiscard]] OSIErr SampleMeshHeightGrid(Object* object, float* grid, int32_t width,
                                          int32_t height, int32_t mode) {
    if (!object || !grid || width < 1 || height < 1) return kOSIErrOpen;
    // The build has to succeed before the root's box is read below; on failure the grid is still
    // untouched.
    if (OSIErr err = object->BuildFaceTree(0)) return err;
    const OSIBox3 box = object->FaceTree()->box;
    switch (mode) {
    case kHeightGridPlanar:
        SamplePlanar(object, grid, width, height, box);
        break;
    case kHeightGridCylindrical:
        SampleCylindrical(object, grid, width, height, box);
        break;
    case kHeightGridSpherical:
        SampleSpherical(object, grid, width, height, box);
        break;
    default:
        break;
    }
    // All modes, the unknown ones included, come through here, so the tree built above is released
    // on each path that built it.
    object->FreeFaceTree();
    return kOSINoErr;
}
