// One still frame through every pass, in the order the render thread drives them; the render
// window watches them, headless renders (tests, benchmarks) run them unwatched.
#include "platform/image/OSIImage.h"
#include "render/core/LumicastRenderer.h"
#include "scene/document/Project.h"

namespace {

using Pass = RenderPassWatcher::Pass;

class NoWatcher : public RenderPassWatcher {
public:
    void PassBegins(Pass) override {}
    void Progress(int32_t, int32_t) override {}
    void PassEnds() override {}
    void BandDone() override {}
};

// Progress is told every this many steps of a counted pass.
constexpr int32_t kProgressSteps = 32;

} // namespace

// Calls `step` until it returns false, which ends the pass. The member pointer lets the
// visibility, adaptive and shading passes share this loop and its reporting.
void LumicastRenderer::FacePass(RenderPassWatcher& watcher, Pass pass,
                                bool (LumicastRenderer::*step)()) {
    watcher.PassBegins(pass);
    while ((this->*step)())
        if (progress % kProgressSteps == 0) watcher.Progress(progress, faceCount);
    watcher.PassEnds();
}

void LumicastRenderer::RowPass(RenderPassWatcher& watcher, Pass pass,
                               bool (LumicastRenderer::*step)()) {
    watcher.PassBegins(pass);
    // Both background passes of a band start from a reset row, so the coarse one leaves nothing
    // behind for the full one.
    ResetBackgroundRow();
    while ((this->*step)())
        if (backgroundRow % kProgressSteps == 0) watcher.Progress(backgroundRow, bandSampleRows);
    watcher.PassEnds();
}

OSIErr LumicastRenderer::RenderStill(RenderPassWatcher* watcher) {
    NoWatcher none;
    // An empty watcher stands in for null, so the passes below call `w` without testing it.
    RenderPassWatcher& w = watcher ? *watcher : none;
    const Project* project = Project::Instance();
    if (project && (project->renderFlags & 0x100)) {
        w.PassBegins(Pass::kGlow);
        GlowBegin();
        // The work is done in the condition; this loop must run out before the spread starts.
        while (GlowVertexStep()) {
        }
        // The spread counts its own steps.
        progress = 0;
        GlowFirstSource();
        // The count goes up before the test, so the first report comes at 32, not at 0.
        while (GlowTransferStep())
            if (++progress % kProgressSteps == 0) w.Progress(progress, vertexCount);
        GlowFinish();
        w.PassEnds();
    } else {
        GlowClear();
    }
    PrepareVertexColours();
    // An error here or in the next step returns before any band is begun.
    if (OSIErr err = TransformScene()) return err;
    if (OSIErr err = AllocateBandBuffer()) return err;
    ResetFaceWalk();
    while (NextBand()) {
        FacePass(w, Pass::kVisibility, &LumicastRenderer::VisibilityStep);
        // The coarse passes and the merge come before the full shading and background passes of
        // the same band.
        if (adaptive) {
            FacePass(w, Pass::kAdaptive, &LumicastRenderer::AdaptiveStep);
            RowPass(w, Pass::kCoarseBackground, &LumicastRenderer::BackgroundRowCoarse);
            MergeBlocks();
        }
        FacePass(w, Pass::kShading, &LumicastRenderer::ShadingStep);
        RowPass(w, Pass::kBackground, &LumicastRenderer::BackgroundRow);
        DownsampleBand();
        // Told only after the downsampling, when the band's pixels are in the image and can be
        // shown.
        w.BandDone();
        AdvanceBand();
    }
    // Both run once, after the last band, when the whole image is there.
    SmoothImage();
    FinishAlpha();
    return kOSINoErr;
}
