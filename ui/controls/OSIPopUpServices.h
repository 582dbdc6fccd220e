// What the controls ask of the pop-up windows above them (menus, the colour mixer). The pop-ups
// library installs its implementation at start-up; until then nothing opens.
#pragma once
#include <cstdint>

#include "platform/types/OSIPoint.h"

class OSIControlColor;
class OSIStringList;

class OSIPopUpServices {
public:
    virtual ~OSIPopUpServices() = default;
    // The plain pop-up menu with its content's top-left corner at the global point, tracked
    // until it closes: the chosen choice number, or -1.
    virtual int32_t RunMenu(OSIPoint& corner, const OSIStringList* items, int32_t minimumWidth) = 0;
    // The modal HSL mixer of a colour control at the global point; it edits the control's
    // colour in place.
    virtual void RunColorMixer(OSIControlColor* control, OSIPoint point) = 0;
};

// Nothing installed: menus close at once without a choice and the mixer does not open.
class OSINoPopUpServices : public OSIPopUpServices {
public:
    int32_t RunMenu(OSIPoint&, const OSIStringList*, int32_t) override { return -1; }
    void RunColorMixer(OSIControlColor*, OSIPoint) override {}
};

OSIPopUpServices& OSIGetPopUpServices();
// Installs services that live as long as the program; null puts back OSINoPopUpServices.
void OSISetPopUpServices(OSIPopUpServices* services);
