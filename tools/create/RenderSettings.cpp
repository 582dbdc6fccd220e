/*
 * Holds one maker pointer without owning it; a new registration replaces the old.
 */
#include "tools/create/RenderSettings.h"

namespace {
LumicastOptionsMaker* gMaker = nullptr;
} // namespace

void RegisterLumicastOptions(LumicastOptionsMaker* maker) {
    gMaker = maker;
}

LumicastOptionsMaker* RegisteredLumicastOptions() {
    return gMaker;
}
