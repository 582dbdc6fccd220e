#include "tools/create/ComposerTools.h"

#include "app/tools/ToolRegistry.h"
#include "tools/create/CTSelect.h"

void RegisterComposerTools() {
    RegisterToolClass<CTSelect>("ctSE"_4cc);
}
