// LumicastRenderer: everything one frame of an image render needs: the image and its
// oversampling, the band of rows the sample buffer holds, the render camera and the projection
// into sample space, the frame's render records and a resumable walk over the faces that drives
// the per-band passes. Made per frame, driven step by step, deleted after the last band.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/types/OSIBox.h"
#include "platform/types/OSIMatrix.h"
#include "platform/types/OSITypes.h"
#include "render/core/NearClip.h"
#include "render/core/RenderContext.h"
#include "render/core/RenderFrame.h"
#include "render/core/RenderPassWatcher.h"
#include "render/core/SampleSlot.h"

class Camera;
class OSIImage;
struct EdgeInterpolants;
struct SurfaceSample;
struct TriangleSpan;

// The camera the index names among the flat list's cameras (from 0, in list order); null when
// the scene has fewer.
Camera* RenderCamera(int32_t index);

// The most bytes the sample buffer may take; the band shrinks until it fits.
constexpr uint64_t kBandBudgetBytes = uint64_t(1000) << 20;

// The band line counts tried for an image of `height` rows: the height, then two thirds of the
// last count (rounded down) until one line. Sizes above the budget are passed over without a
// request; `allocate` is asked for the others in turn until it gives a block. The line count
// taken, or 0 when none fits or every request failed.
int32_t SearchBandLines(int32_t height, uint64_t lineBytes, uint64_t budget,
                        const std::function<void*(uint64_t bytes)>& allocate, void** block);

// Frees a sample buffer taken with OSIMemAlloc.
struct SampleBufferFree {
    void operator()(SampleSlot* p) const;
};

class LumicastRenderer {
public:
    // A renderer for the Project's output size and render settings, filtering into `image`
    // (which must be at least that size); null when the scene cannot be prepared, the camera
    // index names no camera or memory runs out.
    static LumicastRenderer* Create(OSIImage* image);
    explicit LumicastRenderer(OSIImage* image); // throws when it cannot be made
    ~LumicastRenderer();
    LumicastRenderer(const LumicastRenderer&) = delete;
    LumicastRenderer& operator=(const LumicastRenderer&) = delete;

    // ---- Frame set-up ----
    void SetupProjection();
    void PrepareVertexColours();
    // Projects and clips the scene under the global mutex; 0 or 257.
    [[nodiscard]] OSIErr TransformScene();
    // The sample buffer, its band shrunk until it fits the budget and the allocator; 0 or 257.
    [[nodiscard]] OSIErr AllocateBandBuffer();
    void ComputeSceneBounds();

    // ---- Bands ----
    bool NextBand();
    void AdvanceBand() { bandTop = bandBottom; }
    void DownsampleBand();
    void SmoothImage();
    // The slot of sample (column, band row).
    SampleSlot* SlotAt(int32_t column, int32_t bandRow) const {
        return samples.get() + int64_t(bandRow) * sampleRowLength + column;
    }

    // ---- Face walk ----
    void ResetFaceWalk();
    bool AdvanceFaceWalk();
    RenderFace* WalkFace() { return walkFace < 0 ? nullptr : &frame.faces[size_t(walkFace)]; }

    // ---- Visibility and merge (Visibility.cpp, MergeBlocks.cpp) ----
    bool VisibilityStep();
    void RasterizeVisibility(const ScreenPoint& a, const ScreenPoint& b, const ScreenPoint& c);
    // The walk face met at one sample of the band (column, whole-image sample row).
    void VisibilitySample(RenderFace& walk, int32_t column, int32_t row);
    void OrderFaces(RenderFace& walk, RenderFace& occupant);
    void MergeBlocks();
    // The pixel whose corner sample is at (pixelX x S, bandPixelRow x S) of the band.
    void MergeBlock(int32_t pixelX, int32_t bandPixelRow);

    // ---- Shading passes (Rasterise.cpp) ----
    bool AdaptiveStep();
    bool ShadingStep();
    void ShadeTriangleCoarse(const CornerSetup& a, const CornerSetup& b, const CornerSetup& c);
    void ShadeTriangle(const CornerSetup& a, const CornerSetup& b, const CornerSetup& c);
    void ShadeSpanCoarse(RenderFace& face, const TriangleSpan& span, const EdgeInterpolants& left,
                         const EdgeInterpolants& right, SurfaceSample& sample);
    void ShadeSpan(RenderFace& face, const TriangleSpan& span, const EdgeInterpolants& left,
                   const EdgeInterpolants& right, int32_t phase, SurfaceSample& sample);

