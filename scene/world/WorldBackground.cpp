// What a ray leaving the scene sees: black, the solid colour, the backdrop picture on its
// plane in view space, or the sky with its two cloud layers and the haze near the horizon.
#include <cmath>

#include "platform/draw/OSINoise.h"
#include "scene/world/World.h"
#include "scene/world/WorldPicture.h"

namespace {
// BackgroundColour picks a colour for one ray according to the World's mode, then stretches the
// direction to a far point. GetUniformBackground answers the same question without a ray where the
// mode and picture allow it, so the two must agree on each mode. The backdrop depends on the size,
// and the sky on the rotation, that PrepareRender sets.
constexpr float kFarScale = 32000.0f;
constexpr int32_t kCloudOctaves = 9;
constexpr float kCloudHeight = 10.0f;
constexpr float kShadeLayerRise = 1.05f;
constexpr float kCloudEdge = 0.2f;

void Set(float c[3], float r, float g, float b) {
    c[0] = r;
    c[1] = g;
    c[2] = b;
}

void Mix(float c[3], const float other[3], float f) {
    for (int i = 0; i < 3; ++i)
        c[i] = c[i] * (1.0f - f) + other[i] * f;
}

// Near the horizon the division by a small height sends the noise coordinates far out; this bounds
// them.
float ClampCloud(float v) {
    if (!(v >= -100.0f)) return -100.0f; // also NaN
    return v > 100.0f ? 100.0f : v;
}

// Noise of a cloud layer at height h along the sky direction; false when the layer is not seen.
bool CloudNoise(const WorldSettings& s, const OSIVector3& dir, float h, float* n) {
    // Refuses directions at or below the horizon, and NaN, before dividing by h.
    if (!(h > 0.001f)) return false;
    const float a = ClampCloud(s.cloudScale * dir.x / h);
    const float b = ClampCloud(s.cloudScale * dir.z / h);
    *n = OSIValueNoise2(s.cloudOffsetX + a, s.cloudOffsetZ + b, kCloudOctaves);
    return true;
}
} // namespace

void World::PictureColour(float colour[3], float u, float v) const {
    if (picture_)
        picture_->SampleColour(colour, u, v);
    else
        Set(colour, 0.0f, 0.0f, 0.0f);
}

bool World::GetUniformBackground(float colour[3]) const {
    switch (mode) {
    case kWorldBlack:
        Set(colour, 0.0f, 0.0f, 0.0f);
        return true;
    case kWorldSolid:
        Set(colour, settings.solidColour[0], settings.solidColour[1], settings.solidColour[2]);
        return true;
    case kWorldBackdrop:
        // Without a picture the backdrop is black for each ray, so it counts as uniform.
        if (picture_) return false;
        Set(colour, 0.0f, 0.0f, 0.0f);
        return true;
    default:
        return false;
    }
}

void World::BackgroundColour(const float o[3], float d[3], float c[3]) const {
    const WorldSettings& s = settings;
    switch (mode) {
    case kWorldBlack:
        Set(c, 0.0f, 0.0f, 0.0f);
        break;
    case kWorldSolid:
        Set(c, s.solidColour[0], s.solidColour[1], s.solidColour[2]);
        break;
    case kWorldBackdrop: {
        Set(c, 0.0f, 0.0f, 0.0f);
        // Both tests together make t positive and rule out a zero divisor: the ray heads towards
        // the plane and the plane lies ahead. From z = 0 with depth -3000 and d[2] = -1, t is
        // 3000.
        if (d[2] < 0.0f && backdropDepth < o[2]) {
            const float t = (backdropDepth - o[2]) / d[2];
            const float u = (o[0] + t * d[0]) / backdropWidth + 0.5f;
            const float v = (o[1] + t * d[1]) / backdropHeight + 0.5f;
            if (u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f && picture_)
                PictureColour(c, u, v);
        }
        break;
    }
    default: {
        OSIVector3 sky = MatrixTransformPoint(viewRotation, {d[0], d[1], d[2]});
        Vector3Normalize(sky);
        const float* base = sky.y < 0.0f ? s.groundColour : s.skyColour;
        Set(c, base[0], base[1], base[2]);
        // More cover lowers the noise level at which cloud starts: 0.75 at cover 0, 0.45 at 0.5
        // and 0.15 at 1.
        const float threshold = 0.75f - 0.6f * s.cloudCover;
        float n = 0.0f;
        if (CloudNoise(s, sky, kCloudHeight * sky.y, &n)) {
            // With a threshold of 0.45, noise above 0.65 is solid cloud, and 0.55 is an even mix
            // with the sky.
            if (n > threshold + kCloudEdge)
                Set(c, s.cloudColour[0], s.cloudColour[1], s.cloudColour[2]);
            else if (n > threshold)
                Mix(c, s.cloudColour, (n - threshold) / kCloudEdge);
        }
        // The same noise at a slightly greater height, so the shade is shifted against the cloud
        // it darkens. It deepens gradually from the threshold up to noise 1.
        if (CloudNoise(s, sky, kCloudHeight * kShadeLayerRise * sky.y, &n) && n > threshold)
            Mix(c, s.cloudShadeColour, (n - threshold) / (1.0f - threshold));
        // Strongest at the horizon, where k equals the amount. With amount 1 and falloff 25, k is
        // 0.5 at height 0.04 and about 0.04 straight up.
        const float k = s.hazeAmount / (s.hazeFalloff * std::fabs(sky.y) + 1.0f);
        Mix(c, s.hazeColour, k);
        break;
    }
    }
    // Done last, since the cases above read the direction unscaled.
    for (int i = 0; i < 3; ++i)
        d[i] *= kFarScale;
}
