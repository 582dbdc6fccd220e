// The sculpting family's tool makers.
#include "tools/sculpt/SculptTools.h"

#include "app/tools/ToolRegistry.h"
#include "tools/sculpt/MaskBrushes.h"
#include "tools/sculpt/MaskTools.h"
#include "tools/sculpt/SculptBrushes.h"

void RegisterSculptTools() {
    RegisterToolClass<ToolsBrushPlanar>("toBR"_4cc);
    RegisterToolClass<ToolsBrushSmooth>("toSM"_4cc);
    RegisterToolClass<ToolsBrushPinch>("toPI"_4cc);
    RegisterToolClass<ToolsBrushCylindric>("toCY"_4cc);
    RegisterToolClass<ToolsBrushSpheric>("toSP"_4cc);
    RegisterToolClass<MaskBrushMask>("maMB"_4cc);
    RegisterToolClass<MaskBrushUnMask>("maUB"_4cc);
    RegisterToolClass<MaskBrushSmooth>("maSB"_4cc);
    RegisterToolClass<MaskRectUnMask>("maUR"_4cc);
    RegisterToolClass<MaskRectMask>("maMR"_4cc);
    RegisterToolClass<MaskAllUnMask>("maUA"_4cc);
    RegisterToolClass<MaskAllMask>("maMA"_4cc);
    RegisterToolClass<MaskInvertMask>("maIN"_4cc);
    RegisterToolClass<MaskSmoothMask>("maSM"_4cc);
}