    // ---- Glow pre-pass and alpha post-pass (Glow.cpp) ----
    void GlowBegin();
    bool GlowVertexStep();
    void GlowFirstSource();
    bool GlowTransferStep();
    void GlowFinish();
    void GlowClear();
    void FinishAlpha();

    // ---- Height maps (HeightMap.cpp) ----
    float PlanarDepth(int32_t x, int32_t y);
    float CylindricalDepth(int32_t x, int32_t y);
    float SphericalDepth(int32_t x, int32_t y);
    void NormaliseDepthImage();

    // ---- Whole frames (RenderPasses.cpp) ----
    // Every pass of one still frame in the render thread's order, without a window: the glow
    // pre-pass (or its clearing), the vertex colours, projection and clip, the band buffer, and
    // per band visibility, the adaptive pass and block merge when adaptive sampling is on, the
    // shading and background passes and the box filter; then smoothing and the alpha post-pass.
    // The watcher, when given, hears of every pass, its progress and every finished band.
    // 0, or 257 when a step fails.
    [[nodiscard]] OSIErr RenderStill(RenderPassWatcher* watcher = nullptr);
    // The height map of the output kind (4 planar, 5 cylindrical, other spherical) into the
    // image: the scene box, one distance per pixel (the watcher told after each row), then the
    // normalisation.
    void RenderHeightMap(int32_t kind, RenderPassWatcher* watcher = nullptr);

    // ---- Background (BackgroundRows.cpp) ----
    void ResetBackgroundRow() { backgroundRow = 0; }
    bool BackgroundRowCoarse();
    bool BackgroundRow();
    void SampleRay(float x, float y, float origin[3], float direction[3]) const;

    int32_t progress = 0;
    int32_t faceCount = 0;
    int32_t vertexCount = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t bandTop = 0;
    int32_t bandBottom = 0;
    OSIImage* image = nullptr; // not owned
    int32_t sampleRowLength = 0;
    int32_t bandCapacity = 0;
    int32_t bandSampleTop = 0;
    int32_t bandSampleRows = 0;
    std::unique_ptr<SampleSlot[], SampleBufferFree> samples;
    int32_t adaptive = 0;
    int32_t samplesPerSide = 1;
    int32_t sampleShift = 0; // n, with samplesPerSide = 2^n
    int32_t sampleMask = 0;
    int32_t shadedPerSide = 1;
    int32_t shadeRunMask = 0;
    int32_t smoothing = 0;
    Camera* camera = nullptr;
    float nearDistance = 1.0f;
    float farDistance = 1.0f;
    OSIMatrix projection;
    OSIBox3 sceneBounds{};
    int32_t walkObject = -1; // index in the frame's object table
    int32_t walkFace = -1;   // index in the frame's face table
    int32_t backgroundRow = 0;
    uint64_t bandBudget = kBandBudgetBytes;
    RenderFrame frame;
    RenderContext context;
    RenderContextHold contextHold{&context}; // throws when another render holds the place
    // Glow cursors: object index in the frame and vertex within it (-1 none).
    int32_t glowObject = -1;
    MeshVertex* glowVertex = nullptr;
    int32_t sourceObject = -1;
    MeshVertex* sourceVertex = nullptr;

private:
    // A pass over the faces (visibility, adaptive, shading) or over the band's sample rows
    // (the two background passes), told to the watcher.
    void FacePass(RenderPassWatcher& watcher, RenderPassWatcher::Pass pass,
                  bool (LumicastRenderer::*step)());
    void RowPass(RenderPassWatcher& watcher, RenderPassWatcher::Pass pass,
                 bool (LumicastRenderer::*step)());
    void WalkShadedTriangle(const CornerSetup& a, const CornerSetup& b, const CornerSetup& c,
                            bool coarse);
    SampleSlot ShadeOneSample(RenderFace& face, float u, float v, SurfaceSample& sample);
    [[nodiscard]] OSIErr PrepareObjects();
    void EndObjects();
    bool FirstFaceFrom(int32_t object);
    float time_ = 0.0f;
};
