// The pop-up services the controls call.
#include "ui/popups/OSIPopUpsInstall.h"

#include "ui/controls/OSIPopUpServices.h"
#include "ui/popups/OSIColorHSLMixer.h"
#include "ui/popups/OSIPopUpMenu.h"
#include "ui/popups/OSIRadioPictureMenu.h"
#include "ui/popups/OSIRadioPictureWindow.h"

namespace {
// Hands the controls one object whose virtual calls start the pop-ups. Menus and the colour mixer
// go through static Run calls, while the two picture windows are created here and returned as
// plain OSIWindow pointers.
class PopUps final : public OSIPopUpServices {
public:
    int32_t RunMenu(OSIPoint& corner, const OSIStringList* items, int32_t minimumWidth) override {
        return OSIPopUpMenu::Run(corner, items, minimumWidth);
    }
    void RunColorMixer(OSIControlColor* control, OSIPoint point) override {
        OSIColorHSLMixer::Run(control, point);
    }
    OSIWindow* CreatePictureMenu(OSIControlRadioPicture* member) override {
        return OSIRadioPictureMenu::Create(member);
    }
    int32_t PictureMenuCell(OSIWindow* menu) override {
        // The menu comes back as a plain OSIWindow, so a null pointer or another kind of window
        // answers 0, which also names the first cell.
        auto* strip = dynamic_cast<OSIRadioPictureMenu*>(menu);
        return strip ? strip->GetHighlighted() : 0;
    }
    OSIWindow* CreatePictureWindow(OSIPoint at, OSIControlRadioPicture* head,
                                   OSIControlRadioPicture* member, int32_t selected) override {
        return OSIRadioPictureWindow::Create(at, head, member, selected);
    }
};
} // namespace

void OSIInstallPopUps() {
    // Static, so the object outlives this call; calling again installs the same one.
    static PopUps services;
    OSISetPopUpServices(&services);
}
