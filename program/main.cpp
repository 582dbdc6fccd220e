// varnholt: the Quelvaris Pro program. The one argument is a document to open; with
// "--resource-editor [folder]" the program is the resource editor on that folder instead.
#include <string>

#include "app/frame/AppFrame.h"
#include "io/services/ProgramFileServices.h"
#include "palettes/brush/BrushPalette.h"
#include "palettes/colour/ColorPalette.h"
#include "palettes/fx/FXListPalette.h"
#include "palettes/heightimage/ReliefworksImagePalette.h"
#include "palettes/morph/MorphTargetsPalette.h"
#include "palettes/shader/ShaderPalette.h"
#include "palettes/wax/WaxPalette.h"
#include "resedit/OSIResEdit.h"
#include "render/core/RenderContext.h"
#include "render/display/LumicastDisplay.h"
#include "render/options/LumicastOptions.h"
#include "timeline/keyframe/TimelineServices.h"
#include "timeline/palette/TimeLinePalette.h"
#include "timeline/tasks/TasksPalette.h"
#include "tools/blob/BioSphereTools.h"
#include "tools/create/CommandMenus.h"
#include "tools/create/ComposerTools.h"
#include "tools/fx/FXFX.h"
#include "tools/mapper/MapperTools.h"
#include "tools/sculpt/SculptTools.h"
#include "tools/tin/TinTools.h"
#include "tools/wax/WaxBrushes.h"
#include "ui/controls/OSIControlsInstall.h"
#include "ui/popups/OSIPopUpsInstall.h"

int main(int argc, char** argv) {
    OSIInstallControls();
    OSIInstallPopUps();
    if (argc > 1 && std::string(argv[1]) == "--resource-editor") {
        // An instance of its own: it neither hands its option to a running program as a
        // document nor takes one over.
        OSIResEditFrame editor(OSICommandLineFromArgument(argc > 2 ? argv[2] : ""));
        OSIStartOptions options;
        options.instanceName = "QuelvarisProResourceEditor";
        return OSIWinMain(editor, "", options);
    }
    RegisterRenderHooks();
    RegisterLumicastOptionsMaker();
    RegisterRenderSceneWorkers();
    ProgramFileServices services;
    SetAppFileServices(&services);
    RegisterBrushPalette();
    RegisterColorPalette();
    RegisterFXListPalette();
    RegisterMorphTargetsPalette();
    RegisterWaxPalette();
    RegisterReliefworksImagePalette();
    RegisterShaderPalette();
    RegisterSculptTools();
    RegisterMapperTools();
    RegisterBioSphereTools();
    RegisterWaxTools();
    RegisterTinTools();
    RegisterFXTools();
    RegisterComposerTools();
    RegisterTimelineServices();
    RegisterComposerMenus();
    RegisterTimeLinePalette();
    RegisterTasksPalette();
    AppFrame frame;
    const OSIStartOptions options; // the screen, the program's own folder
    return OSIWinMain(frame, OSICommandLineFromArgument(argc > 1 ? argv[1] : ""), options);
}
