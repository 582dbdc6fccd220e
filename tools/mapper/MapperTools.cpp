// The Mapper workspace's tool makers.
#include "tools/mapper/MapperTools.h"

#include "app/tools/ToolRegistry.h"
#include "tools/mapper/MapperBrushLiquify.h"
#include "tools/mapper/MapperMap.h"

void RegisterMapperTools() {
    RegisterToolClass<MapperBrushLiquify>("mpLQ"_4cc);
    // From here on each tag repeats the id that the class's constructor passes to InitOrThrow and
    // that MouseUp records with the step, so change them together.
    RegisterToolClass<MapperMapDrag>("mpDR"_4cc);
    RegisterToolClass<MapperMapScale>("mpSC"_4cc);
    RegisterToolClass<MapperMapPlanar>("mpPL"_4cc);
    RegisterToolClass<MapperMapCylindric>("mpCY"_4cc);
    RegisterToolClass<MapperMapSpheric>("mpSP"_4cc);
}
