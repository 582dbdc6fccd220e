// The material's side of rendering: the constant query of every channel cached before a frame,
// channel 0 rendered into pixels for texture export, and the model views' channel evaluation.
#include <cmath>
#include <new>

#include "materials/shader/Shader.h"
#include "platform/image/OSIImage.h"
#include "scene/display/DisplaySettings.h"

namespace {
// Turns the channel trees into what rendering needs: constants and flags cached before a frame,
// finished pixels for an image, and single evaluations for the model views. PrepareRender asks
// each channel whether it is constant, sets the matching flag bits and then prepares every
// element. The cached fields are not cleared between frames, so a field counts only while its V or
// F bit is set. RenderPixels and the display hooks bypass this cache and evaluate the trees
// directly.
float Sum(const OSIFloatColor& c) {
    return c.r + c.g + c.b;
}

// Truncates rather than rounds: 0.5 gives 127.5 and so 127. The range is checked before the cast
// because converting a negative or too large float to an unsigned integer is undefined.
uint32_t ToByte(float x) {
    const float v = x * 255.0f;
    if (!(v > 0.0f)) return 0; // NaN too
    if (v >= 255.0f) return 255;
    return uint32_t(v);
}
} // namespace

OSIErr Shader::PrepareRender(float time, const OSIMatrix& view, Camera* camera) {
    renderFlags = 0;
    OSIFloatColor scratch;
    // Zero counts as an ordinary cached value for colour and specular, since black is still a
    // result to use. A channel that varies gets neither bit.
    switch (channels_[kChannelColour]->QueryConstant(&colour0)) {
    case kConstZero:
    case kConstValue:
        renderFlags |= kRenderColourV;
        break;
    case kConstPaintFactor:
        renderFlags |= kRenderColourF;
        break;
    default:
        break;
    }
    switch (channels_[kChannelSpecular]->QueryConstant(&colour1)) {
    case kConstZero:
    case kConstValue:
        renderFlags |= kRenderSpecularV;
        break;
    case kConstPaintFactor:
        renderFlags |= kRenderSpecularF;
        break;
    default:
        break;
    }
    switch (channels_[kChannelShininess]->QueryConstant(&scratch)) {
    case kConstZero:
    case kConstValue:
        renderFlags |= kRenderShininessV;
        // The three components add up to the exponent: (0.1, 0.1, 0.1) gives about 11 and white
        // about 101. The paint factor below is kept raw, without this scale and offset.
        shininess = 1.0f + 33.333f * Sum(scratch);
        break;
    case kConstPaintFactor:
        renderFlags |= kRenderShininessF;
        shininess = scratch.r;
        break;
    default:
        break;
    }
    // Unlike colour, a zero here falls to the default and sets no bit, so the channel takes no
    // part at all. Transparency and reflection follow the same rule.
    switch (channels_[kChannelLuminosity]->QueryConstant(&colour3)) {
    case kConstValue:
        renderFlags |= kRenderLuminosityOn | kRenderLuminosityV;
        break;
    case kConstPaintFactor:
        renderFlags |= kRenderLuminosityOn | kRenderLuminosityF;
        break;
    case kConstVaries:
        renderFlags |= kRenderLuminosityOn;
        break;
    default:
        break;
    }
    switch (channels_[kChannelTransparency]->QueryConstant(&scratch)) {
    case kConstValue:
        renderFlags |= kRenderTransparencyOn | kRenderTransparencyV;
        // This is the average of the components: (0.6, 0.3, 0) gives about 0.3. White stays just
        // under 1, at 0.9999.
        transparency = Sum(scratch) * 0.3333f;
        break;
    case kConstPaintFactor:
        renderFlags |= kRenderTransparencyOn | kRenderTransparencyF;
        transparency = scratch.r;
        break;
    case kConstVaries:
        renderFlags |= kRenderTransparencyOn;
        break;
    default:
        break;
    }
    switch (channels_[kChannelRefraction]->QueryConstant(&scratch)) {
    case kConstZero:
    case kConstValue:
        renderFlags |= kRenderRefractionV;
        // The components are added to a base of 1, so black gives 1.0 and (0.1, 0.2, 0.2) gives
        // 1.5.
        refraction = scratch.r + 1.0f + scratch.g + scratch.b;
        break;
    case kConstPaintFactor:
        renderFlags |= kRenderRefractionF;
        refraction = scratch.r;
        break;
    default:
        break;
    }
    switch (channels_[kChannelReflection]->QueryConstant(&colour6)) {
    case kConstValue:
        renderFlags |= kRenderReflectionOn | kRenderReflectionV;
        break;
    case kConstPaintFactor:
        renderFlags |= kRenderReflectionOn | kRenderReflectionF;
        break;
    case kConstVaries:
        renderFlags |= kRenderReflectionOn;
        break;
    default:
        break;
    }
    // A constant bump has no slope and leaves the channel off; only paint or a varying tree
    // switches it on.
    switch (channels_[kChannelBump]->QueryConstant(&scratch)) {
    case kConstPaintFactor:
    case kConstVaries:
        renderFlags |= kRenderBumpOn;
        break;
    default:
        break;
    }
    // Constant channels are prepared too. The first failure ends the loop, with the flags above
    // already set and the later elements not prepared.
    for (ShaderElement* e : channels_) {
        if (OSIErr err = e->Prepare(time, view, camera)) return err;
    }
    return kOSINoErr;
}

