// What the controls ask of the pop-up windows above them (menus, the colour mixer). The pop-ups
// library installs its implementation at start-up; until then nothing opens.
#pragma once
#include <cstdint>

#include "platform/types/OSIPoint.h"

class OSIControlColor;
class OSIControlRadioPicture;
class OSIStringList;
class OSIWindow;

class OSIPopUpServices {
public:
    virtual ~OSIPopUpServices() = default;
    // The plain pop-up menu with its content's top-left corner at the global point, tracked
    // until it closes: the chosen choice number, or -1.
    virtual int32_t RunMenu(OSIPoint& corner, const OSIStringList* items, int32_t minimumWidth) = 0;
    // The modal HSL mixer of a colour control at the global point; it edits the control's
    // colour in place.
    virtual void RunColorMixer(OSIControlColor* control, OSIPoint point) = 0;
    // The strip of a picture-radio member's cells, shown beside it at once while its button is
    // held; null when it cannot be made. The control deletes it.
    virtual OSIWindow* CreatePictureMenu(OSIControlRadioPicture* member) = 0;
    // The cell the strip highlights.
    virtual int32_t PictureMenuCell(OSIWindow* menu) = 0;
    // A member's torn-off strip, its content at the screen point; null when it cannot be made.
    // The member deletes it; the window tells the member when it goes first.
    virtual OSIWindow* CreatePictureWindow(OSIPoint at, OSIControlRadioPicture* head,
                                           OSIControlRadioPicture* member, int32_t selected) = 0;
};

// Nothing installed: menus close at once without a choice and the mixer does not open.
class OSINoPopUpServices : public OSIPopUpServices {
public:
    int32_t RunMenu(OSIPoint&, const OSIStringList*, int32_t) override { return -1; }
    void RunColorMixer(OSIControlColor*, OSIPoint) override {}
    OSIWindow* CreatePictureMenu(OSIControlRadioPicture*) override { return nullptr; }
    int32_t PictureMenuCell(OSIWindow*) override { return 0; }
    OSIWindow* CreatePictureWindow(OSIPoint, OSIControlRadioPicture*, OSIControlRadioPicture*,
                                   int32_t) override {
        return nullptr;
    }
};

OSIPopUpServices& OSIGetPopUpServices();
// Installs services that live as long as the program; null puts back OSINoPopUpServices.
void OSISetPopUpServices(OSIPopUpServices* services);
