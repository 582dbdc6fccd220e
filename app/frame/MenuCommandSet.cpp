/*
 * Keeps one pointer to the registered command set, without owning it.
 */
#include "app/frame/MenuCommandSet.h"

namespace {
MenuCommandSet* gSet = nullptr;
}

void SetMenuCommandSet(MenuCommandSet* set) {
    gSet = set;
}

MenuCommandSet* GetMenuCommandSet() {
    return gSet;
}
