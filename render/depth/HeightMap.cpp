// Height maps: one ray per pixel of a planar, cylindrical or spherical projection built on the
// scene box, its nearest-hit distance stored as a float in the pixel's word, and the distances
// turned into grey pixels (nearest white, farthest black). When every hit lies at one distance
// the hits are the nearest surface and come out opaque white; the misses follow the background
// mode as they do otherwise.
#include <cmath>
#include <cstring>

#include "platform/image/OSIImage.h"
#include "render/core/LumicastRenderer.h"
#include "scene/world/World.h"

namespace {

// Copies the bits unchanged, so a distance can wait in a pixel's 32-bit word until the whole range
// is known; BitsFloat is the way back.
uint32_t FloatBits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}
float BitsFloat(uint32_t u) {
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

// A miss is -1, which no hit can be mistaken for as long as hit distances are zero or more.
float Distance(SceneQueries& q, const float origin[3], const float direction[3]) {
    float t = -1.0f;
    return q.SceneNearestHitDistance(origin, direction, &t) ? t : -1.0f;
}

} // namespace

// Parallel rays start on the box's max.z face and run towards -z. Rows count from the top while y
// grows upwards, hence the flip: with height 4, row 0 starts at 3/4 of the box's height and row 3
// at its bottom.
float LumicastRenderer::PlanarDepth(int32_t x, int32_t y) {
    const OSIBox3& b = sceneBounds;
    const float origin[3] = {
        b.min.x + (b.max.x - b.min.x) * (float(x) / float(width)),
        b.min.y + (b.max.y - b.min.y) * (float(height - y - 1) / float(height)), b.max.z};
    const float direction[3] = {0.0f, 0.0f, -1.0f};
    return Distance(context.queries, origin, direction);
}

// Columns go once round a vertical axis through the box's centre, and rows go up and down as in
// PlanarDepth. The radius is half the diagonal of the box's x-z section, so each ray starts on or
// outside the box and points level at the axis. Column 0 looks along +z.
float LumicastRenderer::CylindricalDepth(int32_t x, int32_t y) {
    const OSIBox3& b = sceneBounds;
    const float cx = (b.min.x + b.max.x) * 0.5f, cz = (b.min.z + b.max.z) * 0.5f;
    const float ex = cx - b.min.x, ez = cz - b.min.z;
    const float r = std::sqrt(ex * ex + ez * ez);
    const float a = 6.28318f * float(x) / float(width);
    const float sa = std::sin(a), ca = std::cos(a);
    const float direction[3] = {sa, 0.0f, ca};
    const float origin[3] = {
        cx - r * sa, b.min.y + (b.max.y - b.min.y) * (float(height - y - 1) / float(height)),
        cz - r * ca};
    return Distance(context.queries, origin, direction);
}

// Rays start on a sphere round the box, with half the box's diagonal as radius, and point at its
// centre. For a 2 x 2 x 2 box the radius is about 1.73. Columns are the turn and rows the tilt: in
// row 0 the direction is (0, -1, 0), straight down from the top, whatever the column.
float LumicastRenderer::SphericalDepth(int32_t x, int32_t y) {
    const OSIBox3& b = sceneBounds;
    const float c[3] = {(b.min.x + b.max.x) * 0.5f, (b.min.y + b.max.y) * 0.5f,
                        (b.min.z + b.max.z) * 0.5f};
    const float e[3] = {c[0] - b.min.x, c[1] - b.min.y, c[2] - b.min.z};
    const float r = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
    const float a = 6.28318f * float(x) / float(width);
    const float bAngle = 3.14159f * float(y) / float(height);
    const float direction[3] = {std::sin(bAngle) * std::sin(a), -std::cos(bAngle),
                                std::sin(bAngle) * std::cos(a)};
    const float origin[3] = {c[0] - r * direction[0], c[1] - r * direction[1],
                             c[2] - r * direction[2]};
    return Distance(context.queries, origin, direction);
}

// Works in place in two walks: the first only reads the distances to find their range, the second
// replaces each with a colour. It must run just once per image, since afterwards the words are no
// longer distances.
void LumicastRenderer::NormaliseDepthImage() {
    float lo = 1.0e30f, hi = -1.0e30f;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const float d = BitsFloat(image->Row(y)[x]);
            // Written as a negation so that NaN is left out along with the -1 of a miss.
            if (!(d >= 0.0f)) continue;
            if (d > hi) hi = d;
            if (d < lo) lo = d;
        }
    // Without a hit, `lo` and `hi` keep their starting values, with `hi` below `lo`.
    const bool anyHit = hi >= lo;
    const World* world = World::Instance();
    const uint32_t miss = world && world->mode != kWorldBlack ? 0xFF000000u : 0u;
    for (int32_t y = 0; y < height; ++y) {
        uint32_t* row = image->Row(y);
        for (int32_t x = 0; x < width; ++x) {
            const float d = BitsFloat(row[x]);
            if (!anyHit) {
                row[x] = 0;
            } else if (!(d >= 0.0f)) {
                row[x] = miss;
            } else if (!(hi > lo)) {
                row[x] = 0xFFFFFFFFu; // every hit at one distance: all are the nearest surface
            } else {
                // With hits from 2 to 6, a distance of 3 gives (6 - 3) * 255 / 4 = 191.25, cut to
                // 191, and the pixel 0xFFBFBFBF. The equal-range case above keeps the divisor from
                // being zero.
                const float g = (hi - d) * 255.0f / (hi - lo);
                const uint32_t v = g >= 255.0f ? 255u : g > 0.0f ? uint32_t(g) : 0u;
                row[x] = 0xFF000000u + v * 0x10000u + v * 0x100u + v;
            }
        }
    }
}

void LumicastRenderer::RenderHeightMap(int32_t kind, RenderPassWatcher* watcher) {
    if (watcher) watcher->PassBegins(RenderPassWatcher::Pass::kHeightRows);
    // The projections place their rays by these bounds, so they come before the first row.
    ComputeSceneBounds();
    for (int32_t y = 0; y < height; ++y) {
        uint32_t* row = image->Row(y);
        for (int32_t x = 0; x < width; ++x) {
            const float d = kind == 4   ? PlanarDepth(x, y)
                            : kind == 5 ? CylindricalDepth(x, y)
                                        : SphericalDepth(x, y);
            row[x] = FloatBits(d);
        }
        if (watcher) watcher->Progress(y, height);
    }
    NormaliseDepthImage();
}
