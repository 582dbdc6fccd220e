// Channel 0 rendered into 64 x 64 pixels for every element type, side by side in one golden
// sheet. The golden is checked against this file's own evaluation of every element: the
// formulas of each element type, the two noise functions with their tables and the pixel
// packing are written out again here, reading only the elements' settings, so the golden is
// not only what the code under test once produced.
#include <algorithm>
#include <cmath>
#include <vector>

#include "materials/elements/ArithmeticElements.h"
#include "materials/elements/BandElements.h"
#include "materials/elements/ConstantElements.h"
#include "materials/elements/PIPElement.h"
#include "materials/elements/ParquetElement.h"
#include "materials/elements/PatternElements.h"
#include "materials/elements/TileElements.h"
#include "materials/elements/TimeElement.h"
#include "materials/shader/Shader.h"
#include "platform/image/OSIImage.h"
#include "scene/document/Project.h"
#include "tests/fixtures/GoldenImage.h"
#include "tests/materials/TexturePictures.h"

namespace mattest {
namespace {

// Each element type is built by the fixture's Make, handed to the material's colour channel,
// rendered into its own cell of one sheet, and evaluated again pixel by pixel through
// ReferencePixel. That function calls Reference::Eval at each sample; Eval picks a formula by type
// id and calls itself for the sub-elements, taking its noise from the Noise tables. Reference
// keeps a reference to the project, so the times set in SetUp are what the time element reads. The
// expected pixels of an element must be computed while it still sits in the channel, because
// setting the next one deletes it. The sheet is then compared with the golden, and the golden with
// the expected pixels.
constexpr int kTile = 64;
constexpr int kColumns = 6;
// 6 x 4 cells hold the 24 types 0 to 23, so a further type needs a further row here as well as a
// higher loop limit in the test.
constexpr int kRows = 4;

// ---- The noise, from its definition: the generator's tables, bit noise and value noise ----

class Noise {
public:
    // Bits reads a 128 x 128 table of bits (16384), each taken from every second random number,
    // which is why 32768 numbers are drawn. Value reads the first 16384 numbers directly.
    Noise() : random_(32768), bits_(16384) {
        uint32_t state = 792489;
        const float c = float(1.0 / 32767.0);
        for (float& r : random_) {
            // The unsigned state wraps modulo 2^32, and that wrap is part of the sequence. Bits 16
            // to 30 of the state give 0 to 32767, scaled to 0 to 1 with both ends possible.
            state = state * 1103515245u + 12345u;
            r = float((state >> 16) & 0x7FFF) * c;
        }
        for (size_t m = 0; m < bits_.size(); ++m)
            bits_[m] = random_[2 * m] >= 0.5f;
    }

    // Integer noise: each octave doubles the frequency and halves the weight. An octave's term
    // stays below 2^31 before the shift by k, so the sum over the octaves stays below 2^31 and the
    // result lies in 0 up to but not including 1.
    float Bits(float x, float y, int octaves) const {
        uint32_t ix = Fixed(x), iy = Fixed(y);
        int64_t sum = 0;
        for (int k = 1; k <= octaves; ++k) {
            // The doubling comes before the first lookup, so octave 1 already runs at twice the
            // coordinate: x = 0.75 becomes 1.5, which is cell 1 with fx16 = 0x8000. Bits pushed
            // out at the top are whole turns of the 128-cell table.
            ix <<= 1;
            iy <<= 1;
            const uint32_t cx = (ix >> 24) & 127, cy = (iy >> 24) & 127;
            // The vertical fraction loses one bit, so that the weights fy15 and 0x7FFF - fy15 work
            // on a 15-bit scale against the 16-bit row values.
            const int64_t fx16 = (ix >> 8) & 0xFFFF, fy15 = ((iy >> 8) & 0xFFFF) >> 1;
            // Linear interpolation between two table bits without a multiplication: two set bits
            // give full scale, a set left bit falls with fx16, a set right bit rises with it, and
            // two clear bits give 0.
            auto rowValue = [&](uint32_t r) -> int64_t {
                const bool b0 = bits_[r * 128 + cx], b1 = bits_[r * 128 + ((cx + 1) & 127)];
                if (b0 && b1) return 0xFFFF;
                if (b0) return 0xFFFF - fx16;
                if (b1) return fx16;
                return 0;
            };
            const int64_t a = rowValue(cy), c = rowValue((cy + 1) & 127);
            sum += (fy15 * c + (0x7FFF - fy15) * a) >> k;
        }
        return float(double(sum) / 2147483648.0);
    }

