// Evaluation of the bricks and checkerboard elements.
#include "materials/elements/TileElements.h"

#include "materials/elements/PatternBlend.h"

using pattern::Frac;

namespace {
// A profile's weight: 0 in the joint, rising over the soft edge, 1 on the tile.
float EdgeWeight(float d, float width, float edge) {
    // d is 0 at the tile's border and 1 in its middle. With width 0.1 and edge 0.4, d = 0.25 gives
    // 0.5. Testing the width first means that when edge equals width the division is not reached.
    if (d < width) return 0.0f;
    if (d < edge) return (d - width) / (edge - width);
    return 1.0f;
}

// Softness moves the end of the ramp from the joint's border (0) to the tile's middle (1): width
// 0.1 and softness 0.5 put it at 0.55. Multiplying the two axes lets either joint pull the share
// to 0.
float Share(const SE3Subs& e, float dx, float dy) {
    const float edge = e.jointWidth + (1.0f - e.jointWidth) * e.jointSoftness;
    return EdgeWeight(dx, e.jointWidth, edge) * EdgeWeight(dy, e.jointWidth, edge);
}

// k x tile + (1 - k) x joint, times the amount.
void Mix(const SE3Subs& e, int32_t tile, float k, OSIFloatColor* c, float* w, float u, float v) {
    // Both sub-elements are evaluated even when k is 0 or 1. Sub-element 2 is the joint.
    OSIFloatColor t, j;
    float tw = 0.0f, jw = 0.0f;
    e.Sub(tile)->Evaluate(&t, &tw, u, v);
    e.Sub(2)->Evaluate(&j, &jw, u, v);
    const float a = e.amount, r = 1.0f - k;
    *c = {a * (k * t.r + r * j.r), a * (k * t.g + r * j.g), a * (k * t.b + r * j.b)};
    *w = a * (k * tw + r * jw);
}

void MixColour(const SE3Subs& e, int32_t tile, float k, OSIFloatColor* c, const OSIFloatColor& p,
               float u, float v) {
    OSIFloatColor t, j;
    e.Sub(tile)->EvaluateColour(&t, p, u, v);
    e.Sub(2)->EvaluateColour(&j, p, u, v);
    const float a = e.amount, r = 1.0f - k;
    *c = {a * (k * t.r + r * j.r), a * (k * t.g + r * j.g), a * (k * t.b + r * j.b)};
}

// The sub-element of the first tile in a unit; without the flag it is 0, like the other tile, so
// the whole surface uses one.
int32_t Alternate(const SE3Subs& e) {
    return (e.tileFlags & kTileAlternate) ? 1 : 0;
}
} // namespace

// ---- Bricks ----

SEBricks* SEBricks::Create() {
    return OSICreate<SEBricks>();
}

// One unit holds one brick across and two courses up. At scale 1 the range 0..1 spans two units
// each way, so a brick is 0.5 wide and 0.25 high.
int32_t SEBricks::Tile(float u, float v, float* share) const {
    float x = (u - 0.5f) * (2.0f * scaleU) + 0.5f;
    const float y = (v - 0.5f) * (2.0f * scaleV) + 0.5f;
    float fy = 2.0f * Frac(y);
    int32_t tile = Alternate(*this);
    if (fy > 1.0f) { // the second course of the unit, half a brick along
        fy -= 1.0f;
        x += 0.5f;
        tile = 0;
    }
    const float fx = Frac(x);
    float dx = 2.0f * fx;
    if (dx > 1.0f) dx = 2.0f - dx;
    // The brick is twice as wide as it is high, so the horizontal distance is doubled to give both
    // joints the same thickness. It is then capped, as it would reach 2 in the middle.
    dx *= 2.0f;
    if (dx > 1.0f) dx = 1.0f;
    float dy = 2.0f * fy;
    if (dy > 1.0f) dy = 2.0f - dy;
    *share = Share(*this, dx, dy);
    return tile;
}

void SEBricks::Evaluate(OSIFloatColor* c, float* w, float u, float v) const {
    float k = 0.0f;
    const int32_t tile = Tile(u, v, &k);
    Mix(*this, tile, k, c, w, u, v);
}

void SEBricks::EvaluateColour(OSIFloatColor* c, const OSIFloatColor& p, float u, float v) const {
    float k = 0.0f;
    const int32_t tile = Tile(u, v, &k);
    MixColour(*this, tile, k, c, p, u, v);
}

// ---- Checkerboard ----

SECheckboard* SECheckboard::Create() {
    return OSICreate<SECheckboard>();
}

// One unit holds two by two tiles, and scale 1 shows exactly one unit. Shifting the second row by
// half a unit swaps its two tiles. With the alternate flag, (0.25, 0.25) gives tile 1, (0.75,
// 0.25) tile 0 and (0.75, 0.75) tile 1 again.
int32_t SECheckboard::Tile(float u, float v, float* share) const {
    float x = (u - 0.5f) * scaleU + 0.5f;
    const float y = (v - 0.5f) * scaleV + 0.5f;
    float fy = 2.0f * Frac(y);
    if (fy > 1.0f) {
        fy -= 1.0f;
        x += 0.5f;
    }
    float fx = 2.0f * Frac(x);
    int32_t tile = Alternate(*this);
    if (fx > 1.0f) {
        fx -= 1.0f;
        tile = 0;
    }
    float dx = 2.0f * fx;
    if (dx > 1.0f) dx = 2.0f - dx;
    float dy = 2.0f * fy;
    if (dy > 1.0f) dy = 2.0f - dy;
    *share = Share(*this, dx, dy);
    return tile;
}

void SECheckboard::Evaluate(OSIFloatColor* c, float* w, float u, float v) const {
    float k = 0.0f;
    const int32_t tile = Tile(u, v, &k);
    Mix(*this, tile, k, c, w, u, v);
}

void SECheckboard::EvaluateColour(OSIFloatColor* c, const OSIFloatColor& p, float u,
                                  float v) const {
    float k = 0.0f;
    const int32_t tile = Tile(u, v, &k);
    MixColour(*this, tile, k, c, p, u, v);
}
