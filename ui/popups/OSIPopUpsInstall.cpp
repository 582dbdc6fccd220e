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
    void RunColorMixer(OSIControlColor*, OSIPoint) override {}
};
} // namespace

void OSIInstallPopUps() {
    static PopUps services;
    OSISetPopUpServices(&services);
}