    // Float noise from the random numbers themselves, bilinear in each cell, with octave weights
    // 1/2, 1/4 and so on. With 6 octaves the sum reaches at most 63/64.
    float Value(float x, float y, int octaves) const {
        float sum = 0.0f, weight = 0.5f;
        for (int k = 0; k < octaves; ++k) {
            x *= 2.0f;
            y *= 2.0f;
            const float fi = std::floor(x), fj = std::floor(y);
            const float fx = x - fi, fy = y - fj;
            const int64_t i = int64_t(fi), j = int64_t(fj);
            auto T = [&](int64_t p, int64_t q) {
                // Masking with 127 wraps negative cells too: -1 becomes 127. Here x selects the
                // group of 128 entries, whereas Bits selects it with y, so the two must not share
                // a lookup.
                return random_[size_t((p & 127) * 128 + (q & 127))];
            };
            const float A = T(i, j) + (T(i + 1, j) - T(i, j)) * fx;
            const float B = T(i, j + 1) + (T(i + 1, j + 1) - T(i, j + 1)) * fx;
            sum = sum + (A + (B - A) * fy) * weight;
            weight *= 0.5f;
        }
        return sum;
    }

private:
    // The coordinate taken modulo 128, in fixed point with 24 fraction bits.
    static uint32_t Fixed(float v) {
        const float t = v / 128.0f;
        // Taking the floor brings negative coordinates into range: -0.5 becomes 127.5. If rounding
        // yields exactly 128, the value 2^31 still fits the unsigned result, and the first
        // doubling in Bits turns it into cell 0.
        const float f = (t - std::floor(t)) * 128.0f;
        return uint32_t(int64_t(double(f) * 16777216.0));
    }

    std::vector<float> random_;
    std::vector<bool> bits_;
};

// ---- The elements ----

struct Value {
    // The colour is already multiplied by the element's amount. w is the share that lets the
    // background through: ReferencePixel takes 1 - w as the coverage, so w = 0 is opaque.
    float r = 0, g = 0, b = 0, w = 0;
};

float Frac(float x) {
    // The floor makes negative input continue the same period: -0.25 gives 0.75, where a
    // truncation would mirror the pattern at zero.
    return x - std::floor(x);
}

class Reference {
public:
    explicit Reference(const Project& p) : project_(p) {}

    // Sub-elements are evaluated through the same function, so amounts multiply down the tree.
    // They get the (u, v) of their parent, except below Moved and Pip, which change the
    // coordinates. The static casts rely on the type id matching the class.
    Value Eval(const ShaderElement& e, float u, float v) const {
        const float a = e.amount;
        switch (e.GetTypeId()) {
        case 0:
            // Colour zero and only w set: with the amount 0.5 that Make gives it, the coverage is
            // 0.5 and the alpha byte 127.
            return {0, 0, 0, a};
        case 1: {
            const OSIFloatColor& k = static_cast<const SEColor&>(e).colour;
            return {a * k.r, a * k.g, a * k.b, 0};
        }
        case 2:
            return Texture(static_cast<const SETexture&>(e), u, v);
        case 3:
            return Tiles(static_cast<const SE3Subs&>(e), u, v, false);
        case 9:
            return Tiles(static_cast<const SE3Subs&>(e), u, v, true);
        case 4:
        case 7:
        case 8:
        case 10:
        case 6:
        case 16:
            return Pattern(static_cast<const SE2SubsScl&>(e), u, v);
        case 5:
        case 17:
            return Bands(static_cast<const SE2SubsSclTrb&>(e), u, v);
        case 11:
        case 12:
            return Moved(static_cast<const SE1SubsVal&>(e), u, v);
        case 13:
            return Parquet(static_cast<const SEParquet&>(e), u, v);
        case 14:
            return Mixer(static_cast<const SEComposite&>(e), u, v);
        case 15:
            return Pip(static_cast<const SEPIP&>(e), u, v);
        case 18:
            return {a, a, a, 0};
        case 19:
            return {0, 0, 0, 0};
        case 20:
        case 21:
        case 22:
            return Arithmetic(static_cast<const SEComposite&>(e), u, v);
        case 23:
            return Time(static_cast<const SETime&>(e));
        default:
            // An unknown type marks the test as failed but does not stop it; the evaluation goes
            // on with opaque black.
            ADD_FAILURE() << "type " << e.GetTypeId();
            return {};
        }
    }

private:
    static Value Scaled(Value x, float a) { return {x.r * a, x.g * a, x.b * a, x.w * a}; }
    // t x P + (a - t) x Q.
    static Value Blend(const Value& P, const Value& Q, float t, float a) {
        // Callers pass t with the amount already in it, so the weights f * a and (1 - f) * a add
        // up to a.
        const float s = a - t;
        return {t * P.r + s * Q.r, t * P.g + s * Q.g, t * P.b + s * Q.b, t * P.w + s * Q.w};
    }

