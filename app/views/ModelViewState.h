// The model view's state arithmetic, on a window-parameter record: the view transform and the
// light direction composed from its four matrices, the zoom presets, zoom to fit, and the
// title that names the view direction. The view projects orthographically with the shorter
// side of its area spanning -200..200 view-plane units.
#pragma once
#include <cstdint>

#include "platform/types/OSIBox.h"
#include "platform/types/OSIMatrix.h"
#include "platform/types/OSIString.h"
#include "platform/types/OSIVector.h"

class ModelWindowParams;
class Object;

constexpr int32_t kZoomPresetCount = 8;    // 0 fits, 1-7 are fixed scales
constexpr int32_t kViewDirectionCount = 8; // 0-6 standard orientations, 7 resets the pan
constexpr int32_t kLightPresetCount = 7;

// zoom x pan x rotation x the object's world matrix; without an object, zoom x pan x rotation.
OSIMatrix ModelViewMatrix(const ModelWindowParams& params, Object* object);
// The light's rotation applied to the point (0, 0, 1), not normalised.
OSIVector3 ModelLightDirection(const ModelWindowParams& params);

// The scale of zoom preset 1-7; 0 for any other preset.
float ZoomPresetScale(int32_t preset);
// The first preset 1-7 whose scale equals each of the zoom's diagonal elements 0, 5 and 10
// exactly, or -1.
int32_t FindZoomPreset(const OSIMatrix& zoom);

// Zoom to fit a box (view-rotated, before pan and zoom) into a view of `size` pixels: the pan
// centres the box (in depth too) and the zoom fills 80 % of the tighter direction. False, with
// nothing written, for a box at most 0.0001 thick in x or y or a view without area.
bool FitBoxInView(const OSIBox3& box, OSIVector2 size, OSIMatrix* pan, OSIMatrix* zoom);

// Name of a view orientation: "Front", "Right", "Top", "Back", "Left", "Bottom", "Iso" for the
// standard orientations 0-6 (exact match), else "Custom".
OSIString ViewDirectionName(const OSIMatrix& rotation);
// "<object> ( <direction> )", "None" without an object; at most 255 characters, the name cut
// short to make room for the direction.
OSIString ModelViewTitle(Object* object, const OSIMatrix& rotation);
