// The picture texture: tile mapping, integer bilinear sampling, the chunk with its name field,
// and the picture file copied or converted beside a document or export being written.
#include "materials/elements/TextureElement.h"

#include <cmath>
#include <cstring>
#include <typeinfo>

#include "materials/image/Image.h"
#include "platform/image/OSIImage.h"
#include "scene/document/ExternalFile.h"
#include "scene/object/Object.h"

namespace {
// Maps surface coordinates to a repeating tile, samples the shared picture there with integer
// weights, and stores the settings as tagged fields. Both evaluation calls run TileCoordinate once
// per axis and hand the results to Sample. The element owns one counted reference to its Image,
// which ChooseFile, CopyFrom and the destructor keep balanced. In an export, SaveExternals has to
// run before Write, because it produces the name that Write then stores.
constexpr uint32_t kFieldName = 0x10002;
constexpr uint32_t kFieldMode = 0x10003;
constexpr uint32_t kFieldScaleU = 0x10004;
constexpr uint32_t kFieldScaleV = 0x10005;
// Four 4-byte fields and the 256-byte name make 272 bytes, and five 8-byte field headers bring
// that to 312. Adding a field in Write means raising this too.
constexpr int32_t kPayload = 312;
// One length byte followed by room for 255 characters.
constexpr int32_t kNameField = 256;

// Two neighbouring columns (or rows) of a picture side and the weight 0..256 of the second; a
// side of one pixel samples that pixel, and nothing outside the side is ever chosen.
void Neighbours(float x, int32_t size, int32_t* i0, int32_t* i1, int32_t* w) {
    if (size < 2) {
        *i0 = *i1 = 0;
        *w = 0;
    } else if (!(x >= 0.0f)) {
        *i0 = 0, *i1 = 1, *w = 0;
    } else if (x >= float(size - 1)) {
        *i0 = size - 2, *i1 = size - 1, *w = 256;
    } else {
        *i0 = int32_t(x);
        *i1 = *i0 + 1;
        // For x = 2.75 on a side of 4 pixels the pair is 2 and 3 and the weight is 192, so three
        // quarters come from pixel 3.
        const int32_t f = int32_t((x - float(*i0)) * 256.0f);
        *w = f < 0 ? 0 : f > 256 ? 256 : f;
    }
}

// The texture's picture as the converter of an export sees it.
struct Converter : ExternalConverter {
    // Borrowed from the texture for the length of one SaveExternals call; no reference is taken.
    Image* image;
    OSIErr ConvertTo(const OSIFileSpec& target, PlugInRecord* exporter) override {
        return image->ExportWithPlugIn(target, exporter);
    }
};
} // namespace

SETexture* SETexture::Create() {
    return OSICreate<SETexture>();
}

SETexture* SETexture::CreateWithFile() {
    SETexture* e = Create();
    if (e && e->ChooseFile() != kOSINoErr) {
        delete e;
        return nullptr;
    }
    return e;
}

SETexture::~SETexture() {
    Image::Release(image);
}

// Every step that can fail comes before the old image is released, so a cancelled or failed choice
// leaves the element as it was. FindOrLoad has already counted the new reference by then, so
// choosing the same picture again cannot drop its count to zero in between.
OSIErr SETexture::ChooseFile() {
    OSIFileSpec chosen;
    if (ChooseImageFile(&chosen, nullptr) != kOSINoErr) return kOSIErrOpen;
    OSIString placed;
    if (Image::PlaceInDocument(chosen, &placed) != kOSINoErr) return kOSIErrOpen;
    Image* found = Image::FindOrLoad(placed);
    if (!found) return kOSIErrOpen;
    Image::Release(image);
    image = found;
    fileName = placed;
    return kOSINoErr;
}

float SETexture::TileCoordinate(float u, float scale, bool mirror) {
    float s = scale * 0.5f * (u - 0.5f) + 0.25f;
    // Subtracting the floor also wraps negative values upward, so -0.25 becomes 0.75. An infinite
    // or NaN coordinate becomes 0.
    s = std::isfinite(s) ? s - std::floor(s) : 0.0f;
    if (s < 0.5f) return 2.0f * s;
    return mirror ? (1.0f - s) * 2.0f : (s - 0.5f) * 2.0f;
}

