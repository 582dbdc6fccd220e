#include "app/views/ModelViewState.h"

#include "app/views/WorkSpaceWindowParams.h"
#include "scene/object/Object.h"

namespace {
constexpr float kZoomScales[8] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.5f, 2.0f, 3.0f};
constexpr float kFitThinnest = 0.0001f;
constexpr float kFitFill = 0.8f;
const char* const kDirectionNames[7] = {"Front", "Right", "Top", "Back", "Left", "Bottom", "Iso"};
} // namespace

OSIMatrix ModelViewMatrix(const ModelWindowParams& params, Object* object) {
    OSIMatrix v;
    params.viewZoom.Multiply(v, params.viewPan);
    v.Multiply(v, params.viewRotation);
    if (object) v.Multiply(v, object->GetWorldMatrix());
    return v;
}

OSIVector3 ModelLightDirection(const ModelWindowParams& params) {
    return MatrixTransformPoint(params.lightRotation, {0.0f, 0.0f, 1.0f});
}

float ZoomPresetScale(int32_t preset) {
    return preset >= 1 && preset <= 7 ? kZoomScales[preset] : 0.0f;
}

int32_t FindZoomPreset(const OSIMatrix& zoom) {
    for (int32_t preset = 1; preset <= 7; ++preset) {
        const float s = kZoomScales[preset];
        if (zoom[0] == s && zoom[5] == s && zoom[10] == s) return preset;
    }
    return -1;
}

bool FitBoxInView(const OSIBox3& box, OSIVector2 size, OSIMatrix* pan, OSIMatrix* zoom) {
    const OSIVector3 centre{(box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f,
                            (box.min.z + box.max.z) * 0.5f};
    const float halfX = (box.max.x - box.min.x) * 0.5f, halfY = (box.max.y - box.min.y) * 0.5f;
    // Written so that a NaN extent counts as too thin as well.
    if (!(halfX > kFitThinnest) || !(halfY > kFitThinnest)) return false;
    const float w = size.x, h = size.y;
    if (!(w > 0.0f) || !(h > 0.0f)) return false;
    float ex = 200.0f, ey = 200.0f;
    if (h < w)
        ex = w * 200.0f / h;
    else
        ey = h * 200.0f / w;
    const float fx = ex / halfX, fy = ey / halfY;
    const float s = (fx < fy ? fx : fy) * kFitFill;
    // The depth is centred too: the zoom scales it along with x and y, and an object away from
    // the origin in depth would otherwise leave the view's depth range and show nothing.
    pan->SetIdentity();
    pan->Translate(-centre.x, -centre.y, -centre.z);
    zoom->SetIdentity();
    zoom->Scale(s, s, s);
    return true;
}

OSIString ViewDirectionName(const OSIMatrix& rotation) {
    const int32_t index = rotation.FindStandardView();
    return index >= 0 && index < 7 ? OSIString(kDirectionNames[index]) : OSIString("Custom");
}

OSIString ModelViewTitle(Object* object, const OSIMatrix& rotation) {
    const OSIString direction = ViewDirectionName(rotation);
    OSIString name = object ? object->name : OSIString("None");
    // Built by appending, so that a name holding a parameter marker stays as it is.
    const int room = OSIString::kMax - 5 - direction.Length();
    if (name.Length() > room) name.SetLength(room);
    OSIString title = name;
    title.Append(" ( ");
    title.Append(direction);
    title.Append(" )");
    return title;
}
