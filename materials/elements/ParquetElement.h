// SEParquet: a basket-weave parquet floor of square blocks of planks, each plank with wood
// rings about a centre of its own and a shade of its own, from two colour sub-elements (the
// wood and the rings). Its chunk is the composite scheme with four scalars.
#pragma once
#include "materials/elements/CompositeElements.h"

class SEParquet : public SEComposite {
public:
    SEParquet();
    static SEParquet* Create();

    int32_t GetTypeId() const override { return 13; }
    int32_t GetMenuIndex() const override { return 20; }
    OSIString GetName() const override { return "Parquet"; }
    void OpenOptions(int32_t depth, ShaderElementWindow* parent) override;
    void Evaluate(OSIFloatColor* colour, float* paintWeight, float u, float v) const override;
    void EvaluateColour(OSIFloatColor* colour, const OSIFloatColor& painted, float u,
                        float v) const override;

    // The ring factor t at (u, v); the plank's own value h goes to `shade`.
    float Pattern(float u, float v, float* shade) const;

    float scale = 1.0f;
    float plankCount = 4.0f;
    float grainNoise = 0.4f;
    float grainWave = 0.4f;

protected:
    int32_t ScalarCount() const override { return 4; }
    void* Scalar(int32_t i) override;
};