void SETexture::Sample(OSIFloatColor* colour, float s, float t) const {
    const OSIImage* picture = image ? image->Picture() : nullptr;
    if (!picture) {
        *colour = {0.0f, 0.0f, 0.0f};
        return;
    }
    const int32_t width = picture->Width(), height = picture->Height();
    int32_t x0, x1, wx, y0, y1, wy;
    Neighbours(float(width) * s, width, &x0, &x1, &wx);
    // t runs upward while rows are counted from the other end, so t = 1 reads row 0.
    Neighbours((1.0f - t) * float(height), height, &y0, &y1, &wy);
    // These are copies, so the grey conversion below does not alter the picture that other
    // textures share.
    uint32_t p[4] = {picture->Row(y0)[x0], picture->Row(y0)[x1], picture->Row(y1)[x0],
                     picture->Row(y1)[x1]};
    // The top byte is alpha; it replaces all three colour bytes, so 0x80112233 turns into
    // 0x00808080.
    if (mode & kTextureAlphaGrey) {
        for (uint32_t& q : p) {
            const uint32_t a = q >> 24;
            q = a << 16 | a << 8 | a;
        }
    }
    float rgb[3];
    for (int k = 0; k < 3; ++k) {
        const int shift = 16 - 8 * k;
        auto c = [shift](uint32_t q) { return int32_t((q >> shift) & 0xFF); };
        // The two weights add up to 256, so the result stays within 0..255. Values 100 and 200
        // with wx = 64 give 32000 >> 8 = 125.
        const int32_t upper = (c(p[1]) * wx + c(p[0]) * (256 - wx)) >> 8;
        const int32_t lower = (c(p[3]) * wx + c(p[2]) * (256 - wx)) >> 8;
        int32_t result = (lower * wy + upper * (256 - wy)) >> 8;
        // Inversion comes before the amount is applied, so an amount of 0 gives black in either
        // case.
        if (mode & kTextureInvert) result = 255 - result;
        rgb[k] = float(result) * (1.0f / 255.0f) * amount;
    }
    *colour = {rgb[0], rgb[1], rgb[2]};
}

// The paint weight is 0 because the painted vertex colour has no part in a picture's colour.
void SETexture::Evaluate(OSIFloatColor* colour, float* paintWeight, float u, float v) const {
    Sample(colour, TileCoordinate(u, scaleU, mode & kTextureMirrorU),
           TileCoordinate(v, scaleV, mode & kTextureMirrorV));
    *paintWeight = 0.0f;
}

void SETexture::EvaluateColour(OSIFloatColor* colour, const OSIFloatColor&, float u,
                               float v) const {
    Sample(colour, TileCoordinate(u, scaleU, mode & kTextureMirrorU),
           TileCoordinate(v, scaleV, mode & kTextureMirrorV));
}

OSIErr SETexture::Write(OSIFile* f, int32_t* outSize) {
    if (!ChunkSizeOrWrite(outSize, kPayload)) return kOSINoErr;
    if (OSIErr err = WriteFrame(f, kPayload)) return err;
    if (OSIErr err = WriteFloatField(f, kFieldAmount, amount)) return err;
    if (OSIErr err = WriteFloatField(f, kFieldScaleU, scaleU)) return err;
    if (OSIErr err = WriteFloatField(f, kFieldScaleV, scaleV)) return err;
    if (OSIErr err = WriteLongField(f, kFieldMode, mode)) return err;
    if (OSIErr err = WriteChunkHeader(f, kFieldName, kNameField)) return err;
    // An export stores the name SaveExternals left in exportName, while a document stores the name
    // of its own picture file.
    const OSIString& stored = Object::IsExportWrite() ? exportName : fileName;
    uint8_t buffer[kNameField] = {};
    buffer[0] = uint8_t(stored.Length());
    std::memcpy(buffer + 1, stored.Chars(), size_t(stored.Length()));
    return f->Write(buffer, kNameField);
}

// A field absent from the chunk leaves its member unchanged, and an error does not undo the fields
// already read.
OSIErr SETexture::Read(OSIFile* f, int32_t payloadSize) {
    return ReadFields(f, payloadSize, [&](uint32_t tag, int32_t size, bool* known) -> OSIErr {
        switch (tag) {
        case kFieldAmount:
            *known = true;
            return ReadFloatField(f, size, &amount);
        case kFieldScaleU:
            *known = true;
            return ReadFloatField(f, size, &scaleU);
        case kFieldScaleV:
            *known = true;
            return ReadFloatField(f, size, &scaleV);
        case kFieldMode:
            *known = true;
            return ReadLongField(f, size, &mode);
        case kFieldName: {
            *known = true;
            if (size < kNameField) return kChunkErrDamaged;
            uint8_t buffer[kNameField];
            if (OSIErr err = f->Read(buffer, kNameField)) return err;
            // The length byte cannot exceed 255, so the characters stay inside the buffer; c_str()
            // also ends the name at the first zero byte.
            fileName = OSIString(
                std::string(reinterpret_cast<const char*>(buffer + 1), buffer[0]).c_str());
            return Image::SetFromPath(&image, &fileName);
        }
        default:
            return kOSINoErr;
        }
    });
}

OSIErr SETexture::CopyFrom(const ShaderElement* other) {
    // The exact type match is what makes the static_cast below valid.
    if (!other || typeid(*other) != typeid(*this)) return kOSIErrMemory;
    const auto* o = static_cast<const SETexture*>(other);
    amount = o->amount;
    scaleU = o->scaleU;
    scaleV = o->scaleV;
    mode = o->mode;
    fileName = o->fileName;
    // When both already share the image, this element holds its reference, and taking another
    // would keep the image alive for good.
    if (o->image != image) {
        Image::Release(image);
        image = o->image;
        if (image) image->TakeReference();
    }
    return kOSINoErr;
}

OSIErr SETexture::SaveExternals(const OSIFileSpec& destination, PlugInRecord* exporter) {
    // Cleared first so that a texture without an image does not carry a name over from an earlier
    // export.
    exportName.Clear();
    if (!image) return kOSINoErr;
    Converter converter;
    converter.image = image;
    return SaveExternalFile(image->name, destination, exporter, &converter, &exportName);
}
