// The parquet pattern and its evaluation.
#include "materials/elements/ParquetElement.h"

#include <cmath>

#include "platform/draw/OSINoise.h"

namespace {
// The light wood between the rings and the ring colour.
constexpr OSIFloatColor kWoodAndRings[] = {{0.565f, 0.286f, 0.122f}, {0.271f, 0.145f, 0.055f}};

// Using floor keeps the result non-negative for negative input too: -0.25 gives 0.75, so the
// pattern repeats evenly across zero.
float Frac(float x) {
    return x - std::floor(x);
}
} // namespace

SEParquet::SEParquet() : SEComposite(2, kWoodAndRings) {}

SEParquet* SEParquet::Create() {
    return OSICreate<SEParquet>();
}

// `i` must lie in 0 to 3, matching ScalarCount; it is not checked here. The order gives each
// scalar its index, so it must stay as it is.
void* SEParquet::Scalar(int32_t i) {
    void* fields[] = {&scale, &plankCount, &grainNoise, &grainWave};
    return fields[i];
}

float SEParquet::Pattern(float u, float v, float* shade) const {
    // Scaling is about the centre of the texture square, so (0.5, 0.5) stays put as `scale`
    // changes.
    float x = (u - 0.5f) * scale + 0.5f;
    const float y = (v - 0.5f) * scale + 0.5f;
    // Rows of blocks; every second half-row is shifted by one block.
    const float Fy = std::floor(y);
    float fy = y - Fy;
    float row = Fy;
    // Folds fy into 0 to 0.5 and keeps the half-row in `row`: y = 2.7 becomes row 2.5 with fy =
    // 0.2.
    if (fy > 0.5f) {
        row = Fy + 0.5f;
        fy -= 0.5f;
        x += 0.5f;
    }
    // Columns of blocks; every second block is turned a quarter turn.
    const float Fx = std::floor(x);
    float fx = x - Fx;
    float column = Fx;
    if (fx > 0.5f) {
        column = Fx + 0.5f;
        // fy is overwritten next, so its old value is saved for the swap: fx = 0.8, fy = 0.2
        // become fx = 0.2, fy = 0.3.
        const float across = fy;
        fy = fx - 0.5f;
        fx = across;
    }
    // Blocks are half a unit wide, so doubling gives coordinates from 0 to 1 across the block.
    const float a = 2.0f * fx, b = 2.0f * fy;
    const float p = a * plankCount;
    const float plank = std::floor(p);
    const float q = p - plank;
    const float key = column + plank * 0.25f;
    // Depends only on the block and plank, not on the place within the plank, so one plank has one
    // h, from 0 up to 1. It sets both the ring centre and the shade.
    const float h = Frac(73.4654f * OSIBitNoise2(0.23f * key, 0.23f * row, 9));
    const float g1 = (OSIBitNoise2(3.0f * q, 3.0f * b, 9) - 0.5f) * grainNoise;
    const float g2 = std::sin(13.816f * q) * (grainWave * 0.1f);
    // 6.29 is about a full turn: the centre lies on a circle of radius 1 around (0.5, 0.5), at h =
    // 0 at (1.5, 0.5) before the grain terms shift cy.
    const float cx = std::cos(6.29f * h) + 0.5f;
    const float cy = std::sin(6.29f * h) + 0.5f + g2 + g1;
    const float d = std::sqrt((cx - q) * (cx - q) + (cy - b) * (cy - b));
    const float r = 2.0f * d;
    const float f = r - std::floor(r);
    *shade = h;
    // Each ring rises slowly from 0 to 1 over three quarters of its width, then falls back over
    // the last quarter: f = 0.375 and f = 0.875 both give 0.5.
    return f <= 0.75f ? f / 0.75f : (1.0f - f) * 4.0f;
}

namespace {
void ShadeColour(OSIFloatColor* c, float s) {
    for (float* x : {&c->r, &c->g, &c->b}) {
        *x += s;
        if (*x > 1.0f) *x = 1.0f; // no lower clamp
    }
}
} // namespace

void SEParquet::Evaluate(OSIFloatColor* c, float* w, float u, float v) const {
    float h = 0.0f;
    const float t = Pattern(u, v, &h);
    OSIFloatColor A, B;
    float aw = 0.0f, bw = 0.0f;
    Sub(0)->Evaluate(&A, &aw, u, v);
    Sub(1)->Evaluate(&B, &bw, u, v);
    // Lightens both colours by the same 0 to 0.2, so planks differ in brightness. It must follow
    // the evaluation, which fills A and B; the paint weights are not shaded.
    ShadeColour(&A, 0.2f * h);
    ShadeColour(&B, 0.2f * h);
    // The two weights add up to `amount`, so t only shifts the balance from the wood to the rings.
    const float k1 = (1.0f - t) * amount, k2 = t * amount;
    *c = {k1 * A.r + k2 * B.r, k1 * A.g + k2 * B.g, k1 * A.b + k2 * B.b};
    *w = k1 * aw + k2 * bw;
}

void SEParquet::EvaluateColour(OSIFloatColor* c, const OSIFloatColor& p, float u, float v) const {
    float h = 0.0f;
    const float t = Pattern(u, v, &h);
    OSIFloatColor A, B;
    Sub(0)->EvaluateColour(&A, p, u, v);
    Sub(1)->EvaluateColour(&B, p, u, v);
    ShadeColour(&A, 0.2f * h);
    ShadeColour(&B, 0.2f * h);
    const float k1 = (1.0f - t) * amount, k2 = t * amount;
    *c = {k1 * A.r + k2 * B.r, k1 * A.g + k2 * B.g, k1 * A.b + k2 * B.b};
}
