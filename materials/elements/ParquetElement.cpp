// The parquet pattern, its evaluation, chunk and copying.
#include "materials/elements/ParquetElement.h"

#include <cmath>
#include <initializer_list>
#include <new>
#include <typeinfo>

#include "materials/elements/ConstantElements.h"
#include "platform/draw/OSINoise.h"

namespace {
constexpr uint32_t kFieldScale = 0x10002;
constexpr uint32_t kFieldPlanks = 0x10003;
constexpr uint32_t kFieldGrainNoise = 0x10004;
constexpr uint32_t kFieldGrainWave = 0x10005;

float Frac(float x) {
    return x - std::floor(x);
}
} // namespace

SEParquet::SEParquet() {
    SEColor* wood = SEColor::CreateRGB(1.0f, 1.0f, 1.0f);
    SEColor* rings = SEColor::CreateRGB(0.0f, 0.0f, 0.0f);
    if (!wood || !rings) {
        delete wood;
        delete rings;
        throw std::bad_alloc();
    }
    wood->colour = {0.565f, 0.286f, 0.122f};
    rings->colour = {0.271f, 0.145f, 0.055f};
    sub_[0] = wood;
    sub_[1] = rings;
}

SEParquet::~SEParquet() {
    delete sub_[0];
    delete sub_[1];
}

SEParquet* SEParquet::Create() {
    return OSICreate<SEParquet>();
}

void SEParquet::SetSub(int32_t k, ShaderElement* element) {
    if (k < 0 || k > 1 || !element || element == sub_[k]) return;
    delete sub_[k];
    sub_[k] = element;
}

void SEParquet::OpenOptions(int32_t, ShaderElementWindow*) {}

float SEParquet::Pattern(float u, float v, float* shade) const {
    float x = (u - 0.5f) * scale + 0.5f;
    const float y = (v - 0.5f) * scale + 0.5f;
    // Rows of blocks; every second half-row is shifted by one block.
    const float Fy = std::floor(y);
    float fy = y - Fy;
    float row = Fy;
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
        const float across = fy;
        fy = fx - 0.5f;
        fx = across;
    }
    const float a = 2.0f * fx, b = 2.0f * fy;
    const float p = a * plankCount;
    const float plank = std::floor(p);
    const float q = p - plank;
    const float key = column + plank * 0.25f;
    const float h = Frac(73.4654f * OSIBitNoise2(0.23f * key, 0.23f * row, 9));
    const float g1 = (OSIBitNoise2(3.0f * q, 3.0f * b, 9) - 0.5f) * grainNoise;
    const float g2 = std::sin(13.816f * q) * (grainWave * 0.1f);
    const float cx = std::cos(6.29f * h) + 0.5f;
    const float cy = std::sin(6.29f * h) + 0.5f + g2 + g1;
    const float d = std::sqrt((cx - q) * (cx - q) + (cy - b) * (cy - b));
    const float r = 2.0f * d;
    const float f = r - std::floor(r);
    *shade = h;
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
    sub_[0]->Evaluate(&A, &aw, u, v);
    sub_[1]->Evaluate(&B, &bw, u, v);
    ShadeColour(&A, 0.2f * h);
    ShadeColour(&B, 0.2f * h);
    const float k1 = (1.0f - t) * amount, k2 = t * amount;
    *c = {k1 * A.r + k2 * B.r, k1 * A.g + k2 * B.g, k1 * A.b + k2 * B.b};
    *w = k1 * aw + k2 * bw;
}

void SEParquet::EvaluateColour(OSIFloatColor* c, const OSIFloatColor& p, float u, float v) const {
    float h = 0.0f;
    const float t = Pattern(u, v, &h);
    OSIFloatColor A, B;
    sub_[0]->EvaluateColour(&A, p, u, v);
    sub_[1]->EvaluateColour(&B, p, u, v);
    ShadeColour(&A, 0.2f * h);
    ShadeColour(&B, 0.2f * h);
    const float k1 = (1.0f - t) * amount, k2 = t * amount;
    *c = {k1 * A.r + k2 * B.r, k1 * A.g + k2 * B.g, k1 * A.b + k2 * B.b};
}

OSIErr SEParquet::Prepare(float time, const OSIMatrix& view, Camera* camera) {
    // A sub-element that cannot prepare renders unprepared; the parquet goes on.
    (void)sub_[0]->Prepare(time, view, camera);
    (void)sub_[1]->Prepare(time, view, camera);
    return kOSINoErr;
}

void SEParquet::Finish(float time) {
    sub_[0]->Finish(time);
    sub_[1]->Finish(time);
}

OSIErr SEParquet::SaveExternals(const OSIFileSpec& destination, PlugInRecord* exporter) {
    if (OSIErr err = sub_[0]->SaveExternals(destination, exporter)) return err;
    return sub_[1]->SaveExternals(destination, exporter);
}

OSIErr SEParquet::Write(OSIFile* f, int32_t* outSize) {
    int32_t m[2] = {0, 0};
    for (int32_t k = 0; k < 2; ++k) {
        if (OSIErr err = sub_[k]->Write(f, &m[k])) return err;
    }
    const int32_t payload = 60 + (8 + m[0]) + (8 + m[1]);
    if (!ChunkSizeOrWrite(outSize, payload)) return kOSINoErr;
    if (OSIErr err = WriteFrame(f, payload)) return err;
    if (OSIErr err = WriteFloatField(f, kFieldAmount, amount)) return err;
    if (OSIErr err = WriteFloatField(f, kFieldScale, scale)) return err;
    if (OSIErr err = WriteFloatField(f, kFieldPlanks, plankCount)) return err;
    if (OSIErr err = WriteFloatField(f, kFieldGrainNoise, grainNoise)) return err;
    if (OSIErr err = WriteFloatField(f, kFieldGrainWave, grainWave)) return err;
    for (int32_t k = 0; k < 2; ++k) {
        if (OSIErr err = WriteChunkHeader(f, kFieldSubElement + uint32_t(k), m[k])) return err;
        if (OSIErr err = sub_[k]->Write(f, nullptr)) return err;
    }
    return kOSINoErr;
}

OSIErr SEParquet::Read(OSIFile* f, int32_t payloadSize) {
    return ReadFields(f, payloadSize, [&](uint32_t tag, int32_t size, bool* known) -> OSIErr {
        float* fields[] = {&amount, &scale, &plankCount, &grainNoise, &grainWave};
        if (tag >= kFieldAmount && tag <= kFieldGrainWave) {
            *known = true;
            return ReadFloatField(f, size, fields[tag - kFieldAmount]);
        }
        if (tag == kFieldSubElement || tag == kFieldSubElement + 1) {
            *known = true;
            ShaderElement* element = ReadNewWithin(f, size);
            if (!element) return kOSIErrMemory;
            SetSub(int32_t(tag - kFieldSubElement), element);
        }
        return kOSINoErr;
    });
}

OSIErr SEParquet::CopyFrom(const ShaderElement* other) {
    if (!other || typeid(*other) != typeid(*this)) return kOSIErrMemory;
    const auto* o = static_cast<const SEParquet*>(other);
    ShaderElement* first = Clone(o->sub_[0]);
    ShaderElement* second = first ? Clone(o->sub_[1]) : nullptr;
    if (!second) {
        delete first;
        return kOSIErrMemory;
    }
    amount = o->amount;
    scale = o->scale;
    plankCount = o->plankCount;
    grainNoise = o->grainNoise;
    grainWave = o->grainWave;
    SetSub(0, first);
    SetSub(1, second);
    return kOSINoErr;
}
