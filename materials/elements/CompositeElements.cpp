// The composite scheme shared by the six composite bases.
#include "materials/elements/CompositeElements.h"

#include <cstring>
#include <new>
#include <typeinfo>

#include "materials/elements/ConstantElements.h"

namespace {
// Keeps a tree of owned sub-elements and saves, loads and copies it together with the scalar
// parameters. The concrete bases supply only a count, default colours and access to their scalars;
// the shared code loops over these. Write first measures the sub-elements and then writes them,
// because each header carries the size of what follows. Read replaces sub-elements as their chunks
// arrive, while CopyFrom clones them all before it changes anything. The loops call through the
// slots without a null test, relying on the constructor to fill them and on SetSub to refuse null.
constexpr uint32_t kFirstScalar = 0x10002;
constexpr OSIFloatColor kWhite{1.0f, 1.0f, 1.0f};
constexpr OSIFloatColor kBlack{0.0f, 0.0f, 0.0f};
constexpr OSIFloatColor kRed{1.0f, 0.0f, 0.0f};
// The constructor reads as many colours as its count asks for, so a table may be longer than
// needed but not shorter; the one-sub-element base uses just the white of this one.
constexpr OSIFloatColor kWhiteBlack[] = {kWhite, kBlack};
constexpr OSIFloatColor kWhiteRedBlack[] = {kWhite, kRed, kBlack};
} // namespace

SEComposite::SEComposite(int32_t count, const OSIFloatColor* defaults) : subCount_(count) {
    for (int32_t k = 0; k < count; ++k) {
        sub_[k] = SEColor::CreateRGB(defaults[k].r, defaults[k].g, defaults[k].b);
        if (!sub_[k]) {
            // The destructor does not run for an object whose constructor throws, so the elements
            // made before the failure are deleted here.
            for (int32_t j = 0; j < k; ++j)
                delete sub_[j];
            throw std::bad_alloc();
        }
    }
}

SEComposite::~SEComposite() {
    for (int32_t k = 0; k < subCount_; ++k)
        delete sub_[k];
}

// Takes ownership of an accepted element. A refused one is not deleted here and stays with the
// caller. Putting back the element already in the slot does nothing, since deleting it first would
// leave the slot dangling.
void SEComposite::SetSub(int32_t k, ShaderElement* element) {
    if (k < 0 || k >= subCount_ || !element || element == sub_[k]) return;
    delete sub_[k];
    sub_[k] = element;
}

OSIErr SEComposite::Prepare(float time, const OSIMatrix& view, Camera* camera) {
    // A sub-element that cannot prepare renders unprepared; the composite goes on.
    for (int32_t k = 0; k < subCount_; ++k)
        (void)sub_[k]->Prepare(time, view, camera);
    return kOSINoErr;
}

void SEComposite::Finish(float time) {
    for (int32_t k = 0; k < subCount_; ++k)
        sub_[k]->Finish(time);
}

// Unlike Prepare, this stops at the first sub-element that fails and passes its error up.
OSIErr SEComposite::SaveExternals(const OSIFileSpec& destination, PlugInRecord* exporter) {
    for (int32_t k = 0; k < subCount_; ++k) {
        if (OSIErr err = sub_[k]->SaveExternals(destination, exporter)) return err;
    }
    return kOSINoErr;
}

OSIErr SEComposite::Write(OSIFile* f, int32_t* outSize) {
    int32_t sizes[3] = {0, 0, 0};
    // The amount and each scalar take 12 bytes, a chunk header and a 4-byte value: a base with two
    // scalars starts at 36, one with five at 72.
    int32_t payload = 12 * (1 + ScalarCount());
    for (int32_t k = 0; k < subCount_; ++k) {
        if (OSIErr err = sub_[k]->Write(f, &sizes[k])) return err;
        payload += kChunkHeaderSize + sizes[k];
    }
    // A caller that only wants the size is done here, before this element's frame and fields are
    // written.
    if (!ChunkSizeOrWrite(outSize, payload)) return kOSINoErr;
    if (OSIErr err = WriteFrame(f, payload)) return err;
    if (OSIErr err = WriteFloatField(f, kFieldAmount, amount)) return err;
    // Tags follow the index, so the order in Scalar is part of the file format: scale goes out as
    // 0x10002 and turbulence as 0x10003. Reordering them would make existing files load into the
    // wrong fields.
    for (int32_t i = 0; i < ScalarCount(); ++i) {
        if (OSIErr err = WriteChunkHeader(f, kFirstScalar + uint32_t(i), 4)) return err;
        if (OSIErr err = f->WriteLongAt(Scalar(i))) return err;
    }
    for (int32_t k = 0; k < subCount_; ++k) {
        // Uses the size measured above, so the sub-element must write exactly the number of bytes
        // it reported.
        if (OSIErr err = WriteChunkHeader(f, kFieldSubElement + uint32_t(k), sizes[k])) return err;
        if (OSIErr err = sub_[k]->Write(f, nullptr)) return err;
    }
    return kOSINoErr;
}

