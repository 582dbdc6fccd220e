// Surface shading: one visible surface sample turned into a colour, with the light received
// from glowing objects, every light's diffuse and highlight terms with shadow rays, the eight
// material channels, mirror and refracted rays traced through the scene, the background for rays
// that leave it and the smoke volumes along every ray.
#pragma once
#include "render/core/RenderContext.h"
#include "render/core/SurfaceSample.h"

// Secondary rays are cast only below this depth and above this contribution weight.
constexpr int32_t kMaxRayDepth = 8;
constexpr float kMinRayWeight = 0.0075f;

// Fills the sample's colour (never clamped). The corners of its face must have render records
// of the current frame; the face's material must be prepared for the render.
void ShadeSurfaceSample(RenderContext& context, SurfaceSample& sample);