    Value Texture(const SETexture& e, float u, float v) const {
        auto tile = [](float x, float scale, bool mirror) {
            // One period of s holds two copies of the picture, the second mirrored or plain,
            // centred so that scale 1 maps x to itself: 0.3 gives s = 0.15 and then 0.3. At scale
            // 2, x = 0.9 gives s = 0.65, which is 0.7 mirrored and 0.3 plain.
            float s = scale * 0.5f * (x - 0.5f) + 0.25f;
            s = s - std::floor(s);
            if (s < 0.5f) return 2.0f * s;
            return mirror ? (1.0f - s) * 2.0f : (s - 0.5f) * 2.0f;
        };
        const float s = tile(u, e.scaleU, e.mode & 1), t = tile(v, e.scaleV, e.mode & 2);
        const OSIImage* picture = e.image ? e.image->Picture() : nullptr;
        // Without a picture the result is opaque black, whatever the amount.
        if (!picture) return {};
        const int W = picture->Width(), H = picture->Height();
        // Finds the left pixel of a pair and the weight of the right one in 256ths. The pair
        // starts at size - 2 at the latest, so reading i0 + 1 stays inside the row: x = 63.5 of 64
        // gives pixel 62 with weight 256, which is pixel 63 alone. The picture must be at least 2
        // pixels in each direction.
        auto axis = [](float x, int size, int* i0, int* wt) {
            const int i = int(x);
            if (i < 0)
                *i0 = 0, *wt = 0;
            else if (i > size - 2)
                *i0 = size - 2, *wt = 256;
            else
                *i0 = i, *wt = std::clamp(int((x - float(i)) * 256.0f), 0, 256);
        };
        int x0, wx, y0, wy;
        axis(float(W) * s, W, &x0, &wx);
        // Row 0 is the top of the picture while v grows upwards, hence 1 - t.
        axis((1.0f - t) * float(H), H, &y0, &wy);
        uint32_t p[4] = {picture->Row(y0)[x0], picture->Row(y0)[x0 + 1], picture->Row(y0 + 1)[x0],
                         picture->Row(y0 + 1)[x0 + 1]};
        // Bit 4 of the mode shows the pixel's top byte as grey: 0x80 becomes 0x808080. It happens
        // before the interpolation, so the grey is blended like a colour.
        if (e.mode & 4)
            for (uint32_t& q : p)
                q = (q >> 24) * 0x010101u;
        float out[3];
        for (int k = 0; k < 3; ++k) {
            auto ch = [k](uint32_t q) { return int((q >> (16 - 8 * k)) & 255); };
            // The weights add up to 256, so the shift by 8 brings the sum back to a byte. It
            // truncates at each of the two stages, so the order of rows and columns matters for an
            // exact match.
            const int upper = (ch(p[1]) * wx + ch(p[0]) * (256 - wx)) >> 8;
            const int lower = (ch(p[3]) * wx + ch(p[2]) * (256 - wx)) >> 8;
            int r = (lower * wy + upper * (256 - wy)) >> 8;
            // Inverting comes after the interpolation and before the amount, so a low amount still
            // darkens an inverted picture.
            if (e.mode & 8) r = 255 - r;
            out[k] = float(r) * (1.0f / 255.0f) * e.amount;
        }
        return {out[0], out[1], out[2], 0};
    }

