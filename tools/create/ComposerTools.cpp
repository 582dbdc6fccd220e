/*
 * Ties each Composer tool and drawer class to the four-character code it is known by.
 * RegisterToolClass is a template, so a new tool needs its header included above as well as a line
 * below. The codes are case-sensitive and have to stay distinct.
 */
#include "tools/create/ComposerTools.h"

#include "app/tools/ToolRegistry.h"
#include "tools/create/CTBoolean.h"
#include "tools/create/CTCameraXForm.h"
#include "tools/create/CTConvert.h"
#include "tools/create/CTHierarchy.h"
#include "tools/create/CTLumicast.h"
#include "tools/create/CTMeshMan.h"
#include "tools/create/CTMoveTools.h"
#include "tools/create/CTNewMeshTools.h"
#include "tools/create/CTRotateTools.h"
#include "tools/create/CTSelect.h"
#include "tools/create/CTNewMeshFont.h"
#include "tools/create/CTNewBioSphere.h"
#include "tools/create/CTNewLight.h"
#include "tools/create/CTNewSmoke.h"
#include "tools/create/CTNewWaxTools.h"
#include "tools/create/CTNewWaxConvert.h"

void RegisterComposerTools() {
    // The code is written twice, here and in the InitOrThrow call of the tool's constructor, as
    // CTSelect shows; change both together.
    RegisterToolClass<CTSelect>("ctSE"_4cc);
    // Drawers have codes wholly in lower case, while the tools have a capital third letter.
    RegisterToolClass<CTCameraXFormDrawer>("ctcx"_4cc);
    RegisterToolClass<CTCameraOrbit>("ctCO"_4cc);
    RegisterToolClass<CTCameraPan>("ctCP"_4cc);
    RegisterToolClass<CTCameraDolly>("ctCD"_4cc);
    RegisterToolClass<CTCameraTrack>("ctCT"_4cc);
    RegisterToolClass<CTCameraZoom>("ctCZ"_4cc);
    RegisterToolClass<CTCameraBank>("ctCB"_4cc);
    // Three codes differ by case alone: "ctox" is this drawer, "ctOX" moves along x and "ctOx"
    // turns about x.
    RegisterToolClass<CTObjectXFormDrawer>("ctox"_4cc);
    RegisterToolClass<CTMoveObject>("ctOM"_4cc);
    RegisterToolClass<CTLiftObject>("ctOL"_4cc);
    RegisterToolClass<CTMoveXObject>("ctOX"_4cc);
    RegisterToolClass<CTMoveYObject>("ctOY"_4cc);
    RegisterToolClass<CTMoveZObject>("ctOZ"_4cc);
    RegisterToolClass<CTRotateObject>("ctOR"_4cc);
    RegisterToolClass<CTBankObject>("ctOB"_4cc);
    // CTRotateAxisObject has no line of its own: its constructor needs an axis, which the three
    // classes here supply.
    RegisterToolClass<CTRotateXObject>("ctOx"_4cc);
    RegisterToolClass<CTRotateYObject>("ctOy"_4cc);
    RegisterToolClass<CTRotateZObject>("ctOz"_4cc);
    RegisterToolClass<CTScaleObject>("ctOS"_4cc);
    RegisterToolClass<CTDropToFloor>("ctOD"_4cc);
    RegisterToolClass<CTNewMeshDrawer>("ctnm"_4cc);
    RegisterToolClass<CTNewMeshSphere>("ctMS"_4cc);
    RegisterToolClass<CTNewMeshCylinder>("ctMC"_4cc);
    RegisterToolClass<CTNewMeshCube>("ctMB"_4cc);
    RegisterToolClass<CTNewMeshCone>("ctMN"_4cc);
    RegisterToolClass<CTNewMeshTorus>("ctMT"_4cc);
    RegisterToolClass<CTNewMeshPlane>("ctMP"_4cc);
    RegisterToolClass<CTNewMeshFont>("ctMF"_4cc);
    RegisterToolClass<CTNewBioSphere>("ctBS"_4cc);
    RegisterToolClass<CTNewWaxDrawer>("ctnw"_4cc);
    RegisterToolClass<CTNewWaxSphere>("ctWS"_4cc);
    RegisterToolClass<CTNewWaxCylinder>("ctWC"_4cc);
    RegisterToolClass<CTNewWaxCube>("ctWB"_4cc);
    RegisterToolClass<CTNewWaxCone>("ctWN"_4cc);
    RegisterToolClass<CTNewWaxTorus>("ctWT"_4cc);
    RegisterToolClass<CTNewWaxConvert>("ctWV"_4cc);
    // The light drawer stands apart from its tools, whose "ctL" codes come near the end.
    RegisterToolClass<CTNewLightDrawer>("ctnl"_4cc);
    // Shares the "ctM" prefix with the new mesh tools above, though it is listed after the light
    // drawer.
    RegisterToolClass<CTNewMeshConvert>("ctMV"_4cc);
    // The mesh manipulation tools use "ctH", since "ctM" belongs to the new mesh tools.
    RegisterToolClass<CTMeshManDrawer>("ctmm"_4cc);
    RegisterToolClass<CTMeshManDecimation>("ctHD"_4cc);
    RegisterToolClass<CTMeshManQuad>("ctHQ"_4cc);
    RegisterToolClass<CTMeshManWeld>("ctHW"_4cc);
    RegisterToolClass<CTMeshManExplode>("ctHE"_4cc);
    RegisterToolClass<CTMeshManInvertNormals>("ctHI"_4cc);
    RegisterToolClass<CTMeshManFixNormals>("ctHF"_4cc);
    RegisterToolClass<CTMeshManMirror>("ctHM"_4cc);
    RegisterToolClass<CTBooleansDrawer>("ctbo"_4cc);
    // The capital N sets the boolean tools apart from the drawers "ctnm", "ctnw" and "ctnl".
    RegisterToolClass<CTBooleanAdd>("ctNA"_4cc);
    RegisterToolClass<CTBooleanSub>("ctNS"_4cc);
    RegisterToolClass<CTBooleanIntersect>("ctNI"_4cc);
    RegisterToolClass<CTHierarchyDrawer>("cthi"_4cc);
    RegisterToolClass<CTHierarchyLink>("ctIL"_4cc);
    RegisterToolClass<CTHierarchyUnLink>("ctIU"_4cc);
    RegisterToolClass<CTHierarchyFlatten>("ctIF"_4cc);
    RegisterToolClass<CTNewTinSphere>("ctTS"_4cc);
    RegisterToolClass<CTNewLightParallel>("ctLP"_4cc);
    RegisterToolClass<CTNewLightRadial>("ctLR"_4cc);
    RegisterToolClass<CTNewLightSpot>("ctLS"_4cc);
    RegisterToolClass<CTNewSmoke>("ctVS"_4cc);
    // Also begins with "ctL", so a new light code must avoid the letter C as well as P, R and S.
    RegisterToolClass<CTLumicast>("ctLC"_4cc);
}
