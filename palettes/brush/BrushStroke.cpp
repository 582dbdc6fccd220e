// The stroke engine: dab weights, dab spacing, symmetry and the settings kept for a replay.
#include "palettes/brush/BrushStroke.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/tools/ToolContext.h"
#include "geometry/mesh/ScanLine.h"
#include "palettes/brush/Brush.h"
#include "platform/draw/OSINoise.h"

namespace {

// Turns pointer movement into dabs and gives the weight of the brush at a point. BeginStroke sets
// the path's start; each PrepareStrokeStep adds the distance moved and works out how many dabs are
// due, and NextDab is then called until it returns false. A straight-line stroke gets its dabs
// from PrepareStrokeStepContinuous instead. StrengthAt uses the centre, axes, tilt and effective
// strength last stored, so these must be set before it is asked.
BrushStroke* gEngine = nullptr;
constexpr double kTurn = 6.28318;

// A dab count from path length over step: 0 for NaN or less, at most INT32_MAX.
int32_t SaturatingCount(float n) {
    // Written as a negated comparison so that NaN gives 0 as well; converting NaN or too large a
    // float to an integer is undefined.
    if (!(n > 0.0f)) return 0;
    if (n >= 2147483520.0f) return INT32_MAX; // the greatest float below 2^31
    return int32_t(n);
}

float Dot(const OSIVector3& a, const OSIVector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

OSIVector3 Lerp(const OSIVector3& a, const OSIVector3& b, float t) {
    return {a.x * (1.0f - t) + b.x * t, a.y * (1.0f - t) + b.y * t, a.z * (1.0f - t) + b.z * t};
}

} // namespace

BrushStroke::BrushStroke() = default;
BrushStroke::~BrushStroke() = default;

bool BrushStroke::ValidSymmetry(int32_t value) {
    return value >= 0 && value < kSymmetryCount;
}
bool BrushStroke::ValidDepthMode(int32_t value) {
    return value >= 0 && value < kDepthModes;
}
bool BrushStroke::ValidSpacing(float value) {
    return value >= 0.0f && value <= 1.0f; // false for NaN
}
// Zero is a valid size, so the code that divides by the size or by the dab step has to guard
// against it.
bool BrushStroke::ValidSize(float value) {
    return value >= 0.0f && value <= kMaxSize;
}

// Like the other checked setters, returns 1 and keeps the old value when the new one is out of
// range.
OSIErr BrushStroke::SetSymmetry(int32_t value) {
    if (!ValidSymmetry(value)) return 1;
    symmetry = value;
    return kOSINoErr;
}
OSIErr BrushStroke::SetDepthMode(int32_t value) {
    if (!ValidDepthMode(value)) return 1;
    depthMode = value;
    return kOSINoErr;
}
OSIErr BrushStroke::SetSpacing(float value) {
    if (!ValidSpacing(value)) return 1;
    spacing = value;
    return kOSINoErr;
}
OSIErr BrushStroke::SetSize(float value) {
    if (!ValidSize(value)) return 1;
    size = value;
    return kOSINoErr;
}

void BrushStroke::SetCenter(float x, float y, float z) {
    center = {x, y, z};
}
// Unit length makes the dot products in StrengthAt distances in the same unit as size.
void BrushStroke::SetAxisX(float x, float y, float z) {
    axisX = {x, y, z};
    Vector3Normalize(axisX);
}
void BrushStroke::SetAxisY(float x, float y, float z) {
    axisY = {x, y, z};
    Vector3Normalize(axisY);
}
void BrushStroke::SetAxisZ(float x, float y, float z) {
    axisZ = {x, y, z};
    Vector3Normalize(axisZ);
}

// Treats x and y as the position and z as the value to interpolate, which arrives in out;
// StrengthAt takes a true result to mean that p lies in the triangle.
bool BrushStroke::TriangleInterpolate(const OSIVector3& p, OSIVector3 v0, OSIVector3 v1,
                                      OSIVector3 v2, float& out) {
    float unused = 0.0f;
    return ScanLineInterpolate({v0.x, v0.y, v0.z}, {v1.x, v1.y, v1.z}, {v2.x, v2.y, v2.z}, p.x,
                               p.y, out, unused);
}

// Expresses the point in the brush's own axes, then multiplies the profile by the noise, the depth
// fade and the strength.
float BrushStroke::StrengthAt(const OSIVector3& p) {
    if (!brush) return 0.0f;
    const OSIVector3 d{p.x - center.x, p.y - center.y, p.z - center.z};
    float x = Dot(d, axisX), y = Dot(d, axisY);
    const float z = Dot(d, axisZ);
    if (tiltActive) {
        // Turns the point into the tilt direction. Shrinking v lengthens the footprint that way,
        // and the exponential narrows it towards positive v: a stretch of 0.005 at v = 100
        // multiplies u by about 1.65.
        float u = x * tiltCos - y * tiltSin;
        const float v = x * tiltSinFore + y * tiltCosFore;
        u = float(u * std::exp(double(tiltStretch) * v));
        x = u;
        y = v;
    }
    // Rejects points outside the square around the tip before the costlier work; NaN fails the
    // test too.
    if (!(x >= -size && x <= size && y >= -size && y <= size)) return 0.0f;
    float r;
    if (brush->segments >= Brush::kRound) {
        r = size > 0.0f ? float(std::sqrt(double(x) * x + double(y) * y) / size) : 0.0f;
    } else {
        // The tip is cut into triangles with 0 at the centre and 1 at both rim corners, so the
        // interpolated value is the fraction of the way to the edge. With size 10 and four
        // segments, the point 0, 5 gives 0.5. A point in no triangle starts from 1, the rim.
        r = 1.0f;
        const int32_t n = brush->segments;
        OSIVector3 a{0.0f, size, 1.0f};
        for (int32_t i = 1; i <= n; ++i) {
            const double angle = i * kTurn / n;
            const OSIVector3 b{float(-size * std::sin(angle)), float(size * std::cos(angle)), 1.0f};
            if (TriangleInterpolate({x, y, 0.0f}, {0.0f, 0.0f, 0.0f}, a, b, r)) break;
            a = b;
        }
    }
    float s = brush->ProfileValue(r);
    // A random number is drawn even for a brush without noise, so each point that passes the bound
    // moves the sequence on by one.
    s = s * (1.0f - OSINoiseNextRandom() * brush->noise);
    float f;
    if (depthMode == 1) {
        // In this mode points behind the centre plane get full weight and those in front fade out;
        // the other modes fade both ways. With size 20, z = -5 gives 1 here and 0.75 there.
        f = z > size ? 0.0f : (z < 0.0f ? 1.0f : 1.0f - z / size);
    } else if (z < -size || z > size) {
        f = 0.0f;
    } else {
        f = z < 0.0f ? 1.0f + z / size : 1.0f - z / size;
    }
    if (size <= 0.0f) f = 1.0f; // z is then 0 within the bound: keep 0 / 0 out
    s = s * f * effectiveStrength;
    // The lower limit is -1 because the sign of a negative strength is kept.
    return s < -1.0f ? -1.0f : (s > 1.0f ? 1.0f : s);
}

void BrushStroke::UpdateTilt(ToolContext* ctx) {
    if (replaying) {
        // A replay uses the tilt already stored in tiltH and tiltV and reads neither the mode nor
        // the tablet.
        tiltActive = !(tiltH == 0.0f && tiltV == 0.0f);
        if (!tiltActive) return;
    } else {
        switch (tiltMode) {
        case 0:
            tiltActive = false;
            return;
        case 1:
            tiltActive = true;
            tiltH = fixedTiltH;
            tiltV = fixedTiltV;
            break;
        case 2:
            tiltActive = true;
            // Without a context the tilt is zero; it still counts as active, but the factors below
            // then leave a point where it is.
            tiltH = ctx ? ctx->tablet.tiltX : 0.0f;
            tiltV = ctx ? ctx->tablet.tiltY : 0.0f;
            break;
        default:
            break;
        }
    }
    const float length = float(std::sqrt(double(tiltH) * tiltH + double(tiltV) * tiltV));
    tiltStretch = float(0.005 * length);
    // A tilt of length 1 gives about 0.447, which makes the footprint some 2.2 times as long.
    const float fore = float(std::cos(std::atan(2.0 * length)));
    // The angle is measured from positive tiltV. The clamp keeps rounding from pushing the
    // quotient outside what acos accepts.
    float angle = length > 0.0f ? float(std::acos(std::clamp(tiltV / length, -1.0f, 1.0f))) : 0.0f;
    // acos covers only half a turn, so a negative tiltH takes the other half: -1, 0 gives 4.71
    // instead of 1.57.
    if (tiltH < 0.0f) angle = float(kTurn - angle);
    tiltCos = float(std::cos(angle));
    tiltSin = float(std::sin(angle));
    tiltCosFore = tiltCos * fore;
    tiltSinFore = tiltSin * fore;
}

void BrushStroke::UpdatePressure(ToolContext& ctx) {
    // A replay keeps the effective strength already set, so pressure is not applied to it again.
    if (replaying) return;
    effectiveStrength = strength;
    if (ctx.hasTimes) effectiveStrength *= ctx.tablet.pressure;
}

void BrushStroke::BeginStroke(ToolContext& ctx) {
    // Starts with one full step in hand, so the first accepted step lays a dab even if the pointer
    // has not moved.
    pathRemainder = (1.0f - spacing) * 2.0f * size;
    dabFrom = dabTo = lastPathPoint = ctx.currentPlanePoint;
    dabCount = dabIndex = 0;
    if (ctx.hasTimes) {
        lineStroke = ctx.shiftDown ? 1 : 0;
        lastEventTime = ctx.currentTime;
    }
}

bool BrushStroke::PrepareStrokeStep(ToolContext& ctx) {
    dabCount = dabIndex = 0;
    if (ctx.hasTimes) {
        // An event that comes too soon changes neither the path nor the last point, so its
        // movement is counted with the next accepted one.
        if (ctx.currentTime - lastEventTime < kEventGate) return false;
        lastEventTime = ctx.currentTime;
    }
    // Nothing is laid while the line is being drawn; the zero count makes NextDab stop at once.
    if (lineStroke) return true;
    backPass = 0;
    symmetryCopy = 0;
    UpdateTilt(&ctx);
    UpdatePressure(ctx);
    dabTo = ctx.currentPlanePoint;
    // At the top of the range the step shrinks to nothing, so each accepted event lays one dab
    // whatever the distance.
    if (spacing > 0.995f) {
        dabCount = 1;
        return true;
    }
    const OSIVector3& p = ctx.currentPlanePoint;
    pathRemainder +=
        float(std::hypot(double(p.x - lastPathPoint.x), double(p.y - lastPathPoint.y)));
    lastPathPoint = p;
    const float step = (1.0f - spacing) * 2.0f * size;
    if (step > 0.0f) {
        // The part of the path that does not fill a step is carried over: size 20 and spacing 0.75
        // give a step of 10, so a path of 34 lays three dabs and keeps 4.
        dabCount = SaturatingCount(pathRemainder / step);
        pathRemainder -= float(dabCount) * step;
    }
    return true;
}

void BrushStroke::PrepareStrokeStepContinuous(ToolContext& ctx) {
    dabCount = dabIndex = 0;
    if (!lineStroke) return;
    backPass = 0;
    symmetryCopy = 0;
    UpdateTilt(&ctx);
    UpdatePressure(ctx);
    dabTo = ctx.currentPlanePoint;
    // Measures the straight line from the stroke's start, which NextDab leaves in dabFrom for a
    // line stroke. The sum is not reduced afterwards, so one call per stroke is expected.
    pathRemainder += float(std::hypot(double(dabTo.x - dabFrom.x), double(dabTo.y - dabFrom.y)));
    // One dab per event would make no line, so the densest setting is replaced by 0.9, a step of 4
    // for size 20.
    const float sp = spacing > 0.995f ? 0.9f : spacing;
    const float step = (1.0f - sp) * 2.0f * size;
    if (step > 0.0f) dabCount = SaturatingCount(pathRemainder / step);
}

// Estimates the next count for a size not yet set, without changing the stroke. The result keeps
// its fraction and is not capped.
double BrushStroke::DabsAhead(const OSIVector3& point, float newSize, bool release) const {
    // A line stroke lays its dabs at the release only, any other stroke never there.
    if (release ? !lineStroke : lineStroke) return 0.0;
    if (!release && spacing > 0.995f) return 1.0;
    const float sp = spacing > 0.995f ? 0.9f : spacing;
    const double step = double((1.0f - sp) * 2.0f * newSize);
    if (!(step > 0.0)) return 0.0;
    // Uses the same starting point as the step that will lay the dabs.
    const OSIVector3& from = release ? dabFrom : lastPathPoint;
    return (double(pathRemainder) + std::hypot(double(point.x - from.x), double(point.y - from.y))) /
           step;
}

bool BrushStroke::NextDab(OSIVector3& dab, OSIVector3& previous, bool& frontSide) {
    if (dabIndex >= dabCount) {
        if (!lineStroke) {
            dab = dabTo;
            // The next step continues from here, so the caller has to run the loop until it
            // returns false.
            dabFrom = dabTo;
        }
        return false;
    }
    // Dabs are spread evenly and the last one lands on dabTo: four dabs from 0 to 40 fall at 10,
    // 20, 30 and 40. Both points go through the same symmetry copy, so they stay a pair.
    previous = Lerp(dabFrom, dabTo, float(dabIndex) / float(dabCount));
    ApplySymmetry(previous);
    dab = Lerp(dabFrom, dabTo, float(dabIndex + 1) / float(dabCount));
    ApplySymmetry(dab);
    // Must be read before AdvanceDab, which flips backPass for the next call.
    frontSide = !(depthMode == 2 && backPass);
    AdvanceDab();
    return true;
}

int32_t BrushStroke::CopiesOf(int32_t value) {
    if (!ValidSymmetry(value)) return 1;
    // Values 0 to 5 give 1 to 6 rotated copies; 6 to 11 give mirrored pairs, 2 to 12 copies.
    return value <= 5 ? value + 1 : 2 * (value - 5);
}

void BrushStroke::AdvanceDab() {
    // The back pass changes fastest, then the copy, then the dab: depth mode 2 with three copies
    // takes six calls for each dab.
    if (depthMode == 2) backPass = !backPass;
    if (backPass) return;
    // An invalid symmetry (never stored by the setters) counts as none, so the loop ends.
    if (++symmetryCopy > CopiesOf(symmetry) - 1) {
        symmetryCopy = 0;
        ++dabIndex;
    }
}

void BrushStroke::ApplySymmetry(OSIVector3& p) const {
    const int32_t k = symmetryCopy;
    if (symmetry >= 0 && symmetry <= 5) {
        // Copy k is turned about the origin by k equal parts of a turn: with symmetry 3, copy 1
        // takes 10, 0 to 0, 10.
        const float a = float(k * kTurn / (symmetry + 1));
        const float ca = std::cos(a), sa = std::sin(a);
        const float x = p.x * ca - p.y * sa, y = p.x * sa + p.y * ca;
        p.x = x;
        p.y = y;
    } else if (symmetry == 6) {
        if (k == 1) p.x = -p.x;
    } else if (symmetry <= 11) {
        // There are m sectors with a mirrored pair in each. With symmetry 7 the point -3, 4 gives
        // 3, 4, then -3, 4, then -3, -4 and 3, -4, so the point itself is copy 1.
        const int32_t m = symmetry - 5;
        const float rad = float(std::sqrt(double(p.x) * p.x + double(p.y) * p.y));
        float c = rad > 0.0f ? p.y / rad : 1.0f;
        // A point on the y axis is moved about 0.03 radian off it, which keeps the two halves of a
        // mirrored pair apart.
        c = std::clamp(c, -0.9995f, 0.9995f);
        float th = float(std::acos(c));
        if (p.x > 0.0f) th = float(kTurn - th);
        if (k & 1) th = -th;
        const float angle = float((k / 2) * (kTurn / m) + th);
        p.x = rad * std::sin(angle);
        p.y = rad * std::cos(angle);
    }
}

// The distance from the centre within which the profile still exceeds a twentieth of its peak. If
// entry 204 is the outermost such entry, a size of 50 gives 40.
float BrushStroke::EffectiveRadius() const {
    if (!brush) return 0.0f;
    float peak = 0.0f;
    for (float v : brush->table)
        peak = std::max(peak, v);
    int32_t i = 255;
    while (i >= 0 && !(brush->table[i] > 0.05f * peak))
        --i;
    // An empty profile leaves i at -1, which the clamp turns into 0.
    const float r = std::clamp(float(i) * (1.0f / 255.0f), 0.0f, 1.0f);
    return r * size;
}

// Copies the profile's values, not the pointer, so the current brush can be reshaped and put back
// later.
void BrushStroke::SaveSettings() {
    if (savedBrush && brush) savedBrush->CopyProfile(*brush);
    savedDepthMode = depthMode;
    savedSymmetry = symmetry;
    savedSpacing = spacing;
    savedSize = size;
}

void BrushStroke::RestoreSettings() {
    // Writes into whichever brush is current, so it must be the one that was current at
    // SaveSettings.
    if (savedBrush && brush) brush->CopyProfile(*savedBrush);
    depthMode = savedDepthMode;
    symmetry = savedSymmetry;
    spacing = savedSpacing;
    size = savedSize;
}

BrushStroke* TheBrushStroke() {
    return gEngine;
}

// Only the pointer is stored: the engine stays with its owner, who must replace the pointer before
// the engine is destroyed.
void SetBrushStroke(BrushStroke* engine) {
    gEngine = engine;
}
