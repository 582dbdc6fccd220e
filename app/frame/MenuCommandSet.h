// The pop-up menus' command lists that a subsystem above the frame keeps (the object menu's and
// the model view menu's): made at start-up before the tools, freed at shutdown after the
// workspaces. The subsystem registers its set from the program's main before start-up.
#pragma once
#include "platform/types/OSITypes.h"

class MenuCommandSet {
public:
    virtual ~MenuCommandSet() = default;
    // Makes every list; non-zero stops the start-up (what was made is freed at shutdown).
    [[nodiscard]] virtual OSIErr CreateAll() = 0;
    virtual void DeleteAll() = 0;
};

// Null unregisters.
void SetMenuCommandSet(MenuCommandSet* set);
MenuCommandSet* GetMenuCommandSet();