// Only adds bits, and PrepareRender starts by clearing all of them, so this has to be called after
// PrepareRender for the shadow bits to last.
void Shader::TakeOwnerRenderFlags(uint32_t ownerFlags) {
    if (ownerFlags & kObjectCastsShadows) renderFlags |= kRenderCastsShadows;
    if (ownerFlags & kObjectReceivesShadows) renderFlags |= kRenderReceivesShadows;
}

OSIImage* Shader::RenderToImage(int32_t width, int32_t height) {
    OSIImage* image = OSIImage::Create(width, height);
    if (image) RenderPixels(image->GetPixels(), image->Stride(), width, height);
    return image;
}

void Shader::RenderPixels(uint32_t* pixels, int32_t stride, int32_t width, int32_t height) {
    // A stride below the width would make each row overwrite the end of the one before it.
    if (!pixels || width <= 0 || height <= 0 || stride < width) return;
    const ShaderElement* root = channels_[kChannelColour];
    // The products are formed in 64 bits because four times a large width or height could overflow
    // 32.
    const float su = float(4 * int64_t(width)), sv = float(4 * int64_t(height));
    uint32_t* p = pixels;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            float r = 0.0f, g = 0.0f, b = 0.0f, alpha = 0.0f;
            for (int32_t s = 0; s < 16; ++s) {
                // The 16 samples form a 4 x 4 grid inside the pixel, with v running upwards while
                // rows run down. In a 2 x 2 image the top right pixel takes both u and v from 0.5
                // to 0.875.
                const float u = float(4 * int64_t(x) + s % 4) / su;
                const float v = float(4 * (int64_t(height) - y) - 1 - s / 4) / sv;
                OSIFloatColor c;
                float w = 0.0f;
                root->Evaluate(&c, &w, u, v);
                // The weight w is the share left to paint. Dividing by the rest restores the
                // element's full colour: 0.3 with w = 0.4 becomes 0.5. A fully painted sample is
                // left out, which also avoids dividing by zero.
                const float a = 1.0f - w;
                if (a > 0.0f) {
                    r += c.r / a;
                    g += c.g / a;
                    b += c.b / a;
                    alpha += a;
                }
            }
            // The word is laid out as 0xAARRGGBB, so opaque mid grey becomes 0xFF7F7F7F.
            p[x] = ToByte(alpha / 16.0f) << 24 | ToByte(r / 16.0f) << 16 | ToByte(g / 16.0f) << 8 |
                   ToByte(b / 16.0f);
        }
        p += stride;
    }
}

namespace {
// The model views' window on materials.
class MaterialDisplayHooks : public DisplayMaterialHooks {
public:
    void Evaluate(Object* material, int32_t channel, float u, float v, float colour[3],
                  float* weight) override {
        const ShaderElement* e = Root(material, channel);
        if (!e) {
            colour[0] = colour[1] = colour[2] = 0.0f;
            *weight = 0.0f;
            return;
        }
        OSIFloatColor c;
        e->Evaluate(&c, weight, u, v);
        colour[0] = c.r;
        colour[1] = c.g;
        colour[2] = c.b;
    }
    void EvaluateColour(Object* material, int32_t channel, const float input[3], float u, float v,
                        float colour[3]) override {
        const ShaderElement* e = Root(material, channel);
        if (!e) {
            colour[0] = colour[1] = colour[2] = 0.0f;
            return;
        }
        OSIFloatColor c;
        e->EvaluateColour(&c, {input[0], input[1], input[2]}, u, v);
        colour[0] = c.r;
        colour[1] = c.g;
        colour[2] = c.b;
    }

private:
    // Null for a null object, an object that is not a Shader or a channel out of range; both
    // callers then answer black. The element still belongs to the material.
    static const ShaderElement* Root(Object* material, int32_t channel) {
        auto* shader = dynamic_cast<Shader*>(material);
        ShaderElement** slot = shader ? shader->GetChannel(channel) : nullptr;
        return slot ? *slot : nullptr;
    }
};

// Registered by address, so it has static lifetime rather than living inside the registering
// function.
MaterialDisplayHooks gHooks;
} // namespace

void RegisterMaterialDisplayHooks() {
    DisplayMaterialHooks::Register(&gHooks);
}
