// The vector frame's face colours: every visible cell of every face shaded once at its own
// position with a posterised lighting model (shadow, base or highlight colour of the face's
// material) or, for the gradient fills, with the three blended by the light intensities; the
// cell's face reference becomes the packed colour, empty cells the background mark.
#pragma once
#include <cstdint>

#include "platform/types/OSIVector.h"
#include "render/vector/RegionMap.h"
#include "render/vector/VectorFrame.h"

class Camera;
class Object;

// The colours of one face.
struct FaceColourSet {
    float shadow[3] = {0, 0, 0};
    float base[3] = {0, 0, 0};
    float highlight[3] = {0, 0, 0};
    float exponent = 1.0f;
    uint32_t shadowSwitch = 0;
};

// The set of a face of an object without a material: the default material's on mid-grey paint.
FaceColourSet NeutralFaceColours();
// The set of the face from its object's material (the neutral set without one).
FaceColourSet SetFaceColours(Object* object, const MeshFace* face);
void AverageChannelColour(Object* material, int32_t channel, const MeshFace* face, float out[3]);

// The colour of a point of a face at barycentric (u, v), `orthographic` for a view along -z.
void ShadeFacePoint(const FaceColourSet& colours, const MeshFace* face, float u, float v,
                    bool orthographic, bool blend, float out[3]);
// Shades the cells of every face and marks the rest as background.
void ColourVisibleFaces(Camera* camera, RegionMap& map, VectorFrame& frame, bool blend);
