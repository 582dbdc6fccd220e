// SETexture: a picture file shown on a surface, tiled a chosen number of times in u and v with
// every second tile optionally mirrored. It holds one counted reference to the shared Image of
// its file and stores only the file's name; the file travels beside saved documents and
// exports.
#pragma once
#include "materials/elements/ShaderElement.h"

class Image;

// Mode flags.
constexpr int32_t kTextureMirrorU = 0x1;
constexpr int32_t kTextureMirrorV = 0x2;
constexpr int32_t kTextureAlphaGrey = 0x4;
constexpr int32_t kTextureInvert = 0x8;

class SETexture : public ShaderElement {
public:
    static SETexture* Create();
    // A texture of a picture the user chooses; null when cancelled or unusable.
    static SETexture* CreateWithFile();
    ~SETexture() override; // releases the Image

    int32_t GetTypeId() const override { return 2; }
    int32_t GetMenuIndex() const override { return 9; }
    void OpenOptions(int32_t depth, ShaderElementWindow* parent) override;
    void Evaluate(OSIFloatColor* colour, float* paintWeight, float u, float v) const override;
    void EvaluateColour(OSIFloatColor* colour, const OSIFloatColor& painted, float u,
                        float v) const override;
    [[nodiscard]] OSIErr Write(OSIFile* f, int32_t* outSize) override;
    [[nodiscard]] OSIErr Read(OSIFile* f, int32_t payloadSize) override;
    [[nodiscard]] OSIErr CopyFrom(const ShaderElement* other) override;
    [[nodiscard]] OSIErr SaveExternals(const OSIFileSpec& destination,
                                       PlugInRecord* exporter) override;

    // Asks for a picture and takes it; 1 when cancelled or the picture cannot be used.
    [[nodiscard]] OSIErr ChooseFile();
    // The colour at tile coordinates (s, t) in 0..1, with the mode's alpha and inversion and
    // the amount; black without a picture.
    void Sample(OSIFloatColor* colour, float s, float t) const;
    // Surface coordinate to tile coordinate for one axis.
    static float TileCoordinate(float u, float scale, bool mirror);

    float scaleU = 1.0f;
    float scaleV = 1.0f;
    int32_t mode = kTextureMirrorU | kTextureMirrorV;
    OSIString fileName;
    OSIString exportName;
    Image* image = nullptr;
};
