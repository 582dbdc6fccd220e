// The four elements that do not depend on the surface position: the empty element, the painted
// vertex colour, a constant colour and a constant grey level.
#pragma once
#include "materials/elements/ShaderElement.h"

// Contributes neither colour nor paint. Evaluation ignores `amount`, which is kept only so that it
// survives CopyFrom.
class SENone : public ShaderElement {
public:
    // Since the chunk carries no amount, this zero is also what an element read from a file ends
    // up with.
    SENone() { amount = 0.0f; }
    static SENone* Create();
    // This id is written into the chunk and is the key of CreateByType, used for reading and for
    // cloning. It must stay equal to the case that creates this class, or saved and cloned
    // elements would come back as another type.
    int32_t GetTypeId() const override { return 19; }
    // Must match the CreateByMenuIndex entry that makes this class, since ReplaceFromPopUp sets
    // the pop-up from this value after a choice.
    int32_t GetMenuIndex() const override { return 6; }
    // The return value says how `colour` is to be understood: as black, as a finished colour or,
    // for SEPaint, as a factor in the red component.
    int32_t QueryConstant(OSIFloatColor* colour) const override;
    void OpenOptions(int32_t depth, ShaderElementWindow* parent) override;
    void Evaluate(OSIFloatColor* colour, float* paintWeight, float u, float v) const override;
    void EvaluateColour(OSIFloatColor* colour, const OSIFloatColor& painted, float u,
                        float v) const override;
    [[nodiscard]] OSIErr Write(OSIFile* f, int32_t* outSize) override;
    [[nodiscard]] OSIErr Read(OSIFile* f, int32_t payloadSize) override;
    [[nodiscard]] OSIErr CopyFrom(const ShaderElement* other) override;
};

// Stands for the colour painted on the surface. Evaluate returns it as a weight for the caller to
// apply, while EvaluateColour is given the painted colour and can return a colour directly.
class SEPaint : public ShaderElement {
public:
    static SEPaint* Create();
    int32_t GetTypeId() const override { return 0; }
    int32_t GetMenuIndex() const override { return 8; }
    int32_t QueryConstant(OSIFloatColor* colour) const override;
    void OpenOptions(int32_t depth, ShaderElementWindow* parent) override;
    void Evaluate(OSIFloatColor* colour, float* paintWeight, float u, float v) const override;
    void EvaluateColour(OSIFloatColor* colour, const OSIFloatColor& painted, float u,
                        float v) const override;
    [[nodiscard]] OSIErr Write(OSIFile* f, int32_t* outSize) override;
    [[nodiscard]] OSIErr Read(OSIFile* f, int32_t payloadSize) override;
    [[nodiscard]] OSIErr CopyFrom(const ShaderElement* other) override;
};

// A fixed colour scaled by `amount` on evaluation. The two are stored as separate fields, so
// changing the amount does not lose the colour.
class SEColor : public ShaderElement {
public:
    static SEColor* Create();
    // Returns null when the element cannot be created. The amount is left as constructed.
    static SEColor* CreateRGB(float r, float g, float b);
    int32_t GetTypeId() const override { return 1; }
    // 0 white, 1 black, 2 red, 3 green, 4 blue by exact colour, 5 any other.
    int32_t GetMenuIndex() const override;
    int32_t QueryConstant(OSIFloatColor* colour) const override;
    void OpenOptions(int32_t depth, ShaderElementWindow* parent) override;
    void Evaluate(OSIFloatColor* colour, float* paintWeight, float u, float v) const override;
    void EvaluateColour(OSIFloatColor* colour, const OSIFloatColor& painted, float u,
                        float v) const override;
    [[nodiscard]] OSIErr Write(OSIFile* f, int32_t* outSize) override;
    [[nodiscard]] OSIErr Read(OSIFile* f, int32_t payloadSize) override;
    // Fails unless `other` is exactly an SEColor, because the colour exists only in this class.
    [[nodiscard]] OSIErr CopyFrom(const ShaderElement* other) override;

    // The unscaled colour. It is not clamped here or on evaluation, and GetMenuIndex compares it
    // exactly with the presets.
    OSIFloatColor colour{1.0f, 1.0f, 1.0f};
};

// The amount is the value.
class SEValue : public ShaderElement {
public:
    static SEValue* Create();
    // Stores `value` in `amount`, so no further field is needed in the chunk or in CopyFrom.
    // Returns null when creation fails.
    static SEValue* CreateValue(float value);
    int32_t GetTypeId() const override { return 18; }
    int32_t GetMenuIndex() const override { return 7; }
    int32_t QueryConstant(OSIFloatColor* colour) const override;
    void OpenOptions(int32_t depth, ShaderElementWindow* parent) override;
    void Evaluate(OSIFloatColor* colour, float* paintWeight, float u, float v) const override;
    void EvaluateColour(OSIFloatColor* colour, const OSIFloatColor& painted, float u,
                        float v) const override;
    [[nodiscard]] OSIErr Write(OSIFile* f, int32_t* outSize) override;
    [[nodiscard]] OSIErr Read(OSIFile* f, int32_t payloadSize) override;
    [[nodiscard]] OSIErr CopyFrom(const ShaderElement* other) override;
};
