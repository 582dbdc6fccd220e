// The empty, paint, colour and value elements: constant queries, evaluation and chunks.
#include "materials/elements/ConstantElements.h"

#include <typeinfo>

#include "platform/app/OSIMain.h"

namespace {
// SEColor::Write and SEColor::Read have to agree on this tag. If it changes, Read no longer
// recognises the colour field of chunks already saved, and the element keeps the colour it was
// constructed with.
constexpr uint32_t kFieldColour = 0x10002;

// The amount alone: a 20-byte chunk.
[[nodiscard]] OSIErr WriteAmountChunk(const ShaderElement* e, OSIFile* f, int32_t* outSize,
                                      OSIErr (*frame)(const ShaderElement*, OSIFile*, int32_t)) {
    // A false result ends the call with success and leaves the file untouched. The size passed
    // here must therefore equal the payload written below, or a parent's size and its contents
    // would disagree.
    if (!ChunkSizeOrWrite(outSize, 12)) return kOSINoErr;
    if (OSIErr err = frame(e, f, 12)) return err;
    if (OSIErr err = WriteChunkHeader(f, kFieldAmount, 4)) return err;
    return f->WriteFloat(e->amount);
}

// The type id goes first and the payload size second, the order in which ReadNewWithin reads them
// back. `payload` does not count these two longs.
[[nodiscard]] OSIErr Frame(const ShaderElement* e, OSIFile* f, int32_t payload) {
    if (OSIErr err = f->WriteLong(e->GetTypeId())) return err;
    return f->WriteLong(payload);
}
} // namespace

// ---- SENone ----

SENone* SENone::Create() {
    return OSICreate<SENone>();
}

// The answer is kConstZero whatever `amount` holds, so a copied amount cannot make this element
// visible.
int32_t SENone::QueryConstant(OSIFloatColor* colour) const {
    *colour = {0.0f, 0.0f, 0.0f};
    return kConstZero;
}

void SENone::OpenOptions(int32_t, ShaderElementWindow*) {
    OSIBeep(); // nothing to set
}

void SENone::Evaluate(OSIFloatColor* colour, float* paintWeight, float, float) const {
    *colour = {0.0f, 0.0f, 0.0f};
    *paintWeight = 0.0f;
}

void SENone::EvaluateColour(OSIFloatColor* colour, const OSIFloatColor&, float, float) const {
    *colour = {0.0f, 0.0f, 0.0f};
}

OSIErr SENone::Write(OSIFile* f, int32_t* outSize) {
    // The amount is not stored: the chunk is the frame alone, and an element read back has the
    // zero set by the constructor.
    if (!ChunkSizeOrWrite(outSize, 0)) return kOSINoErr;
    return WriteFrame(f, 0);
}

OSIErr SENone::Read(OSIFile* f, int32_t payloadSize) {
    // The callback leaves `known` untouched and reports no error, so no field tag is claimed and
    // none can change the element.
    return ReadFields(f, payloadSize, [](uint32_t, int32_t, bool*) { return kOSINoErr; });
}

// `other` must not be null. Clone guarantees this, and it builds the target from the source's type
// id, so both sides have the same type.
OSIErr SENone::CopyFrom(const ShaderElement* other) {
    amount = other->amount;
    return kOSINoErr;
}

// ---- SEPaint ----

SEPaint* SEPaint::Create() {
    return OSICreate<SEPaint>();
}

// The result is a factor and not a colour: `amount` travels in the red component, and
// kConstPaintFactor tells the caller to read it that way.
int32_t SEPaint::QueryConstant(OSIFloatColor* colour) const {
    *colour = {amount, 0.0f, 0.0f};
    return kConstPaintFactor;
}

void SEPaint::OpenOptions(int32_t, ShaderElementWindow*) {
    OSIBeep();
}

// The painted colour is unknown here, so the element adds no colour and hands its share back as a
// weight. The caller adds weight times painted colour, as ShaderPreviewPixel does: amount 0.5 over
// a painted red of 0.8 contributes 0.4.
void SEPaint::Evaluate(OSIFloatColor* colour, float* paintWeight, float, float) const {
    *colour = {0.0f, 0.0f, 0.0f};
    *paintWeight = amount;
}

void SEPaint::EvaluateColour(OSIFloatColor* colour, const OSIFloatColor& painted, float,
                             float) const {
    *colour = painted;
}

OSIErr SEPaint::Write(OSIFile* f, int32_t* outSize) {
    return WriteAmountChunk(this, f, outSize, Frame);
}

OSIErr SEPaint::Read(OSIFile* f, int32_t payloadSize) {
    // Setting `known` tells ReadFields whether the callback took the field. If the amount field is
    // absent, `amount` keeps the value it had.
    return ReadFields(f, payloadSize, [&](uint32_t tag, int32_t size, bool* known) {
        *known = tag == kFieldAmount;
        return *known ? ReadFloatField(f, size, &amount) : kOSINoErr;
    });
}

OSIErr SEPaint::CopyFrom(const ShaderElement* other) {
    amount = other->amount;
    return kOSINoErr;
}

// ---- SEColor ----

SEColor* SEColor::Create() {
    return OSICreate<SEColor>();
}

