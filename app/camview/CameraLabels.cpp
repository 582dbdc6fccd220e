#include "app/camview/CameraLabels.h"

#include <memory>

#include "app/camview/CameraWindow.h"
#include "platform/types/OSIStringList.h"
#include "scene/camera/Camera.h"

namespace {
constexpr int16_t kOrthographicLabel = 5;
constexpr int16_t kPerspectiveLabel = 6;

bool IsOrthographic(Object& o) {
    return IsCameraType(o.GetType()) && static_cast<Camera&>(o).perspective == 0;
}
} // namespace

CameraLabels::CameraLabels() {
    std::unique_ptr<OSIStringList> list(OSIStringList::Create(0));
    if (!list || list->LoadFromResource(kSceneNamesList) != kOSINoErr) return;
    orthographic_ = list->GetItem(kOrthographicLabel);
    perspective_ = list->GetItem(kPerspectiveLabel);
    loaded_ = true;
}

OSIString CameraLabels::Title(Object& camera) const {
    const OSIString& label = IsOrthographic(camera) ? orthographic_ : perspective_;
    // Built by appending, so that a name holding a parameter marker stays as it is; the name
    // gives way when the whole would not fit.
    OSIString name = camera.name;
    const int room = OSIString::kMax - 7 - label.Length() - 2;
    if (name.Length() > room) name.SetLength(room);
    OSIString title = name;
    title.Append("   ( ");
    title.Append(label);
    title.Append(" )");
    return title;
}

OSIString CameraLabels::MenuItem(Object& camera, bool shown) const {
    OSIString item(shown ? "1" : "0");
    item.Append(Title(camera));
    item.Append("#");
    return item;
}
