// The opener of the properties windows by the object's type code. A window that cannot be built
// (no keyframe at the current time, which its constructor has reported; no template; no thread)
// simply does not open.
#include "app/infowin/BioSphereInfo.h"
#include "app/infowin/InfoWindows.h"
#include "app/infowin/ProjectInfo.h"
#include "app/infowin/TinInfo.h"
#include "app/infowin/WorldInfo.h"
#include "platform/types/OSICreate.h"
#include "scene/object/InfoWindowOpener.h"
#include "scene/object/Object.h"

namespace {
class AppInfoWindowOpener : public InfoWindowOpener {
public:
    bool Open(Object* object) override {
        switch (object->GetType()) {
        case "MESH"_4cc:
            (void)OSICreate<MeshInfo>(object);
            return true;
        case "WAX "_4cc:
            (void)OSICreate<WaxInfo>(object);
            return true;
        case "BSPH"_4cc:
            (void)OSICreate<BioSphereInfo>(object);
            return true;
        case "CAM "_4cc:
        case "CAMF"_4cc:
        case "CAMI"_4cc:
        case "CAMR"_4cc:
        case "CAMT"_4cc:
            (void)OSICreate<CameraInfo>(object);
            return true;
        case "LIGP"_4cc:
            (void)OSICreate<LightParallelInfo>(object);
            return true;
        case "LIGR"_4cc:
            (void)OSICreate<LightRadialInfo>(object);
            return true;
        case "LIGS"_4cc:
            (void)OSICreate<LightSpotInfo>(object);
            return true;
        case "VSMO"_4cc:
            (void)OSICreate<VolSmokeInfo>(object);
            return true;
        case "TIN "_4cc:
            (void)OSICreate<TinInfo>(object); // never stays: see TinInfo
            return true;
        case "WRLD"_4cc:
            (void)OSICreate<WorldInfo>(object);
            return true;
        case "PROJ"_4cc:
            (void)OSICreate<ProjectInfo>();
            return true;
        default:
            return false;
        }
    }
    void SceneDeleting() override { InfoWindowList::LetGoAll(); }
};

AppInfoWindowOpener gOpener;
} // namespace

void RegisterInfoWindows() {
    SetInfoWindowOpener(&gOpener);
}
