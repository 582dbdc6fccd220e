// The time element: phase by time mode, the eight wave shapes, the levels and the chunk.
#include "materials/elements/TimeElement.h"

#include <cmath>
#include <typeinfo>

#include "scene/document/Project.h"

namespace {
// Turns the document's current time into a grey level that is the same at every surface point.
// Both evaluation calls fetch the times, let PhaseAt reduce them to a phase in 0..1 and let
// LevelAt shape that phase into a level. Nothing is cached between calls, so a change of time
// shows at the next evaluation. The chunk holds six 4-byte fields with consecutive tags, and Read
// depends on that numbering.
constexpr uint32_t kFieldWord = 0x10002;
constexpr uint32_t kFieldCycles = 0x10003;
constexpr uint32_t kFieldPeriod = 0x10004;
constexpr uint32_t kFieldLow = 0x10005;
constexpr uint32_t kFieldHigh = 0x10006;
constexpr int32_t kPayload = 72;

// NaN fails both tests and passes through unchanged, so PhaseAt rejects it beforehand.
float Clamp01(float x) {
    if (x > 1.0f) return 1.0f;
    if (x < 0.0f) return 0.0f;
    return x;
}

// sqrt of a non-negative argument; a negative one yields 0.
float Root(float x) {
    return x < 0.0f ? 0.0f : std::sqrt(x);
}
} // namespace

DocumentTimes GetDocumentTimes() {
    DocumentTimes t;
    if (const Project* p = Project::Instance()) {
        t.start = p->startTime;
        t.end = p->endTime;
        t.current = p->currentTime;
    }
    return t;
}

SETime* SETime::Create() {
    return OSICreate<SETime>();
}

// The level changes with time even though it is uniform over the surface, so it is not reported as
// a constant.
int32_t SETime::QueryConstant(OSIFloatColor* colour) const {
    *colour = {0.0f, 0.0f, 0.0f};
    return kConstVaries;
}

float SETime::PhaseAt(float time) const {
    const DocumentTimes d = GetDocumentTimes();
    float x = time;
    switch (Mode()) {
    case 0: {
        const float range = d.end - d.start;
        // The cycles are spread over the whole document: with a range of 0 to 10 and 2 cycles,
        // time 7.5 gives 1.5, hence phase 0.5.
        x = range == 0.0f ? 0.0f : (time - d.start) * cycles / range;
        break;
    }
    case 1:
        // Here the length of a cycle is fixed: from start 0 with period 2, time 7.5 gives 3.75,
        // hence phase 0.75.
        x = period == 0.0f ? 0.0f : (time - d.start) / period;
        break;
    // The other modes use the time itself, without subtracting the start, so a cycle lasts one
    // time unit.
    default:
        break;
    }
    if (!std::isfinite(x)) return 0.0f;
    // The floor wraps times before the start upward, so -0.25 becomes 0.75.
    return Clamp01(x - std::floor(x));
}

// Shape 0 and numbers above 7 leave the phase as a plain ramp.
float SETime::LevelAt(float f) const {
    float y = f;
    switch (Shape()) {
    case 1: {
        const float twice = 2.0f * f;
        y = twice > 1.0f ? 2.0f - twice : twice;
        break;
    }
    case 2:
        y = f < 0.5f ? 1.0f : 0.0f;
        break;
    case 3:
        // Half a cosine wave: a smooth rise from 0 to 1, then a jump back. The next shape uses a
        // full wave and returns to 0 smoothly.
        y = 0.5f - 0.5f * float(std::cos(3.14159f * f));
        break;
    case 4:
        y = 0.5f - 0.5f * float(std::cos(6.28318f * f));
        break;
    case 5:
        // A quarter circle that rises steeply and flattens out: f = 0.5 gives about 0.87. Shape 6
        // is its mirror image, and shape 7 a half circle peaking at f = 0.5.
        y = Root(f * (2.0f - f));
        break;
    case 6:
        y = Root(1.0f - f * f);
        break;
    case 7: {
        const float g = f * 2.0f - 1.0f;
        y = Root(1.0f - g * g);
        break;
    }
    default:
        break;
    }
    y = Clamp01(y);
    // low may exceed high, which turns the wave over. The amount is applied after the clamp, so it
    // is not limited here.
    const float v = Clamp01(y * high + low * (1.0f - y));
    return v * amount;
}

void SETime::Evaluate(OSIFloatColor* colour, float* paintWeight, float, float) const {
    const float r = LevelAt(PhaseAt(GetDocumentTimes().current));
    *colour = {r, r, r};
    *paintWeight = 0.0f;
}

void SETime::EvaluateColour(OSIFloatColor* colour, const OSIFloatColor&, float, float) const {
    const float r = LevelAt(PhaseAt(GetDocumentTimes().current));
    *colour = {r, r, r};
}

OSIErr SETime::Write(OSIFile* f, int32_t* outSize) {
    if (!ChunkSizeOrWrite(outSize, kPayload)) return kOSINoErr;
    if (OSIErr err = WriteFrame(f, kPayload)) return err;
    if (OSIErr err = WriteFloatField(f, kFieldAmount, amount)) return err;
    if (OSIErr err = WriteLongField(f, kFieldWord, shapeAndMode)) return err;
    if (OSIErr err = WriteFloatField(f, kFieldCycles, cycles)) return err;
    if (OSIErr err = WriteFloatField(f, kFieldPeriod, period)) return err;
    if (OSIErr err = WriteFloatField(f, kFieldLow, low)) return err;
    return WriteFloatField(f, kFieldHigh, high);
}

OSIErr SETime::Read(OSIFile* f, int32_t payloadSize) {
    return ReadFields(f, payloadSize, [&](uint32_t tag, int32_t size, bool* known) -> OSIErr {
        // Indexed by tag - kFieldAmount, so the order must follow the tags. The null slot belongs
        // to the shape word, which is handled before the table is used.
        float* floats[] = {&amount, nullptr, &cycles, &period, &low, &high};
        if (tag < kFieldAmount || tag > kFieldHigh) return kOSINoErr;
        *known = true;
        if (tag == kFieldWord) return ReadLongField(f, size, &shapeAndMode);
        return ReadFloatField(f, size, floats[tag - kFieldAmount]);
    });
}

OSIErr SETime::CopyFrom(const ShaderElement* other) {
    if (!other || typeid(*other) != typeid(*this)) return kOSIErrMemory;
    const auto* o = static_cast<const SETime*>(other);
    amount = o->amount;
    shapeAndMode = o->shapeAndMode;
    cycles = o->cycles;
    period = o->period;
    low = o->low;
    high = o->high;
    return kOSINoErr;
}
