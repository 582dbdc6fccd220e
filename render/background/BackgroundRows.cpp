// The background passes: every sample of the band that no surface coloured gets the World's
// background along its view ray, with the smoke volumes on the ray over it; the coarse pass
// visits one sample per pixel, the full pass shares one ray among a shading run's samples.
#include <algorithm>
#include <cmath>

#include "render/background/Background.h"
#include "render/core/LumicastRenderer.h"
#include "scene/camera/Camera.h"
#include "scene/volume/Volumetric.h"
#include "scene/world/World.h"

// Gives a colour to the samples of the current band that are still uncoloured, one sample row per
// call. SampleRay turns whole-image sample coordinates into a ray, BackgroundAlongRay finds the
// colour along it, and a row pass packs and stores the result. Both row passes move the same
// backgroundRow cursor, so one must finish or be reset before the other starts. Surface shading
// has to run first, because slots that already hold a colour are skipped.
void BackgroundAlongRay(const float origin[3], const float direction[3], float colour[3]) {
    float d[3] = {direction[0], direction[1], direction[2]};
    if (const World* world = World::Instance())
        world->BackgroundColour(origin, d, colour); // d comes back as 32000 x direction
    else
        colour[0] = colour[1] = colour[2] = 0.0f;
    const OSIVector3 from{origin[0], origin[1], origin[2]};
    const OSIVector3 to{origin[0] + d[0], origin[1] + d[1], origin[2] + d[2]};
    // The march works on the value already in colour, so both branches above must set it; the row
    // passes hand in uninitialised arrays.
    MarchVolumes(from, to, colour);
}

namespace {

// The packed background when one colour serves every ray (a uniform background and no
// volumes); 0 otherwise.
SampleSlot UniformBackground() {
    float c[3] = {0.0f, 0.0f, 0.0f};
    const World* world = World::Instance();
    // Without a World c stays black, the same start BackgroundAlongRay uses. Any volume rules out
    // a shared colour, since each ray may cross different smoke.
    if (volumeList || (world && !world->GetUniformBackground(c))) return 0;
    return PackColour(c, kSlotBackground);
}

} // namespace

void LumicastRenderer::SampleRay(float x, float y, float origin[3], float direction[3]) const {
    const float cx = float(width * samplesPerSide) * 0.5f;
    const float cy = float(height * samplesPerSide) * 0.5f;
    const float s = cx < cy ? cx : cy;
    if (camera->perspective) {
        // The field of view spans the shorter image side. At 90 degrees and 800 x 600 samples, s
        // is 300 and k is 1/300, so x = 700 gives d.x = 1 before normalising.
        const float k = float(std::tan(double(camera->fieldOfView) * kOSIPi / 360.0)) / s;
        OSIVector3 d{(x - cx) * k, (cy - y) * k, -1.0f};
        Vector3Normalize(d);
        origin[0] = origin[1] = origin[2] = 0.0f;
        direction[0] = d.x;
        direction[1] = d.y;
        direction[2] = d.z;
    } else {
        const float s2 = s * camera->orthoScale;
        // Orthographic rays are parallel, so the sample position moves the origin instead of the
        // direction; y is negated because rows count downwards.
        origin[0] = (x - cx) / s2;
        origin[1] = (cy - y) / s2;
        origin[2] = 0.0f;
        direction[0] = direction[1] = 0.0f;
        direction[2] = -1.0f;
    }
}

bool LumicastRenderer::BackgroundRowCoarse() {
    const int32_t r = backgroundRow;
    if (r < bandSampleRows) {
        SampleSlot* row = SlotAt(0, r);
        const SampleSlot uniform = UniformBackground();
        for (int32_t c = 0; c < sampleRowLength; c += samplesPerSide) {
            if (!SlotUncoloured(row[c])) continue;
            if (uniform) {
                row[c] = uniform;
                continue;
            }
            float origin[3], direction[3], colour[3];
            SampleRay(float(c), float(bandSampleTop + r), origin, direction);
            BackgroundAlongRay(origin, direction, colour);
            row[c] = PackColour(colour, kSlotBackground);
        }
    }
    // Steps a whole pixel, so with 4 samples per side rows 0, 4, 8 are visited. After the last row
    // the cursor returns to 0, ready for the next band.
    backgroundRow = r + samplesPerSide;
    if (backgroundRow >= bandSampleRows) {
        backgroundRow = 0;
        return false;
    }
    return true;
}

bool LumicastRenderer::BackgroundRow() {
    const int32_t r = backgroundRow;
    if (r < bandSampleRows) {
        SampleSlot* row = SlotAt(0, r);
        const SampleSlot uniform = UniformBackground();
        const int32_t run = shadeRunMask + 1;
        for (int32_t start = 0; start < sampleRowLength; start += run) {
            SampleSlot value = uniform;
            const int32_t end = std::min(start + run, sampleRowLength);
            for (int32_t c = start; c < end; ++c) {
                if (!SlotUncoloured(row[c])) continue;
                // The ray is traced only when the run has an uncoloured sample, and through the
                // first such one. In a run of 4 whose first two are coloured, sample 2 supplies
                // the colour for 2 and 3.
                if (!value) {
                    float origin[3], direction[3], colour[3];
                    SampleRay(float(c), float(bandSampleTop + r), origin, direction);
                    BackgroundAlongRay(origin, direction, colour);
                    value = PackColour(colour, kSlotBackground);
                }
                row[c] = value;
            }
        }
    }
    backgroundRow = r + 1;
    if (backgroundRow >= bandSampleRows) {
        backgroundRow = 0;
        return false;
    }
    return true;
}
