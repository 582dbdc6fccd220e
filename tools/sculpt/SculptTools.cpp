// The sculpting family's tool makers.
#include "tools/sculpt/SculptTools.h"

#include "app/tools/ToolRegistry.h"
#include "tools/morph/MorphBrushFusion.h"
#include "tools/morph/MorphMorph.h"
#include "tools/relief/ReliefworksBrushFusion.h"
#include "tools/relief/ReliefworksMap.h"
#include "tools/sculpt/MaskBrushes.h"
#include "tools/sculpt/MaskTools.h"
#include "tools/sculpt/PaintBrushes.h"
#include "tools/sculpt/PaintBucket.h"
#include "tools/sculpt/SculptBrushes.h"
#include "tools/sculpt/SnapsTool.h"

// Ties thirty tool classes to the four-character codes by which the tool set knows them. The class
// goes in as the template argument, so nothing here constructs a tool. The calls do not depend on
// one another. A new tool needs its own line here and a code that differs from the others in the
// list.
void RegisterSculptTools() {
    RegisterToolClass<ToolsBrushPlanar>("toBR"_4cc);
    RegisterToolClass<ToolsBrushSmooth>("toSM"_4cc);
    RegisterToolClass<ToolsBrushPinch>("toPI"_4cc);
    RegisterToolClass<ToolsBrushCylindric>("toCY"_4cc);
    RegisterToolClass<ToolsBrushSpheric>("toSP"_4cc);
    RegisterToolClass<ToolsBrushSmudge>("toSG"_4cc);
    RegisterToolClass<ToolsBrushNormal>("toNO"_4cc);
    RegisterToolClass<PaintBrushPaint>("paPA"_4cc);
    RegisterToolClass<PaintBrushEraser>("paER"_4cc);
    RegisterToolClass<PaintBrushSmoother>("paSM"_4cc);
    RegisterToolClass<PaintEyedropper>("paEY"_4cc);
    RegisterToolClass<PaintBucket>("paFI"_4cc);
    RegisterToolClass<ReliefworksBrushFusion>("rwFS"_4cc);
    RegisterToolClass<ReliefworksMapPlanar>("rwPL"_4cc);
    RegisterToolClass<ReliefworksMapCylindric>("rwCY"_4cc);
    RegisterToolClass<ReliefworksMapSpheric>("rwSP"_4cc);
    RegisterToolClass<MorphBrushFusion>("moFS"_4cc);
    RegisterToolClass<MorphMorph>("moMO"_4cc);
    // This is the same code that the SnapsTool constructor passes to InitOrThrow, so the two have
    // to be changed together.
    RegisterToolClass<SnapsTool>("snSN"_4cc);
    RegisterToolClass<MaskBrushMask>("maMB"_4cc);
    RegisterToolClass<MaskBrushUnMask>("maUB"_4cc);
    RegisterToolClass<MaskBrushSmooth>("maSB"_4cc);
    RegisterToolClass<MaskRectUnMask>("maUR"_4cc);
    RegisterToolClass<MaskRectMask>("maMR"_4cc);
    RegisterToolClass<MaskOvalUnMask>("maUO"_4cc);
    // The whole code counts, not its ending: maMO here and moMO above differ in one letter, and
    // toSM, paSM and maSM share their last two.
    RegisterToolClass<MaskOvalMask>("maMO"_4cc);
    RegisterToolClass<MaskAllUnMask>("maUA"_4cc);
    RegisterToolClass<MaskAllMask>("maMA"_4cc);
    RegisterToolClass<MaskInvertMask>("maIN"_4cc);
    RegisterToolClass<MaskSmoothMask>("maSM"_4cc);
}
