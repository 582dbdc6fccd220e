// The height-map projection tools: the whole edited mesh raised or sunk by the grey levels of
// the height-image palette's image, wrapped onto it by a planar, cylindrical or spherical
// projection in the view frame of the drag. A horizontal drag sets a signed amount; every drag
// recomputes the mesh from its keyframe now, mouse up commits it with undo and records one
// step (the view matrix, the drag's x and the palette's channel mask, brightness and contrast).
#pragma once
#include <cstdint>

#include "app/tools/Tool.h"
#include "platform/types/OSIBox.h"

class OSIFile;

// The recorded step's payload, after the id and the size 80.
struct ReliefworksMapStep {
    static constexpr int32_t kPayloadSize = 80;

    OSIMatrix matrix{};
    float x = 0.5f;
    uint32_t channelMask = 0;
    float brightness = 0.0f;
    float contrast = 0.0f;

    [[nodiscard]] OSIErr ReadPayload(OSIFile& f);
    [[nodiscard]] OSIErr WritePayload(OSIFile& f) const;
    // A finite matrix that can be inverted and finite values.
    bool IsUsable() const;
};

class ReliefworksMap : public Tool {
public:
    enum class Projection { kPlanar, kCylindrical, kSpherical };

    // A mesh with a keyframe now, while the palette holds a picture.
    int32_t AcceptsObject(Object* object) override;
    int32_t NeedsKeyFrame() override { return 1; }
    int32_t MouseDown(ToolContext* c) override;
    int32_t MouseDrag(ToolContext* c) override;
    int32_t MouseUp(ToolContext* c) override;
    // The unclamped amount in percent, three decimals.
    void StatusText(ToolContext* c, OSIString& text) override;
    // A payload other than 80 bytes is passed over with status 1; a payload that cannot be read
    // or used (status 1) changes nothing. The stream is left at the payload's end, and the
    // palette holds its own settings again, on every path.
    [[nodiscard]] OSIErr ReplayStep(OSIFile* stream, int32_t size, ToolContext* c) override;
    [[nodiscard]] OSIErr EditStep(OSIFile* taskFile, int32_t stepOffset) override;
    // "<name>   <amount in percent>"; the stream's status (text untouched) when it cannot be read.
    [[nodiscard]] OSIErr DescribeStep(OSIFile* stream, int32_t size, OSIString& text) override;

    // The displacement of every vertex from its keyframe position by the amount a in -1..1.
    virtual void ApplyProjection(Object*, const OSIBox3&, const OSIMatrix&, float) {}

    // The amount of a drag's x: 2x - 1 held to -1..1.
    static float Amount(float x);
    // The shown percentage of a step's x: (x - 0.5) x 200, not clamped.
    static float Percent(float x);

    OSIBox3 viewBounds{};

protected:
    // The displacement along the projection's direction, shared by the three leaves.
    static void Project(Object* object, const OSIBox3& bounds, const OSIMatrix& m, float a,
                        Projection kind);
};

class ReliefworksMapPlanar : public ReliefworksMap {
public:
    ReliefworksMapPlanar();
    void ApplyProjection(Object* o, const OSIBox3& b, const OSIMatrix& m, float a) override {
        Project(o, b, m, a, Projection::kPlanar);
    }
};

class ReliefworksMapCylindric : public ReliefworksMap {
public:
    ReliefworksMapCylindric();
    void ApplyProjection(Object* o, const OSIBox3& b, const OSIMatrix& m, float a) override {
        Project(o, b, m, a, Projection::kCylindrical);
    }
};

class ReliefworksMapSpheric : public ReliefworksMap {
public:
    ReliefworksMapSpheric();
    void ApplyProjection(Object* o, const OSIBox3& b, const OSIMatrix& m, float a) override {
        Project(o, b, m, a, Projection::kSpherical);
    }
};