OSIErr SEComposite::Read(OSIFile* f, int32_t payloadSize) {
    // Fields are matched by tag, not by position, and one that is absent leaves its parameter or
    // sub-element as it was.
    return ReadFields(f, payloadSize, [&](uint32_t tag, int32_t size, bool* known) -> OSIErr {
        if (tag == kFieldAmount) {
            *known = true;
            return ReadFloatField(f, size, &amount);
        }
        if (tag >= kFirstScalar && tag < kFirstScalar + uint32_t(ScalarCount())) {
            *known = true;
            int32_t bits = 0;
            if (OSIErr err = ReadLongField(f, size, &bits)) return err;
            // Copies the bit pattern without converting it, so the same code serves float
            // parameters and the integer flag word.
            std::memcpy(Scalar(int32_t(tag - kFirstScalar)), &bits, 4);
            return kOSINoErr;
        }
        if (tag >= kFieldSubElement && tag < kFieldSubElement + uint32_t(subCount_)) {
            *known = true;
            // The old element stays until its replacement has been read whole.
            ShaderElement* element = ReadNewWithin(f, size);
            if (!element) return kOSIErrMemory;
            SetSub(int32_t(tag - kFieldSubElement), element);
        }
        return kOSINoErr;
    });
}

OSIErr SEComposite::CopyFrom(const ShaderElement* other) {
    // The types must match exactly, not just share a base: the cast and the loops below assume the
    // same number of sub-elements and scalars on both sides. A null or mismatched source gives the
    // same error code as a failed clone.
    if (!other || typeid(*other) != typeid(*this)) return kOSIErrMemory;
    const auto* o = static_cast<const SEComposite*>(other);
    // Clones first, so a failure leaves this element as it was.
    ShaderElement* clones[3] = {nullptr, nullptr, nullptr};
    for (int32_t k = 0; k < subCount_; ++k) {
        clones[k] = Clone(o->sub_[k]);
        if (!clones[k]) {
            for (int32_t j = 0; j < k; ++j)
                delete clones[j];
            return kOSIErrMemory;
        }
    }
    // Nothing from here on can fail, so the element is never left half copied.
    amount = o->amount;
    for (int32_t i = 0; i < ScalarCount(); ++i)
        std::memcpy(Scalar(i), o->Scalar(i), 4);
    for (int32_t k = 0; k < subCount_; ++k)
        SetSub(k, clones[k]);
    return kOSINoErr;
}

SE2Subs::SE2Subs() : SEComposite(2, kWhiteBlack) {}

SE2SubsScl::SE2SubsScl() : SEComposite(2, kWhiteBlack) {}

SE2SubsSclTrb::SE2SubsSclTrb() : SEComposite(2, kWhiteBlack) {}

// Each index has to keep its field, because Write and Read derive the tag from it.
void* SE2SubsSclTrb::Scalar(int32_t i) {
    return i == 0 ? &scale : &turbulence;
}

SE3Subs::SE3Subs() : SEComposite(3, kWhiteRedBlack) {}

void* SE3Subs::Scalar(int32_t i) {
    // The index is not checked, so callers must stay below ScalarCount, which has to match this
    // table. The flag word comes first as 0x10002 and the joint softness last as 0x10006.
    void* fields[] = {&tileFlags, &scaleU, &scaleV, &jointWidth, &jointSoftness};
    return fields[i];
}

SE3SubsMix::SE3SubsMix() : SEComposite(3, kWhiteRedBlack) {}

SE1SubsVal::SE1SubsVal() : SEComposite(1, kWhiteBlack) {}
