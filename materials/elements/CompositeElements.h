// The composite bases: elements that own one to three sub-element trees and a few scalar
// parameters. SEComposite does all they share (default sub-elements, deleting the tree, the
// chunk with nested sub-element chunks, copying, passing preparation and saving on); the six
// bases name their sub-elements, parameters, defaults and tags.
#pragma once
#include "materials/elements/ShaderElement.h"

class SEComposite : public ShaderElement {
public:
    ~SEComposite() override;

    [[nodiscard]] OSIErr Prepare(float time, const OSIMatrix& view, Camera* camera) override;
    void Finish(float time) override;
    [[nodiscard]] OSIErr Write(OSIFile* f, int32_t* outSize) override;
    [[nodiscard]] OSIErr Read(OSIFile* f, int32_t payloadSize) override;
    [[nodiscard]] OSIErr CopyFrom(const ShaderElement* other) override;
    [[nodiscard]] OSIErr SaveExternals(const OSIFileSpec& destination,
                                       PlugInRecord* exporter) override;

    int32_t SubCount() const { return subCount_; }
    ShaderElement* Sub(int32_t k) const { return sub_[k]; }
    // The slot of sub-element k (for a replacement in place), null for another k.
    ShaderElement** SubSlot(int32_t k) { return k >= 0 && k < subCount_ ? &sub_[k] : nullptr; }
    // Puts an element into slot k, deleting the one it held.
    void SetSub(int32_t k, ShaderElement* element);

protected:
    // Makes the default sub-elements, white/black/... as given; throws (having deleted what
    // it made) when one cannot be made.
    SEComposite(int32_t count, const OSIFloatColor* defaults);

    // The scalar parameters after the amount, in tag order from 0x10002: each 4 bytes (a float
    // or, for the tile flag word, an integer).
    virtual int32_t ScalarCount() const { return 0; }
    virtual void* Scalar(int32_t) { return nullptr; }
    const void* Scalar(int32_t i) const { return const_cast<SEComposite*>(this)->Scalar(i); }

private:
    int32_t subCount_;
    ShaderElement* sub_[3] = {nullptr, nullptr, nullptr};
};

// Two sub-elements, white and black; no parameters.
class SE2Subs : public SEComposite {
public:
    void OpenOptions(int32_t depth, ShaderElementWindow* parent) override;

protected:
    SE2Subs();
};

// Two sub-elements, white and black, and the scale of the pattern.
class SE2SubsScl : public SEComposite {
public:
    void OpenOptions(int32_t depth, ShaderElementWindow* parent) override;
    float scale = 1.0f;

protected:
    SE2SubsScl();
    int32_t ScalarCount() const override { return 1; }
    void* Scalar(int32_t) override { return &scale; }
};

// Two sub-elements, white and black, the scale and the turbulence of the bands.
class SE2SubsSclTrb : public SEComposite {
public:
    void OpenOptions(int32_t depth, ShaderElementWindow* parent) override;
    float scale = 1.0f;
    float turbulence = 0.5f;

protected:
    SE2SubsSclTrb();
    int32_t ScalarCount() const override { return 2; }
    void* Scalar(int32_t i) override;
};

// Tiles, alternate tiles and joints (white, red, black), the alternate flag, two scales and
// the joint width and softness.
constexpr int32_t kTileAlternate = 0x1;

class SE3Subs : public SEComposite {
public:
    void OpenOptions(int32_t depth, ShaderElementWindow* parent) override;
    int32_t tileFlags = 0;
    float scaleU = 1.0f;
    float scaleV = 1.0f;
    float jointWidth = 0.0f;
    float jointSoftness = 0.0f;

protected:
    SE3Subs();
    int32_t ScalarCount() const override { return 5; }
    void* Scalar(int32_t i) override;
};

// Two inputs and a mix control: white, red and black.
class SE3SubsMix : public SEComposite {
public:
    void OpenOptions(int32_t depth, ShaderElementWindow* parent) override;

protected:
    SE3SubsMix();
};

// One sub-element, white, and a value for the strength of the distortion.
class SE1SubsVal : public SEComposite {
public:
    void OpenOptions(int32_t depth, ShaderElementWindow* parent) override;
    float value = 0.5f;

protected:
    SE1SubsVal();
    int32_t ScalarCount() const override { return 1; }
    void* Scalar(int32_t) override { return &value; }
};
