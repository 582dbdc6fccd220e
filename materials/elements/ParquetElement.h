// SEParquet: a basket-weave parquet floor of square blocks of planks, each plank with wood
// rings about a centre of its own and a shade of its own, from two colour sub-elements.
#pragma once
#include "materials/elements/ShaderElement.h"

class SEParquet : public ShaderElement {
public:
    SEParquet();
    ~SEParquet() override;
    static SEParquet* Create();

    int32_t GetTypeId() const override { return 13; }
    int32_t GetMenuIndex() const override { return 20; }
    OSIString GetName() const override { return "Parquet"; }
    // The options window comes with the window layer; until then nothing opens.
    void OpenOptions(int32_t depth, ShaderElementWindow* parent) override;
    void Evaluate(OSIFloatColor* colour, float* paintWeight, float u, float v) const override;
    void EvaluateColour(OSIFloatColor* colour, const OSIFloatColor& painted, float u,
                        float v) const override;
    [[nodiscard]] OSIErr Prepare(float time, const OSIMatrix& view, Camera* camera) override;
    void Finish(float time) override;
    [[nodiscard]] OSIErr Write(OSIFile* f, int32_t* outSize) override;
    [[nodiscard]] OSIErr Read(OSIFile* f, int32_t payloadSize) override;
    [[nodiscard]] OSIErr CopyFrom(const ShaderElement* other) override;
    [[nodiscard]] OSIErr SaveExternals(const OSIFileSpec& destination,
                                       PlugInRecord* exporter) override;

    // The ring factor t at (u, v); the plank's own value h goes to `shade`.
    float Pattern(float u, float v, float* shade) const;

    ShaderElement* Sub(int32_t k) const { return sub_[k]; }
    void SetSub(int32_t k, ShaderElement* element); // deletes the element it replaces

    float scale = 1.0f;
    float plankCount = 4.0f;
    float grainNoise = 0.4f;
    float grainWave = 0.4f;

private:
    ShaderElement* sub_[2] = {nullptr, nullptr};
};
