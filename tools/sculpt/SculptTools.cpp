// The sculpting family's tool makers.
#include "tools/sculpt/SculptTools.h"

#include "app/tools/ToolRegistry.h"
#include "tools/sculpt/MaskBrushes.h"
#include "tools/sculpt/MaskTools.h"
#include "tools/sculpt/SculptBrushes.h"

namespace {
template <typename T> void Register(OSIType id) {
    static ToolMakerOf<T> maker;
    (void)RegisterToolMaker(id, &maker); // ids of the tool set's own order
}
} // namespace

void RegisterSculptTools() {
    Register<ToolsBrushPlanar>("toBR"_4cc);
    Register<ToolsBrushSmooth>("toSM"_4cc);
    Register<ToolsBrushPinch>("toPI"_4cc);
    Register<ToolsBrushCylindric>("toCY"_4cc);
    Register<ToolsBrushSpheric>("toSP"_4cc);
    Register<MaskBrushMask>("maMB"_4cc);
    Register<MaskBrushUnMask>("maUB"_4cc);
    Register<MaskBrushSmooth>("maSB"_4cc);
    Register<MaskRectUnMask>("maUR"_4cc);
    Register<MaskRectMask>("maMR"_4cc);
    Register<MaskAllUnMask>("maUA"_4cc);
    Register<MaskAllMask>("maMA"_4cc);
    Register<MaskInvertMask>("maIN"_4cc);
    Register<MaskSmoothMask>("maSM"_4cc);
}
