// The texture-projection tools of the Mapper workspace: the three projections from the view
// (planar, cylindrical, spherical) on a mesh, BioSphere or wax object, and the drag and scale
// of a mesh's u, v from its keyframe. Each commits one undo step at mouse up and records one
// task step, which it replays.
#pragma once
#include <cstdint>

#include "app/tools/Tool.h"

// The base of the projection tools: the object's flag word from mouse down to mouse up.
class MapperMap : public Tool {
public:
    static constexpr int32_t kPayloadSize = 64; // the event's matrix, 16 floats

    int32_t AcceptsObject(Object* object) override;
    int32_t NeedsKeyFrame() override { return 1; }
    int32_t MouseDown(ToolContext* c) override;
    int32_t MouseDrag(ToolContext* c) override;
    int32_t MouseUp(ToolContext* c) override;
    // The matrix into the context, then mouse down, drag and up. A payload of another size is
    // skipped with status 1, and so is a matrix that is not finite or cannot be inverted.
    [[nodiscard]] OSIErr ReplayStep(OSIFile* stream, int32_t size, ToolContext* c) override;

    virtual void ApplyProjection(Object*, const OSIMatrix&) {}

    uint32_t flagsAtDown = 0;
    uint32_t flagsAtUp = 0;
};

class MapperMapPlanar : public MapperMap {
public:
    MapperMapPlanar();
    void ApplyProjection(Object* object, const OSIMatrix& m) override;
};

class MapperMapCylindric : public MapperMap {
public:
    MapperMapCylindric();
    void ApplyProjection(Object* object, const OSIMatrix& m) override;
};

class MapperMapSpheric : public MapperMap {
public:
    MapperMapSpheric();
    void ApplyProjection(Object* object, const OSIMatrix& m) override;
};

// What the drag and scale tools share: a mesh with a keyframe now; each drag recomputes every
// u, v from the keyframe's; the commit and the step of 1 or 2 floats.
class MapperMapAdjust : public Tool {
public:
    int32_t AcceptsObject(Object* object) override { return AcceptsKeyedMesh(object); }
    int32_t NeedsKeyFrame() override { return 1; }
    int32_t MouseDown(ToolContext*) override { return 0; }
    int32_t MouseDrag(ToolContext* c) override;
    int32_t MouseUp(ToolContext* c) override;
    // The recorded values, then mouse down, drag and up from them. A payload of another size is
    // skipped with status 1, and so are values that are not finite.
    [[nodiscard]] OSIErr ReplayStep(OSIFile* stream, int32_t size, ToolContext* c) override;

    bool fromStep = false;

protected:
    explicit MapperMapAdjust(int32_t count) : count_(count) {}
    // The tool's values from the drag (unless they came from a step).
    virtual void ValuesFromDrag(const ToolContext& c) = 0;
    // The step's values (count_ floats) out of and into the tool.
    virtual void GetValues(float* values) const = 0;
    virtual void SetValues(const float* values) = 0;
    // One vertex's u, v from its keyframe record's.
    virtual void Adjust(float ku, float kv, float& u, float& v) const = 0;

private:
    int32_t count_;
};

class MapperMapDrag : public MapperMapAdjust {
public:
    MapperMapDrag();
    float offsetU = 0.0f;
    float offsetV = 0.0f;

private:
    void ValuesFromDrag(const ToolContext& c) override;
    void GetValues(float* values) const override;
    void SetValues(const float* values) override;
    void Adjust(float ku, float kv, float& u, float& v) const override;
};

class MapperMapScale : public MapperMapAdjust {
public:
    MapperMapScale();
    float scaleFactor = 1.0f;

private:
    void ValuesFromDrag(const ToolContext& c) override;
    void GetValues(float* values) const override;
    void SetValues(const float* values) override;
    void Adjust(float ku, float kv, float& u, float& v) const override;
};
