/*
 * Forwards the tool calls to the FX that FX::current points at and registers the makers of the
 * proxy and the FX tools. The pointer is read again at each call and nothing about the FX is kept
 * here, so a newly chosen FX is used from the next call on. A null pointer is a normal state and
 * is tested in each forwarding method.
 */
#include "tools/fx/FXFX.h"

#include "app/tools/ToolRegistry.h"
#include "tools/fx/FXBend.h"
#include "tools/fx/FXCogs.h"
#include "tools/fx/FXContrast.h"
#include "tools/fx/FXDisplace.h"
#include "tools/fx/FXEqualize.h"
#include "tools/fx/FXFlatten.h"
#include "tools/fx/FXPaintPatterns.h"
#include "tools/fx/FXRelief.h"
#include "tools/fx/FXRotate.h"
#include "tools/fx/FXShear.h"
#include "tools/fx/FXShift.h"
#include "tools/fx/FXSmooth.h"
#include "tools/fx/FXSpikes.h"
#include "tools/fx/FXStretch.h"
#include "tools/fx/FXSwell.h"
#include "tools/fx/FXUndo.h"
#include "tools/fx/FXWaves.h"
#include "tools/fx/FXZigZag.h"

namespace {
constexpr int32_t kPicture = 3300;
constexpr int32_t kNames = 203;
} // namespace

FXFX::FXFX() {
    InitOrThrow("fxFX"_4cc, kPicture, kNames, 0);
}

int32_t FXFX::AcceptsObject(Object* object) {
    return FX::current ? FX::current->AcceptsObject(object) : 0;
}

int32_t FXFX::NeedsKeyFrame() {
    return FX::current ? FX::current->NeedsKeyFrame() : 0;
}

int32_t FXFX::OpenOptions() {
    // A result of 0 does not tell a missing FX from an opened window, since FXDisplace and
    // FXFlatten also answer 0 after opening theirs.
    return FX::current ? FX::current->OpenOptions() : 0;
}

int32_t FXFX::MouseDown(ToolContext* context) {
    // Press, drag and release each look up the current FX separately. It must stay the same
    // through a stroke, or the drag would reach an FX whose own MouseDown never set up its bounds
    // or colours.
    return FX::current ? FX::current->MouseDown(context) : 0;
}

int32_t FXFX::MouseDrag(ToolContext* context) {
    return FX::current ? FX::current->MouseDrag(context) : 0;
}

int32_t FXFX::MouseUp(ToolContext* context) {
    return FX::current ? FX::current->MouseUp(context) : 0;
}

void FXFX::StatusText(ToolContext* context, OSIString& text) {
    // The text is not cleared here, so without a current FX it keeps whatever the caller passed
    // in.
    if (FX::current) FX::current->StatusText(context, text);
}

void RegisterFXTools() {
    // The maker is handed over by address, so it is static and outlives this call.
    static ToolMakerOf<FXFX> proxy;
    (void)RegisterToolMaker("fxFX"_4cc, &proxy); // an id of the tool set's own order
    // These ids repeat the ones the constructors give to InitOrThrow, as with "fxCO" in FXContrast
    // and "fxFL" in FXFlatten. Keep the two equal when adding a tool or changing an id.
    RegisterToolClass<FXZigZag>("fxZZ"_4cc);
    RegisterToolClass<FXWaves>("fxWA"_4cc);
    RegisterToolClass<FXUndo>("fxUN"_4cc);
    RegisterToolClass<FXTwist>("fxTS"_4cc);
    RegisterToolClass<FXTwirl>("fxTW"_4cc);
    RegisterToolClass<FXTaper>("fxTP"_4cc);
    RegisterToolClass<FXStretch>("fxST"_4cc);
    RegisterToolClass<FXSpikes>("fxSK"_4cc);
    RegisterToolClass<FXSmoothPaint>("fxSP"_4cc);
    RegisterToolClass<FXSmooth>("fxSM"_4cc);
    RegisterToolClass<FXShear>("fxSH"_4cc);
    RegisterToolClass<FXScale>("fxSC"_4cc);
    RegisterToolClass<FXRotate>("fxRO"_4cc);
    RegisterToolClass<FXRadialShear>("fxRS"_4cc);
    RegisterToolClass<FXPushPull>("fxPP"_4cc);
    RegisterToolClass<FXPaintVeins>("fxPV"_4cc);
    RegisterToolClass<FXPaintNoise>("fxPN"_4cc);
    // The letters do not always follow the class name: "fxPM" is the material paint, while the
    // marble paint is "fxPR".
    RegisterToolClass<FXPaintMaterial>("fxPM"_4cc);
    RegisterToolClass<FXPaintMarble>("fxPR"_4cc);
    RegisterToolClass<FXPaintGradient>("fxPG"_4cc);
    RegisterToolClass<FXPaintClouds>("fxPC"_4cc);
    RegisterToolClass<FXNormalDisplace>("fxND"_4cc);
    RegisterToolClass<FXNoise>("fxNO"_4cc);
    RegisterToolClass<FXFlatten>("fxFL"_4cc);
    RegisterToolClass<FXEqualize>("fxEQ"_4cc);
    RegisterToolClass<FXDisplace>("fxDI"_4cc);
    RegisterToolClass<FXContrast>("fxCO"_4cc);
    RegisterToolClass<FXCogs>("fxCG"_4cc);
    RegisterToolClass<FXCenter>("fxCE"_4cc);
    RegisterToolClass<FXButton>("fxBT"_4cc);
    RegisterToolClass<FXBulge>("fxBU"_4cc);
    RegisterToolClass<FXBottle>("fxBO"_4cc);
    RegisterToolClass<FXBend>("fxBN"_4cc);
    RegisterToolClass<FXBelly>("fxBE"_4cc);
    RegisterToolClass<FXBank>("fxBA"_4cc);
}
