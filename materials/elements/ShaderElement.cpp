// The base behaviour of every shader element and the field helpers of the element chunk.
#include "materials/elements/ShaderElement.h"

#include "materials/options/ShaderElementWindow.h"
#include "platform/image/OSIImage.h"

// The preview is made when the swatch is first drawn: every mesh carries a material of eight
// elements, and an import of thousands of small meshes would otherwise make (and zero) tens of
// thousands of swatches nobody looks at.
ShaderElement::ShaderElement() = default;

ShaderElement::~ShaderElement() {
    ShaderElementWindow::ElementDeleted(this); // no options window keeps a deleted element
    delete preview;
}

int32_t ShaderElement::QueryConstant(OSIFloatColor* colour) const {
    *colour = {0.0f, 0.0f, 0.0f};
    return kConstVaries;
}

void ShaderElement::OpenOptions(int32_t, ShaderElementWindow*) {}

void ShaderElement::Evaluate(OSIFloatColor*, float*, float, float) const {}

void ShaderElement::EvaluateColour(OSIFloatColor*, const OSIFloatColor&, float, float) const {}

OSIErr ShaderElement::Prepare(float, const OSIMatrix&, Camera*) {
    return kOSINoErr;
}

void ShaderElement::Finish(float) {}

OSIErr ShaderElement::Write(OSIFile*, int32_t*) {
    return kOSINoErr;
}

OSIErr ShaderElement::Read(OSIFile*, int32_t) {
    return kOSINoErr;
}

OSIErr ShaderElement::CopyFrom(const ShaderElement*) {
    return kOSIErrMemory;
}

OSIErr ShaderElement::SaveExternals(const OSIFileSpec&, PlugInRecord*) {
    return kOSINoErr;
}

OSIErr ShaderElement::WriteFrame(OSIFile* f, int32_t payloadSize) const {
    if (OSIErr err = f->WriteLong(GetTypeId())) return err;
    return f->WriteLong(payloadSize);
}

OSIErr ShaderElement::WriteFloatField(OSIFile* f, uint32_t tag, float value) {
    if (OSIErr err = WriteChunkHeader(f, tag, 4)) return err;
    return f->WriteFloat(value);
}

OSIErr ShaderElement::WriteLongField(OSIFile* f, uint32_t tag, int32_t value) {
    if (OSIErr err = WriteChunkHeader(f, tag, 4)) return err;
    return f->WriteLong(value);
}

OSIErr ShaderElement::ReadFloatField(OSIFile* f, int32_t size, float* value) {
    if (size < 4) return kChunkErrDamaged;
    float read = 0.0f;
    if (OSIErr err = f->ReadLong(&read)) return err;
    *value = read;
    return kOSINoErr;
}

OSIErr ShaderElement::ReadLongField(OSIFile* f, int32_t size, int32_t* value) {
    if (size < 4) return kChunkErrDamaged;
    int32_t read = 0;
    if (OSIErr err = f->ReadLong(&read)) return err;
    *value = read;
    return kOSINoErr;
}