    Value Tiles(const SE3Subs& e, float u, float v, bool bricks) const {
        // Bricks run at twice the scale, in courses half a unit high with bricks one unit long;
        // the checkerboard's tiles are half a unit in both directions. Scaling is about the middle
        // of the square.
        const float k2 = bricks ? 2.0f : 1.0f;
        float x = (u - 0.5f) * (k2 * e.scaleU) + 0.5f;
        const float y = (v - 0.5f) * (k2 * e.scaleV) + 0.5f;
        const int alternate = (e.tileFlags & 1) ? 1 : 0;
        float fy = 2.0f * Frac(y), fx;
        int tile;
        if (bricks) {
            tile = alternate;
            // The upper half of each unit shifts x by half a unit, and this must happen before the
            // fraction of x is taken. Upper courses of bricks use sub-element 0; lower ones use
            // sub-element 1 if the flag is set.
            if (fy > 1.0f) fy -= 1.0f, x += 0.5f, tile = 0;
            fx = Frac(x);
        } else {
            if (fy > 1.0f) fy -= 1.0f, x += 0.5f;
            fx = 2.0f * Frac(x);
            tile = alternate;
            // At scale 1 with the flag set, (0.25, 0.25) gives fx = 0.5 and sub-element 1, while
            // (0.75, 0.25) gives fx = 1.5, reduced to 0.5, and sub-element 0.
            if (fx > 1.0f) fx -= 1.0f, tile = 0;
        }
        // The tile's element gets the surface's (u, v), not a position within the tile, so a
        // pattern in it runs on from tile to tile.
        const Value T = Eval(*e.Sub(tile), u, v);
        const float wj = e.jointWidth, edge = wj + (1.0f - wj) * e.jointSoftness;
        // Folded to a distance from the nearest edge: 0 on the edge, 1 in the middle of the tile.
        float dx = 2.0f * fx;
        if (dx > 1.0f) dx = 2.0f - dx;
        if (bricks) {
            // A brick's fx covers a whole unit where fy covers half of one. Doubling gives both
            // distances the same slope, so upright and level joints come out equally wide.
            dx = 2.0f * dx;
            if (dx > 1.0f) dx = 1.0f;
        }
        float dy = 2.0f * fy;
        if (dy > 1.0f) dy = 2.0f - dy;
        auto weight = [&](float d) {
            // With softness 0 the edge equals wj, the middle case cannot occur and nothing is
            // divided by zero. With wj = 0.1 and softness 0.5 the edge is 0.55, so a distance of
            // 0.325 gives 0.5.
            return d < wj ? 0.0f : d < edge ? (d - wj) / (edge - wj) : 1.0f;
        };
        const float k = weight(dx) * weight(dy);
        const Value J = Eval(*e.Sub(2), u, v);
        const float a = e.amount;
        return {a * (k * T.r + (1 - k) * J.r), a * (k * T.g + (1 - k) * J.g),
                a * (k * T.b + (1 - k) * J.b), a * (k * T.w + (1 - k) * J.w)};
    }

    Value Pattern(const SE2SubsScl& e, float u, float v) const {
        const int type = e.GetTypeId();
        const float k = type == 7 ? 32.0f : type == 8 ? 5.0f : 1.0f;
        const float X = (u - 0.5f) * (k * e.scale) + 0.5f, Y = (v - 0.5f) * (k * e.scale) + 0.5f;
        const float a = e.amount;
        // These two types pick one sub-element outright and evaluate just that one; the others
        // below blend both.
        if (type == 10 || type == 6) { // choosing
            int chosen;
            if (type == 10) {
                chosen = noise_.Bits(X, Y, 9) < 0.5f ? 0 : 1;
            } else {
                const float fx = Frac(X), fy = Frac(Y);
                // A disc of radius 0.4 (0.16 is its square) in the middle of each unit cell shows
                // the first sub-element.
                chosen = (fx - 0.5f) * (fx - 0.5f) + (fy - 0.5f) * (fy - 0.5f) < 0.16f ? 0 : 1;
            }
            return Scaled(Eval(*e.Sub(chosen), u, v), a);
        }
        float f;
        if (type == 16) {
            f = std::clamp(Frac((v - 0.5f) * e.scale + 0.5f), 0.0f, 1.0f);
        } else {
            f = noise_.Bits(X, Y, 9);
            // Folds the noise about its middle: 0.25 and 0.75 both give 0.5, and 0.5 gives 0,
            // which draws creases where the noise crosses its mean.
            if (type == 8) f = std::min(std::fabs((f - 0.5f) * 2.0f), 1.0f);
        }
        const Value first = Eval(*e.Sub(0), u, v), second = Eval(*e.Sub(1), u, v);
        // Rough blends towards the first, the others towards the second.
        return type == 8 ? Blend(first, second, f * a, a) : Blend(second, first, f * a, a);
    }

    // A triangle wave of period 1, squared: 0 at whole numbers, 1 halfway, and 0.25 at a quarter,
    // so the bright bands are narrower than the dark gaps.
    static float BandProfile(float w) {
        const float f = Frac(w);
        const float g = f < 0.5f ? f * 2.0f : (1.0f - f) * 2.0f;
        return g * g;
    }

    Value Bands(const SE2SubsSclTrb& e, float u, float v) const {
        float t0;
        if (e.GetTypeId() == 5) {
            const float X = (u - 0.5f) * e.scale + 0.5f, Y = (v - 0.5f) * e.scale + 0.5f;
            // Type 5 makes six bands per unit of y, bent by noise at the scaled position. The
            // other type makes two rings per unit of distance from the middle and takes its noise
            // at the unscaled (u, v), so its scale does not alter the noise.
            t0 = BandProfile((Y + noise_.Bits(X, Y, 9) * e.turbulence) * 6.0f);
        } else {
            const float dx = (u - 0.5f) * e.scale, dy = (v - 0.5f) * e.scale;
            const float d = std::sqrt(dx * dx + dy * dy);
            t0 = BandProfile((d + noise_.Bits(u, v, 9) * e.turbulence) * 2.0f);
        }
        const Value A = Eval(*e.Sub(0), u, v), B = Eval(*e.Sub(1), u, v);
        return Blend(A, B, t0 * e.amount, e.amount);
    }

