// One still frame through every pass, in the order the render thread drives them, for headless
// renders (tests, benchmarks).
#include "platform/image/OSIImage.h"
#include "render/core/LumicastRenderer.h"
#include "scene/document/Project.h"

OSIErr LumicastRenderer::RenderStill() {
    const Project* project = Project::Instance();
    if (project && (project->renderFlags & 0x100)) {
        GlowBegin();
        while (GlowVertexStep()) {
        }
        GlowFirstSource();
        while (GlowTransferStep()) {
        }
        GlowFinish();
    } else {
        GlowClear();
    }
    PrepareVertexColours();
    if (OSIErr err = TransformScene()) return err;
    if (OSIErr err = AllocateBandBuffer()) return err;
    ResetFaceWalk();
    while (NextBand()) {
        while (VisibilityStep()) {
        }
        if (adaptive) {
            while (AdaptiveStep()) {
            }
            ResetBackgroundRow();
            while (BackgroundRowCoarse()) {
            }
            MergeBlocks();
        }
        while (ShadingStep()) {
        }
        ResetBackgroundRow();
        while (BackgroundRow()) {
        }
        DownsampleBand();
        AdvanceBand();
    }
    SmoothImage();
    FinishAlpha();
    return kOSINoErr;
}
