#include "tools/create/CTLumicast.h"

#include "app/commands/CommandTargets.h"
#include "tools/create/RenderSettings.h"

CTLumicast::CTLumicast() {
    InitOrThrow("ctLC"_4cc, 4320, 212, 44);
}

int32_t CTLumicast::MouseDown(ToolContext* context) {
    LumicastOptionsMaker* options = RegisteredLumicastOptions();
    if (!options) {
        ReportUnavailable(Unavailable::kRenderer);
        return 0;
    }
    // Each press opens a window of its own; the tool keeps none.
    (void)options->Create(context->camera);
    return 0;
}