    Value Moved(const SE1SubsVal& e, float u, float v) const {
        float mu = u, mv = v;
        if (e.GetTypeId() == 11) {
            // The noise gives a direction, not a distance: each lookup moves by exactly 0.2 times
            // the value, at an angle of up to about 10 radians.
            const float theta = noise_.Value(u, v, 6) * 10.0f, d = e.value * 0.2f;
            mu = u + d * std::cos(theta);
            mv = v + d * std::sin(theta);
        } else {
            const float dx = u - 0.5f, dy = v - 0.5f, q = dx * dx + dy * dy;
            // Only the disc of radius 0.5 is turned. c falls from 1 in the middle to 0 at the rim,
            // and the smooth step m flattens both ends, so the turn meets the still surroundings
            // without a seam. Value 0.5 means no turn; 0.8 turns the middle by 0.6 of a full
            // circle.
            if (q < 0.25f) {
                const float c = 1.0f - 2.0f * std::sqrt(q);
                const float m = c * c * (3.0f - 2.0f * c);
                const float theta = m * (2.0f * e.value - 1.0f) * 6.28318f;
                mu = dx * std::cos(theta) - dy * std::sin(theta) + 0.5f;
                mv = dx * std::sin(theta) + dy * std::cos(theta) + 0.5f;
            }
        }
        return Scaled(Eval(*e.Sub(0), mu, mv), e.amount);
    }

    Value Parquet(const SEParquet& e, float u, float v) const {
        float x = (u - 0.5f) * e.scale + 0.5f;
        const float y = (v - 0.5f) * e.scale + 0.5f;
        const float Fy = std::floor(y);
        float fy = y - Fy, R = Fy;
        // The square is laid out in blocks half a unit wide. Upper rows shift x by half a unit,
        // which must come before the floor of x, so that the two plank directions alternate like a
        // checkerboard.
        if (fy > 0.5f) R = Fy + 0.5f, fy -= 0.5f, x += 0.5f;
        const float Fx = std::floor(x);
        float fx = x - Fx, C = Fx;
        // In every other block the two axes change places, which turns its planks by 90 degrees:
        // fx = 0.7 and fy = 0.1 become 0.1 and 0.2. Both end up within 0 to 0.5.
        if (fx > 0.5f) {
            C = Fx + 0.5f;
            const float oldFx = fx;
            fx = fy;
            fy = oldFx - 0.5f;
        }
        // q runs from 0 to 1 across one plank and b from 0 to 1 along the block; P numbers the
        // planks inside the block.
        const float p = 2.0f * fx * e.plankCount, b = 2.0f * fy;
        const float P = std::floor(p), q = p - P, K = C + P * 0.25f;
        // K and R are constant over a plank, so h is one pseudo-random number for all its points.
        // It places the centre of the rings and sets the lightening below.
        const float h = Frac(73.4654f * noise_.Bits(0.23f * K, 0.23f * R, 9));
        const float g1 = (noise_.Bits(3.0f * q, 3.0f * b, 9) - 0.5f) * e.grainNoise;
        const float g2 = std::sin(13.816f * q) * (e.grainWave * 0.1f);
        const float cx = std::cos(6.29f * h) + 0.5f, cy = std::sin(6.29f * h) + 0.5f + g2 + g1;
        const float r = 2.0f * std::sqrt((cx - q) * (cx - q) + (cy - b) * (cy - b));
        const float f = r - std::floor(r);
        // The ring profile rises over three quarters of the period and falls over the last one: f
        // = 0.375 and f = 0.875 both give 0.5, and the two parts meet at 1.
        const float t = f <= 0.75f ? f / 0.75f : (1.0f - f) * 4.0f;
        Value A = Eval(*e.Sub(0), u, v), B = Eval(*e.Sub(1), u, v);
        // Both sub-elements are lightened by up to 0.2 per plank, capped at 1, before the weights
        // are applied; w stays as it is.
        for (Value* c : {&A, &B})
            for (float* x : {&c->r, &c->g, &c->b})
                *x = std::min(*x + 0.2f * h, 1.0f);
        const float k1 = (1.0f - t) * e.amount, k2 = t * e.amount;
        return {k1 * A.r + k2 * B.r, k1 * A.g + k2 * B.g, k1 * A.b + k2 * B.b, k1 * A.w + k2 * B.w};
    }

