// The base of the wax primitive tools: a press fixes the centre, a drag the half edge (the
// larger horizontal distance), the release builds; with build-on-click a press builds a Wax of
// the click size at once. The builder samples the primitive's density 6 x 6 x 6 times per
// interior grid point over the box -1..1; the border keeps -1 so the surface closes. Grid
// sizes a Wax may not have (below 3, above 1024, or more values than a document can hold) are
// refused with a beep before anything is allocated.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/types/OSIString.h"
#include "platform/types/OSIVector.h"
#include "tools/create/CTNewMesh.h"

class Object;
class Wax;

class CTNewWax : public CT {
public:
    static constexpr uint16_t kOptionsTemplate = 6004;
    static constexpr int32_t kSamples = 6; // per axis and grid point

    CTNewWax() = default;
    int32_t OpenOptions() override;
    int32_t HasOptions() override { return 1; }
    int32_t MouseDown(ToolContext* context) override;
    int32_t MouseDrag(ToolContext* context) override;
    int32_t MouseUp(ToolContext* context) override;
    void DrawFeedback(OSIContext* context, ToolContext*) override;

    virtual void BuildWax();
    // 1.5 inside the primitive, 0 outside, in the box -1..1 (y up).
    virtual float Density(const OSIVector3&) { return 1.5f; }
    virtual OSIString GetObjectName() { return "Wax"; }

    // The mean density of the 216 samples from the corner in steps of `step`.
    float SampleVoxel(const OSIVector3& corner, const OSIVector3& step);
    // The wire cube of half-size `halfSize` around the press point.
    void DrawBox(OSIContext* context, float halfSize);
    std::vector<CTOptionField> OptionFields();

    int32_t gridX = 24, gridY = 24, gridZ = 24;
    int32_t buildOnClick = 0;
    float clickSize = 100.0f;
    int32_t dragging = 0;
    OSIVector3 pressPoint{};
    OSIVector3 dragOffset{};
    float radius = 0.0f;

protected:
    // The grid size allowed (else one beep) and the Wax made (else 257 reported); null either way.
    Wax* CreateWax();
    // Size, placement, name, surface, first key and the undo step of the new Wax.
    void EnterWax(Wax* wax, const OSIString& name);
};

// The options window of a wax tool (template 6004).
class CTNewWaxOptions : public CTNewMeshOptions {
public:
    explicit CTNewWaxOptions(CTNewWax* tool)
        : CTNewMeshOptions(CTNewWax::kOptionsTemplate, tool->OptionFields()) {}
};

// A new object's first key at the current time and its 'NEW '/'DEL ' undo step; a key that
// cannot be stored is reported (257) and the object deleted again.
void CTKeyNewObject(Object* object);

// Previews in opaque black: a line strip of 37 points (the last closing it) at the angles
// i x 2 x 3.14159 / 36, the point of each angle (sine and cosine) given by `at`; and three
// circles of radius r about c, in the horizontal, the x-y and the y-z plane.
void CTDrawAngleStrip(OSIContext* context,
                      const std::function<OSIVector3(float cosine, float sine)>& at);
void CTDrawThreeCircles(OSIContext* context, const OSIVector3& c, float r);
