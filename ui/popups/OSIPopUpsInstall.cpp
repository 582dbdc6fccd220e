// The pop-up services the controls call.
#include "ui/popups/OSIPopUpsInstall.h"

#include "ui/controls/OSIPopUpServices.h"
#include "ui/popups/OSIPopUpMenu.h"

namespace {
class PopUps final : public OSIPopUpServices {
public:
    int32_t RunMenu(OSIPoint& corner, const OSIStringList* items, int32_t minimumWidth) override {
        return OSIPopUpMenu::Run(corner, items, minimumWidth);
    }
    // The mixer, the picture strip and the torn-off window are not built yet.
    void RunColorMixer(OSIControlColor*, OSIPoint) override {}
    OSIWindow* CreatePictureMenu(OSIControlRadioPicture*) override { return nullptr; }
    int32_t PictureMenuCell(OSIWindow*) override { return 0; }
    OSIWindow* CreatePictureWindow(OSIPoint, OSIControlRadioPicture*, OSIControlRadioPicture*,
                                   int32_t) override {
        return nullptr;
    }
};
} // namespace

void OSIInstallPopUps() {
    static PopUps services;
    OSISetPopUpServices(&services);
}
