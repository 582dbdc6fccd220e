// Shader: the material of a geometry object ('SHDR'): eight channels, each the root of a shader
// element tree, with the flags and constants cached for the renderer before each frame.
#pragma once
#include <cstdint>

#include "materials/elements/ShaderElement.h"
#include "scene/object/Object.h"

class OSIImage;

// Channels.
constexpr int32_t kChannelColour = 0;
constexpr int32_t kChannelSpecular = 1;
constexpr int32_t kChannelShininess = 2;
constexpr int32_t kChannelLuminosity = 3;
constexpr int32_t kChannelTransparency = 4;
constexpr int32_t kChannelRefraction = 5;
constexpr int32_t kChannelReflection = 6;
constexpr int32_t kChannelBump = 7;
constexpr int32_t kChannelCount = 8;

// Render flag bits: a cached value (V), a cached factor of the painted colour (F), or the
// channel taking part at all (On).
constexpr uint32_t kRenderColourV = 0x1, kRenderColourF = 0x2;
constexpr uint32_t kRenderSpecularV = 0x4, kRenderSpecularF = 0x8;
constexpr uint32_t kRenderShininessV = 0x10, kRenderShininessF = 0x20;
constexpr uint32_t kRenderLuminosityV = 0x40, kRenderLuminosityF = 0x80;
constexpr uint32_t kRenderLuminosityOn = 0x100, kRenderTransparencyOn = 0x200;
constexpr uint32_t kRenderTransparencyV = 0x400, kRenderTransparencyF = 0x800;
constexpr uint32_t kRenderRefractionV = 0x1000, kRenderRefractionF = 0x2000;
constexpr uint32_t kRenderReflectionOn = 0x4000;
constexpr uint32_t kRenderReflectionV = 0x8000, kRenderReflectionF = 0x10000;
constexpr uint32_t kRenderBumpOn = 0x20000;
constexpr uint32_t kRenderReceivesShadows = 0x40000000; // set by the owning object
constexpr uint32_t kRenderCastsShadows = 0x80000000;

class Shader : public Object {
public:
    // Null when memory runs short; never throws.
    static Shader* Create();
    // Joins 'SHDR' to the object factory and lets the model views show materials.
    static void RegisterType();

    Shader(); // throws when a default channel element cannot be made
    ~Shader() override;

    // The address of channel slot `index` (0-7), null for any other index.
    ShaderElement** GetChannel(int32_t index);
    // Replaces channel `index`'s element, deleting the old one; false (element not taken) for
    // a bad index or a null element.
    bool SetChannel(int32_t index, ShaderElement* element);
    // Trades every channel's element with the other material's; nothing is copied or deleted.
    void ExchangeChannels(Shader* other);

    // Channel 0 rendered into a new image of that size; null when it cannot be made.
    OSIImage* RenderToImage(int32_t width, int32_t height);
    // Fills a block of pixels (rows top-down, stride in pixels) from channel 0, 16 samples
    // each; the alpha is the share not left to the painted colour.
    void RenderPixels(uint32_t* pixels, int32_t stride, int32_t width, int32_t height);

    // ---- Object interface ----
    MeshVertex* TransformToView(const OSIMatrix& matrix) override;
    [[nodiscard]] OSIErr PrepareRender(float time, const OSIMatrix& view, Camera* camera) override;
    void EndRender(float time) override; // the channels' Finish
    // Bit 31 when the owner casts shadows (0x100), bit 30 when it receives them (0x200).
    void TakeOwnerRenderFlags(uint32_t ownerFlags) override;
    [[nodiscard]] OSIErr Write(OSIFile* f, int32_t* outSize, uint32_t mask) override;
    [[nodiscard]] OSIErr Read(OSIFile* f, int32_t bodySize) override;
    [[nodiscard]] OSIErr PrepareSave(const OSIFileSpec& destination,
                                     PlugInRecord* exporter) override;
    [[nodiscard]] OSIErr CopyFrom(Object* other) override;

    // The cache of PrepareRender, read by the renderer.
    uint32_t renderFlags = 0;
    OSIFloatColor colour0{0.0f, 0.0f, 0.0f};
    OSIFloatColor colour1{0.0f, 0.0f, 0.0f};
    float shininess = 0.0f;
    OSIFloatColor colour3{0.0f, 0.0f, 0.0f};
    float transparency = 0.0f;
    float refraction = 0.0f;
    OSIFloatColor colour6{0.0f, 0.0f, 0.0f};

private:
    ShaderElement* channels_[kChannelCount] = {};
};