    Value Mixer(const SEComposite& e, float u, float v) const {
        const Value A = Eval(*e.Sub(0), u, v), B = Eval(*e.Sub(1), u, v), M = Eval(*e.Sub(2), u, v);
        // The mean of the third sub-element's colours is the share of the second one; its w plays
        // no part. Black there shows the first sub-element, white the second.
        const float m = (M.r + M.g + M.b) * (1.0f / 3.0f), a = e.amount;
        const float k1 = a - m * a, k2 = m * a;
        return {k1 * A.r + k2 * B.r, k1 * A.g + k2 * B.g, k1 * A.b + k2 * B.b, k1 * A.w + k2 * B.w};
    }

    Value Pip(const SEPIP& e, float u, float v) const {
        // The sides may come in either order, and the lower bound belongs to the rectangle while
        // the upper does not. A rectangle of zero width or height therefore contains no point, and
        // the divisions below are not reached.
        const bool inside = u >= std::min(e.left, e.right) && u < std::max(e.left, e.right) &&
                            v >= std::min(e.top, e.bottom) && v < std::max(e.top, e.bottom);
        // The signed width keeps the order of the sides: with left 0.7 and right 0.2, u = 0.3 maps
        // to 0.8, so the inset is mirrored.
        const Value x = inside ? Eval(*e.Sub(1), (u - e.left) / (e.right - e.left),
                                      (v - e.top) / (e.bottom - e.top))
                               : Eval(*e.Sub(0), u, v);
        return Scaled(x, e.amount);
    }

    Value Arithmetic(const SEComposite& e, float u, float v) const {
        const Value A = Eval(*e.Sub(0), u, v), B = Eval(*e.Sub(1), u, v);
        const int type = e.GetTypeId();
        auto op = [&](float x, float y) {
            // The amount is applied before the clamp: 1 + 1 at amount 0.5 gives 1, not 0.5. A
            // negative difference ends as 0, and w goes through the same operation as the colours.
            const float z = type == 20 ? x + y : type == 21 ? x - y : x * y;
            return std::clamp(z * e.amount, 0.0f, 1.0f);
        };
        return {op(A.r, B.r), op(A.g, B.g), op(A.b, B.b), op(A.w, B.w)};
    }

    Value Time(const SETime& e) const {
        const float S = project_.startTime, E = project_.endTime, T = project_.currentTime;
        // The low byte is the shape and the four bits above it the mode: 0x103 is shape 3 in mode
        // 1. Mode 0 spreads the cycles over the document's range, mode 1 counts periods from its
        // start, and other modes use the time itself as the phase.
        const int mode = (e.shapeAndMode >> 8) & 15, shape = e.shapeAndMode & 255;
        const float x = mode == 0   ? (T - S) * e.cycles / (E - S)
                        : mode == 1 ? (T - S) / e.period
                                    : T;
        const float f = std::clamp(x - std::floor(x), 0.0f, 1.0f);
        // A value rounded just below zero gives 0 here instead of NaN, which would spread into the
        // pixel.
        auto root = [](float z) { return z < 0.0f ? 0.0f : std::sqrt(z); };
        float y;
        switch (shape) {
        case 1:
            y = 2.0f * f > 1.0f ? 2.0f - 2.0f * f : 2.0f * f;
            break;
        case 2:
            y = f < 0.5f ? 1.0f : 0.0f;
            break;
        case 3:
            y = 0.5f - 0.5f * std::cos(3.14159f * f);
            break;
        case 4:
            y = 0.5f - 0.5f * std::cos(6.28318f * f);
            break;
        case 5:
            y = root(f * (2.0f - f));
            break;
        case 6:
            y = root(1.0f - f * f);
            break;
        case 7: {
            const float g = f * 2.0f - 1.0f;
            y = root(1.0f - g * g);
            break;
        }
        default:
            y = f;
        }
        y = std::clamp(y, 0.0f, 1.0f);
        // Runs from low at y = 0 to high at y = 1; low may be the larger, which turns the curve
        // over.
        const float level = std::clamp(y * e.high + e.low * (1.0f - y), 0.0f, 1.0f);
        const float r = level * e.amount;
        return {r, r, r, 0};
    }

