// The scanline rasterisers of the two shading passes. A triangle is walked with the visibility
// pass's own row walk (WalkTriangleRows), so exactly the samples visibility gave a face are met;
// wherever a slot still holds the walked face, the perspective-correct barycentric position is
// shaded and the packed colour stored. The coarse variant shades the first sample of every
// pixel; the full variant shades the first sample of each shading run the face owns and gives
// its colour to the face's other samples of that run. The interpolants are evaluated at each row
// and column from the corners, never stepped from a far-off start, so a corner far outside the
// image costs nothing and converts nothing out of range.
#include "render/shading/Rasterise.h"

#include <cmath>

#include "render/core/LumicastRenderer.h"
#include "render/core/SurfaceSample.h"
#include "render/shading/SurfaceShading.h"
#include "render/visibility/Visibility.h"
#include "scene/camera/Camera.h"

// Interpolates linearly in y. From (x 10, y 2) to (x 18, y 6) at row 3, dy is 4, along is 1, xStep
// is 2 and x is 12. The texture coordinates are carried divided by W because those quotients,
// unlike u and v, change linearly across the image.
void SetupEdgeInterpolants(EdgeInterpolants& edge, float firstRow, const CornerSetup& upper,
                           const CornerSetup& lower) {
    const float dy = lower.y - upper.y;
    if (!(dy > 0.0f)) return;
    const float along = firstRow - upper.y;
    edge.xStep = (lower.x - upper.x) / dy;
    edge.x = along * edge.xStep + upper.x;
    edge.invWStep = (lower.invW - upper.invW) / dy;
    edge.invW = along * edge.invWStep + upper.invW;
    edge.uOverWStep = (lower.uOverW - upper.uOverW) / dy;
    edge.uOverW = along * edge.uOverWStep + upper.uOverW;
    edge.vOverWStep = (lower.vOverW - upper.vOverW) / dy;
    edge.vOverW = along * edge.vOverWStep + upper.vOverW;
}

// Needs the steps that SetupEdgeInterpolants wrote; each call adds its own rounding to the values.
void StepEdgeInterpolants(EdgeInterpolants& edge) {
    edge.x += edge.xStep;
    edge.invW += edge.invWStep;
    edge.uOverW += edge.uOverWStep;
    edge.vOverW += edge.vOverWStep;
}

// mask must be a power of two minus one. With mask 3, rows 0 to 3 give the phases 0, 2, 1, 3, and
// then the pattern repeats: each phase comes up once in every mask + 1 rows.
int32_t ShadingRunPhase(int32_t r, int32_t mask) {
    const int32_t half = mask >> 1;
    const int32_t k = r & mask;
    const bool odd = (k & 1) != 0;
    if (k > half) return odd ? k : mask - k;
    return odd ? mask - k : k;
}

HalfSampleSteps TriangleHalfSampleSteps(const CornerSetup& a, const CornerSetup& b,
                                        const CornerSetup& c) {
    auto step = [&](const CornerSetup& p) {
        const float s = 0.5f / std::hypot(p.x - a.x, p.y - a.y);
        // Written as a negated comparison so that infinity and NaN end up here as well. An edge of
        // 100 samples gives 0.005, one of 2 samples would give 0.25 and is held at 0.1, and one of
        // 10000 is raised to 0.0001.
        if (!(s <= 0.1f)) return 0.1f; // a zero-length edge (or no length at all) too
        return s < 0.0001f ? 0.0001f : s;
    };
    return {step(b), step(c)};
}

// rightX must lie above leftX, since the slopes divide by their difference; both span shaders
// check this before building the values.
SpanValues::SpanValues(double leftX, double rightX, const EdgeInterpolants& l,
                       const EdgeInterpolants& r) {
    const double dx = rightX - leftX;
    const double lv[3] = {l.invW, l.uOverW, l.vOverW}, rv[3] = {r.invW, r.uOverW, r.vOverW};
    this->leftX = leftX;
    for (int k = 0; k < 3; ++k) {
        left[k] = lv[k];
        slope[k] = (rv[k] - lv[k]) / dx;
    }
}

// Dividing at each column gives the perspective its due. If 1/W falls from 1 to 0.5 while u/W
// rises from 0 to 0.5 over ten columns, column 5 has 0.25 / 0.75, so u is a third and not a half.
void SpanValues::At(int32_t column, float* u, float* v) const {
    const double along = double(column) - leftX;
    const double invW = left[0] + slope[0] * along;
    *u = float((left[1] + slope[1] * along) / invW);
    *v = float((left[2] + slope[2] * along) / invW);
}

// Handles one face per call and returns whether the walk goes on, so the caller repeats it until
// false. At the end the walk is reset for whatever pass comes next.
bool LumicastRenderer::AdaptiveStep() {
    RenderFace* face = WalkFace();
    if (!face) {
        ResetFaceWalk();
        return false;
    }
    if (face->sampleCount != 0) {
        CornerSetup* c = context.adaptiveCorners;
        const int32_t k = SetupClippedFaceCorners(*face, c);
        // Splits the clipped polygon into a fan around corner 0, so k counts triangles and corners
        // up to c[k + 1] are read. With k = 2 these are (0,1,2) and (0,2,3); k = 0 shades nothing.
        for (int32_t i = 1; i <= k; ++i)
            ShadeTriangleCoarse(c[0], c[i], c[i + 1]);
    }
    return AdvanceFaceWalk();
}