SEColor* SEColor::CreateRGB(float r, float g, float b) {
    SEColor* e = OSICreate<SEColor>();
    // OSICreate may give null, which is passed on to the caller; the colour can only be set on a
    // real object.
    if (e) e->colour = {r, g, b};
    return e;
}

// The order of the presets must match entries 0 to 4 of CreateByMenuIndex. The comparison is exact
// and ignores `amount`: white at amount 0.5 still gives 0, while a red of 0.99 gives 5.
int32_t SEColor::GetMenuIndex() const {
    static const OSIFloatColor kPresets[] = {
        {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f},
        {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f},
    };
    for (int32_t i = 0; i < 5; ++i) {
        if (colour == kPresets[i]) return i;
    }
    return 5;
}

// The colour is stored already multiplied by the amount. Only when all three products are at or
// below zero is it kConstZero: amount 0.5 with (1, 0, 0) gives (0.5, 0, 0) and kConstValue.
int32_t SEColor::QueryConstant(OSIFloatColor* out) const {
    *out = {amount * colour.r, amount * colour.g, amount * colour.b};
    return out->r <= 0.0f && out->g <= 0.0f && out->b <= 0.0f ? kConstZero : kConstValue;
}

void SEColor::Evaluate(OSIFloatColor* out, float* paintWeight, float, float) const {
    *out = {amount * colour.r, amount * colour.g, amount * colour.b};
    *paintWeight = 0.0f;
}

void SEColor::EvaluateColour(OSIFloatColor* out, const OSIFloatColor&, float, float) const {
    *out = {amount * colour.r, amount * colour.g, amount * colour.b};
}

OSIErr SEColor::Write(OSIFile* f, int32_t* outSize) {
    // 32 is the amount field (8 + 4) plus the colour field (8 + 12). A new field must be added to
    // this sum and to the size passed to WriteFrame.
    if (!ChunkSizeOrWrite(outSize, 32)) return kOSINoErr;
    if (OSIErr err = WriteFrame(f, 32)) return err;
    if (OSIErr err = WriteFloatField(f, kFieldAmount, amount)) return err;
    if (OSIErr err = WriteChunkHeader(f, kFieldColour, 12)) return err;
    if (OSIErr err = f->WriteFloat(colour.r)) return err;
    if (OSIErr err = f->WriteFloat(colour.g)) return err;
    return f->WriteFloat(colour.b);
}

OSIErr SEColor::Read(OSIFile* f, int32_t payloadSize) {
    // The tag decides what is read, so the two fields may come in either order, and one that is
    // absent leaves its member as it was.
    return ReadFields(f, payloadSize, [&](uint32_t tag, int32_t size, bool* known) -> OSIErr {
        if (tag == kFieldAmount) {
            *known = true;
            return ReadFloatField(f, size, &amount);
        }
        if (tag != kFieldColour) return kOSINoErr;
        *known = true;
        // A field too short for three floats is refused before anything is read, so the loop
        // cannot run on into the next field.
        if (size < 12) return kChunkErrDamaged;
        // The components are collected here first, so a read that fails halfway leaves `colour`
        // whole instead of partly replaced.
        float c[3];
        for (float& x : c) {
            if (OSIErr err = f->ReadLong(&x)) return err;
        }
        colour = {c[0], c[1], c[2]};
        return kOSINoErr;
    });
}

OSIErr SEColor::CopyFrom(const ShaderElement* other) {
    // The exact dynamic type is compared because the static_cast below would otherwise read
    // `colour` from an object that has none. Null is refused by the same test, before typeid could
    // dereference it.
    if (!other || typeid(*other) != typeid(*this)) return kOSIErrMemory;
    amount = other->amount;
    colour = static_cast<const SEColor*>(other)->colour;
    return kOSINoErr;
}

// ---- SEValue ----

SEValue* SEValue::Create() {
    return OSICreate<SEValue>();
}

SEValue* SEValue::CreateValue(float value) {
    SEValue* e = OSICreate<SEValue>();
    if (e) e->amount = value;
    return e;
}

int32_t SEValue::QueryConstant(OSIFloatColor* colour) const {
    *colour = {amount, amount, amount};
    // A negative amount counts as zero for the class returned, though `colour` still receives the
    // negative value.
    return amount <= 0.0f ? kConstZero : kConstValue;
}

void SEValue::OpenOptions(int32_t, ShaderElementWindow*) {
    OSIBeep();
}

void SEValue::Evaluate(OSIFloatColor* colour, float* paintWeight, float, float) const {
    *colour = {amount, amount, amount};
    *paintWeight = 0.0f;
}

void SEValue::EvaluateColour(OSIFloatColor* colour, const OSIFloatColor&, float, float) const {
    *colour = {amount, amount, amount};
}

OSIErr SEValue::Write(OSIFile* f, int32_t* outSize) {
    return WriteAmountChunk(this, f, outSize, Frame);
}

OSIErr SEValue::Read(OSIFile* f, int32_t payloadSize) {
    // The amount is the only field this element knows; other tags are reported as not known and do
    // not fail the read.
    return ReadFields(f, payloadSize, [&](uint32_t tag, int32_t size, bool* known) {
        *known = tag == kFieldAmount;
        return *known ? ReadFloatField(f, size, &amount) : kOSINoErr;
    });
}

OSIErr SEValue::CopyFrom(const ShaderElement* other) {
    amount = other->amount;
    return kOSINoErr;
}