    const Project& project_;
    Noise noise_;
};

// The pixel as the material's texture export makes it: sixteen samples on a 4 x 4 grid, each
// colour divided by its coverage, averaged, packed as bytes.
uint32_t ReferencePixel(const Reference& ref, const ShaderElement& e, int x, int y) {
    double sum[4] = {0, 0, 0, 0};
    for (int s = 0; s < 16; ++s) {
        const float u = float(4 * x + s % 4) / float(4 * kTile);
        // Image rows go down while v goes up. The top sample of row 0 lies at 255/256 and the
        // lowest of row 63 at 0, so the samples cover 0 to 255/256, as they do in u.
        const float v = float(4 * (kTile - y) - 1 - s / 4) / float(4 * kTile);
        const Value c = ref.Eval(e, u, v);
        const double a = 1.0 - double(c.w);
        // A fully transparent sample adds nothing and avoids a division by zero, but the mean
        // below still divides by 16, so such samples darken the colour.
        if (a > 0) {
            sum[0] += c.r / a;
            sum[1] += c.g / a;
            sum[2] += c.b / a;
            sum[3] += a;
        }
    }
    // The clamp comes before the conversion to unsigned because a colour divided by a small
    // coverage can exceed 1. Truncating makes 0.5 the byte 127.
    auto byte = [](double x) { return uint32_t(std::clamp(std::trunc(x / 16 * 255), 0.0, 255.0)); };
    return byte(sum[3]) << 24 | byte(sum[0]) << 16 | byte(sum[1]) << 8 | byte(sum[2]);
}

int MaxChannelDiff(uint32_t a, uint32_t b) {
    int d = 0;
    for (int s = 0; s < 32; s += 8)
        d = std::max(d, std::abs(int((a >> s) & 255) - int((b >> s) & 255)));
    return d;
}

class RenderGoldenTest : public TextureTest {
protected:
    void SetUp() override {
        // The base fixture runs first, since the lines after it use the project and the document
        // folder.
        TextureTest::SetUp();
        project->startTime = 0.0f;
        project->endTime = 10.0f;
        project->currentTime = 2.5f;
        // The texture's picture: eight colour bands across, darkening downwards.
        WritePicture(Folder("doc") + "/bands.png", 16, 12, [](int x, int y) { return Band(x, y); });
    }
    static uint32_t Band(int x, int y) {
        // The low three bits of x switch red, green and blue, so the bands repeat after 8 pixels.
        // y must stay below 16, or the unsigned brightness wraps; the picture's 12 rows end at 79.
        const uint32_t r = (x & 1) ? 255 : 0, g = (x & 2) ? 255 : 0, b = (x & 4) ? 255 : 0;
        const uint32_t k = 255 - 16 * uint32_t(y);
        return 0xFF000000u | (r * k / 255) << 16 | (g * k / 255) << 8 | (b * k / 255);
    }