bool LumicastRenderer::ShadingStep() {
    RenderFace* face = WalkFace();
    if (!face) {
        ResetFaceWalk();
        return false;
    }
    // Samples already coloured by the coarse pass have been taken off this count, so a face with
    // none left needs no corner setup.
    if (face->sampleCount != 0) {
        CornerSetup* c = context.shadingCorners;
        const int32_t k = SetupClippedFaceCorners(*face, c);
        for (int32_t i = 1; i <= k; ++i)
            ShadeTriangle(c[0], c[i], c[i + 1]);
    }
    return AdvanceFaceWalk();
}

void LumicastRenderer::WalkShadedTriangle(const CornerSetup& a, const CornerSetup& b,
                                          const CornerSetup& c, bool coarse) {
    // Stored in the context before any row is walked, because ShadeSurfaceSample is handed that
    // context.
    context.halfSampleSteps = TriangleHalfSampleSteps(a, b, c);
    const CornerSetup* corner[3] = {&a, &b, &c};
    const float x[3] = {a.x, b.x, c.x}, y[3] = {a.y, b.y, c.y};
    RenderFace& face = *WalkFace();
    SurfaceSample sample;
    sample.face = nullptr; // set up on the first shaded sample
    WalkTriangleRows(
        x, y, bandSampleTop, bandSampleTop + bandSampleRows, sampleRowLength,
        [&](const TriangleSpan& s) {
            const int32_t r = s.row - bandSampleTop;
            // The coarse pass keeps only rows whose number within the band is a multiple of the
            // pixel's sample height.
            if (coarse && (r & sampleMask) != 0) return;
            // Starts at zero because SetupEdgeInterpolants leaves the record untouched for an edge
            // without rows.
            EdgeInterpolants left{}, right{};
            SetupEdgeInterpolants(left, float(s.row), *corner[s.leftUpper], *corner[s.leftLower]);
            SetupEdgeInterpolants(right, float(s.row), *corner[s.rightUpper],
                                  *corner[s.rightLower]);
            if (coarse)
                ShadeSpanCoarse(face, s, left, right, sample);
            else
                ShadeSpan(face, s, left, right, ShadingRunPhase(r, shadeRunMask), sample);
        });
}

void LumicastRenderer::ShadeTriangleCoarse(const CornerSetup& a, const CornerSetup& b,
                                           const CornerSetup& c) {
    WalkShadedTriangle(a, b, c, true);
}

void LumicastRenderer::ShadeTriangle(const CornerSetup& a, const CornerSetup& b,
                                     const CornerSetup& c) {
    WalkShadedTriangle(a, b, c, false);
}

SampleSlot LumicastRenderer::ShadeOneSample(RenderFace& face, float u, float v,
                                            SurfaceSample& sample) {
    // A null face marks a sample not yet set up. This happens once per triangle; later samples
    // replace only u and v and keep the rest of the record.
    if (!sample.face) {
        sample = SurfaceSample{};
        sample.face = face.face;
        sample.alongDirection = camera && !camera->perspective ? 1 : 0;
    }
    sample.u = u;
    sample.v = v;
    ShadeSurfaceSample(context, sample);
    return PackColour(sample.colour, kSlotSurface);
}

void LumicastRenderer::ShadeSpanCoarse(RenderFace& face, const TriangleSpan& s,
                                       const EdgeInterpolants& left, const EdgeInterpolants& right,
                                       SurfaceSample& sample) {
    // Turns away empty spans, and NaN widths too, before SpanValues divides by the width.
    if (!(s.rightX - s.leftX > 0.0)) return;
    const SpanValues values(s.leftX, s.rightX, left, right);
    // The face's index comes from its address, so face must be an element of frame.faces.
    const SampleSlot mine = FaceSlot(int32_t(&face - frame.faces.data()));
    SampleSlot* row = SlotAt(0, s.row - bandSampleTop);
    int32_t c0 = s.c0;
    // Rounds up to the first column of a pixel: with 4 samples per side and mask 3, column 5
    // becomes 5 + (4 - 1) = 8.
    if (c0 & sampleMask) c0 += samplesPerSide - (c0 & sampleMask);
    for (int32_t col = c0; col < s.c1; col += samplesPerSide) {
        if (row[col] != mine) continue;
        float u, v;
        values.At(col, &u, &v);
        // The colour replaces the face's mark in the slot, so the sample no longer matches the
        // face and is not shaded again; the count is lowered to agree.
        row[col] = ShadeOneSample(face, u, v, sample);
        --face.sampleCount;
    }
}

void LumicastRenderer::ShadeSpan(RenderFace& face, const TriangleSpan& s,
                                 const EdgeInterpolants& left, const EdgeInterpolants& right,
                                 int32_t phase, SurfaceSample& sample) {
    if (!(s.rightX - s.leftX > 0.0)) return;
    const SpanValues values(s.leftX, s.rightX, left, right);
    const SampleSlot mine = FaceSlot(int32_t(&face - frame.faces.data()));
    SampleSlot* row = SlotAt(0, s.row - bandSampleTop);
    // Zero stands for no colour yet in this run, which relies on a packed surface colour never
    // being 0.
    SampleSlot cached = 0;
    // A run ends where k reaches a multiple of the run length. With mask 3, phase 2 and c0 = 0,
    // new runs begin at columns 2, 6 and 10.
    int32_t k = s.c0 + phase;
    for (int32_t col = s.c0; col < s.c1; ++col) {
        if (row[col] == mine) {
            if (!cached) {
                float u, v;
                values.At(col, &u, &v);
                cached = ShadeOneSample(face, u, v, sample);
            }
            row[col] = cached;
            --face.sampleCount;
        }
        // Counted for foreign samples as well, so run borders depend on the column and row alone
        // and not on which samples the face owns.
        ++k;
        if ((k & shadeRunMask) == 0) cached = 0;
    }
}
