// The material object: construction with the default channels, the factory entry, channel
// access, copying and the channel records.
#include "materials/shader/Shader.h"

#include <new>
#include <utility>

#include "materials/elements/ConstantElements.h"
#include "platform/types/OSICreate.h"

// Owns the eight element trees of a material and moves them between memory, other materials and
// files. Construction fills every slot and SetChannel refuses null, so the loops over the channels
// call their elements without a null check; code that writes through a slot address must keep the
// slot filled. CopyFrom and Read build the new elements aside and replace the old ones only once
// the whole job has succeeded. Registering the type also connects materials to the model views.
void RegisterMaterialDisplayHooks(); // ShaderRender.cpp

namespace {
Object* MakeShader() {
    return Shader::Create();
}
} // namespace

Shader* Shader::Create() {
    return OSICreate<Shader>();
}

Shader::Shader() {
    type_ = "SHDR"_4cc;
    flags = 0;
    ShaderElement* defaults[kChannelCount] = {
        SEPaint::Create(),          SEColor::CreateRGB(0.5f, 0.5f, 0.5f),
        SEValue::CreateValue(0.1f), SEValue::CreateValue(0.0f),
        SEValue::CreateValue(0.0f), SEValue::CreateValue(0.0f),
        SEValue::CreateValue(0.0f), SENone::Create(),
    };
    bool complete = true;
    for (ShaderElement* e : defaults)
        complete = complete && e;
    // The destructor does not run when a constructor throws, so the elements that were made are
    // freed here; deleting a null entry does nothing. The member slots are filled only once all
    // eight elements exist.
    if (!complete) {
        for (ShaderElement* e : defaults)
            delete e;
        throw std::bad_alloc();
    }
    for (int32_t i = 0; i < kChannelCount; ++i)
        channels_[i] = defaults[i];
}

Shader::~Shader() {
    for (ShaderElement*& e : channels_) {
        delete e;
        e = nullptr;
    }
}

ShaderElement** Shader::GetChannel(int32_t index) {
    if (index < 0 || index >= kChannelCount) return nullptr;
    return &channels_[index];
}

bool Shader::SetChannel(int32_t index, ShaderElement* element) {
    if (index < 0 || index >= kChannelCount || !element) return false;
    // Setting the element a slot already holds must not delete it, or the slot would be left
    // pointing at freed memory.
    if (channels_[index] != element) {
        delete channels_[index];
        channels_[index] = element;
    }
    return true;
}

// Only the trees change places: each material keeps its own render flags and cached constants,
// which describe the old trees until PrepareRender runs again.
void Shader::ExchangeChannels(Shader* other) {
    if (!other || other == this) return;
    for (int32_t i = 0; i < kChannelCount; ++i)
        std::swap(channels_[i], other->channels_[i]);
}

MeshVertex* Shader::TransformToView(const OSIMatrix&) {
    return nullptr; // nothing to move
}

void Shader::EndRender(float time) {
    for (ShaderElement* e : channels_)
        e->Finish(time);
}

OSIErr Shader::PrepareSave(const OSIFileSpec& destination, PlugInRecord* exporter) {
    for (ShaderElement* e : channels_) {
        if (OSIErr err = e->SaveExternals(destination, exporter)) return err;
    }
    return kOSINoErr;
}

OSIErr Shader::CopyFrom(Object* other) {
    auto* o = dynamic_cast<Shader*>(other);
    if (!o) return kOSIErrMemory;
    if (o == this) return kOSINoErr;
    // All eight clones are made before any old element is deleted, so running out of memory
    // halfway frees the clones made so far and leaves this material as it was.
    ShaderElement* clones[kChannelCount] = {};
    for (int32_t i = 0; i < kChannelCount; ++i) {
        clones[i] = ShaderElement::Clone(o->channels_[i]);
        if (!clones[i]) {
            for (int32_t j = 0; j < i; ++j)
                delete clones[j];
            return kOSIErrMemory;
        }
    }
    for (int32_t i = 0; i < kChannelCount; ++i) {
        delete channels_[i];
        channels_[i] = clones[i];
    }
    return kOSINoErr;
}

// Each chunk header holds the size of its element, so a first pass collects the sizes before
// anything is written. A caller that passes outSize gets only the total, headers included: eight
// elements of 20 bytes make 8 * (kChunkHeaderSize + 20).
OSIErr Shader::Write(OSIFile* f, int32_t* outSize, uint32_t) {
    int32_t sizes[kChannelCount] = {};
    int32_t total = 0;
    for (int32_t i = 0; i < kChannelCount; ++i) {
        if (OSIErr err = channels_[i]->Write(f, &sizes[i])) return err;
        total += kChunkHeaderSize + sizes[i];
    }
    if (outSize) {
        *outSize = total;
        return kOSINoErr;
    }
    for (int32_t i = 0; i < kChannelCount; ++i) {
        if (OSIErr err = WriteChunkHeader(f, uint32_t(i), sizes[i])) return err;
        if (OSIErr err = channels_[i]->Write(f, nullptr)) return err;
    }
    return kOSINoErr;
}

OSIErr Shader::Read(OSIFile* f, int32_t bodySize) {
    // Channel records are {index, size, element chunk}: a chunk list keyed by the index. They
    // are read aside and taken only when every record has read, so a damaged record leaves the
    // material as it was.
    ShaderElement* read[kChannelCount] = {};
    const OSIErr err =
        ReadChunkList(f, bodySize, [&](uint32_t index, int32_t size, bool* known) -> OSIErr {
            if (index >= uint32_t(kChannelCount)) return kOSINoErr; // skipped
            *known = true;
            ShaderElement* e = ShaderElement::ReadNewWithin(f, size);
            if (!e) return kOSIErrMemory;
            delete read[index]; // a later record of the same channel wins
            read[index] = e;
            return kOSINoErr;
        });
    for (int32_t i = 0; i < kChannelCount; ++i) {
        // A channel without a record keeps its present element. After an error the elements
        // already read are freed here, since no slot has taken them.
        if (!read[i]) continue;
        if (err)
            delete read[i];
        else
            SetChannel(i, read[i]);
    }
    return err;
}

void Shader::RegisterType() {
    Object::RegisterType("SHDR"_4cc, MakeShader);
    RegisterMaterialDisplayHooks();
}