    // Element `type` as the sheet shows it: the defaults, except where they would give a flat
    // tile that hides the element's own formula.
    ShaderElement* Make(int32_t type) {
        if (type == 2) {
            // The caller gets a bare pointer to own for every type; the test passes it on to the
            // material.
            SETexture* t = TextureOf("bands.png").release();
            t->scaleU = 2.0f; // two copies across, the second mirrored; one copy up, plain
            t->mode = kTextureMirrorU;
            return t;
        }
        ShaderElement* e = ShaderElement::CreateByType(type);
        if (!e) return nullptr;
        // Null for elements without sub-elements, so only the cases of composite types below may
        // use it.
        auto* composite = dynamic_cast<SEComposite*>(e);
        switch (type) {
        case 0:
            e->amount = 0.5f;
            break;
        case 1:
            static_cast<SEColor*>(e)->colour = {0.25f, 0.5f, 1.0f};
            e->amount = 0.8f;
            break;
        case 3: {
            auto* c = static_cast<SE3Subs*>(e);
            c->jointWidth = 0.1f;
            c->jointSoftness = 0.5f;
            c->scaleU = 2.0f;
            break;
        }
        case 6:
            static_cast<SE2SubsScl*>(e)->scale = 3.0f;
            break;
        case 11:
            // A moved lookup shows only if the sub-element varies over (u, v), so a checkerboard
            // goes in here and in the twirl below.
            composite->SetSub(0, SECheckboard::Create());
            break;
        case 12:
            composite->SetSub(0, SECheckboard::Create());
            static_cast<SE1SubsVal*>(e)->value = 0.8f;
            break;
        case 14:
            composite->SetSub(2, SEGradient::Create());
            break;
        case 15: {
            auto* p = static_cast<SEPIP*>(e);
            p->left = 0.7f; // right of `right`: the inside shows mirrored in u
            p->right = 0.2f;
            p->top = 0.1f;
            p->bottom = 0.6f;
            composite->SetSub(1, SECheckboard::Create());
            break;
        }
        case 16:
            static_cast<SE2SubsScl*>(e)->scale = 2.0f;
            break;
        case 18:
            e->amount = 0.6f;
            break;
        case 20:
            composite->SetSub(0, SEGradient::Create());
            composite->SetSub(1, SEValue::CreateValue(0.3f));
            break;
        case 21:
            composite->SetSub(0, SEGradient::Create());
            composite->SetSub(1, SEColor::CreateRGB(0.2f, 0.4f, 0.6f));
            break;
        case 22:
            composite->SetSub(0, SEGradient::Create());
            composite->SetSub(1, SECheckboard::Create());
            break;
        case 23:
            static_cast<SETime*>(e)->shapeAndMode = 1;
            break; // triangle: 0.5 at 2.5 s
        default:
            break;
        }
        return e;
    }
};

TEST_F(RenderGoldenTest, EveryElementTypeMatchesItsGoldenAndAnIndependentEvaluation) {
    std::unique_ptr<Shader> material(Shader::Create());
    ASSERT_TRUE(material);
    const Reference reference(*project);
    rescomp::Picture sheet{kTile * kColumns, kTile * kRows, {}};
    sheet.pixels.assign(size_t(sheet.width) * size_t(sheet.height), 0);
    std::vector<uint32_t> expected(sheet.pixels.size(), 0);
    auto at = [&](int type, int x, int y) {
        // Type 8, for example, is in row 1 and column 2, so its pixel (x, y) is at (64 + y) * 384
        // + 128 + x.
        return size_t(type / kColumns * kTile + y) * size_t(sheet.width) +
               size_t(type % kColumns * kTile + x);
    };
    for (int32_t type = 0; type < 24; ++type) {
        ShaderElement* e = Make(type);
        ASSERT_TRUE(e) << type;
        ASSERT_TRUE(material->SetChannel(kChannelColour, e)); // deletes the previous one
        // The material writes straight into the sheet: the pointer is the cell's first pixel, and
        // the sheet's width is the step from one row to the next.
        material->RenderPixels(sheet.pixels.data() + at(type, 0, 0), sheet.width, kTile, kTile);
        for (int y = 0; y < kTile; ++y)
            for (int x = 0; x < kTile; ++x)
                expected[at(type, x, y)] = ReferencePixel(reference, *e, x, y);
        // Reference::Texture reads the same preview as the renderer, so a wrong preview would
        // agree on both sides; it is therefore checked against the source picture.
        if (type == 2) {
            // The texture samples its picture's 64 x 64 preview, the platform's box average
            // (checked with the platform): each preview channel lies between the smallest and
            // the largest of the picture's pixels around the same place.
            const OSIImage* preview = static_cast<SETexture*>(e)->image->Picture();
            ASSERT_EQ(preview->Width(), 64);
            ASSERT_EQ(preview->Height(), 64);
            int outside = 0;
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x)
                    for (int shift = 0; shift < 32; shift += 8) {
                        int lo = 255, hi = 0;
                        // Preview row 32 corresponds to picture row 6, so rows 5 to 7 are
                        // searched; the clamp below repeats the border pixels at the edges.
                        for (int sy = y * 12 / 64 - 1; sy <= y * 12 / 64 + 1; ++sy)
                            for (int sx = x * 16 / 64 - 1; sx <= x * 16 / 64 + 1; ++sx) {
                                const int c = int(
                                    Band(std::clamp(sx, 0, 15), std::clamp(sy, 0, 11)) >> shift &
                                    255);
                                lo = std::min(lo, c), hi = std::max(hi, c);
                            }
                        const int c = int(preview->Row(y)[x] >> shift & 255);
                        outside += c < lo || c > hi;
                    }
            EXPECT_EQ(outside, 0);
        }
    }
    const rescomp::Picture want = golden::Load(sheet, "materials/golden/element-types");
    // The sizes are asserted first because the loops below index both pictures with the same
    // offsets.
    ASSERT_EQ(want.width, sheet.width);
    ASSERT_EQ(want.pixels.size(), sheet.pixels.size());
    // The rendered sheet is the golden exactly; the golden is the independent evaluation to
    // within 1 per channel (the byte packing truncates sums added in another order).
    int differing = 0;
    // Counting gives one failure with a total instead of up to 98304 separate ones.
    for (size_t i = 0; i < sheet.pixels.size(); ++i)
        differing += sheet.pixels[i] != want.pixels[i];
    EXPECT_EQ(differing, 0);
    for (int type = 0; type < 24; ++type) {
        int worst = 0, off = 0;
        for (int y = 0; y < kTile; ++y)
            for (int x = 0; x < kTile; ++x) {
                // The golden, not the fresh rendering, is compared here, so a golden saved from a
                // wrong rendering fails even when the sheet matches it.
                const int d = MaxChannelDiff(want.pixels[at(type, x, y)], expected[at(type, x, y)]);
                worst = std::max(worst, d);
                off += d > 1;
            }
        EXPECT_LE(worst, 1) << "type " << type << ": " << off << " pixels differ by more than 1";
    }
}

} // namespace
} // namespace mattest
