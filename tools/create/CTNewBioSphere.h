// The BioSphere creation tool: the press fixes the centre, the drag the radius (three circles
// show the sphere), the release builds; with fixed size a click builds with the stored radius.
// A radius below 0.01 (a release at the press point) or a lattice a document could not hold
// makes nothing and beeps.
#pragma once
#include <vector>

#include "tools/create/CTNewMesh.h"

class CTNewBioSphere : public CT {
public:
    static constexpr uint16_t kOptionsTemplate = 6011;
    static constexpr float kMinRadius = 0.01f;

    CTNewBioSphere();
    int32_t OpenOptions() override;
    int32_t HasOptions() override { return 1; }
    int32_t MouseDown(ToolContext* context) override;
    int32_t MouseDrag(ToolContext* context) override;
    int32_t MouseUp(ToolContext* context) override;
    void DrawFeedback(OSIContext* context, ToolContext*) override;
    void BuildBioSphere();
    std::vector<CTOptionField> OptionFields();

    int32_t gridX = 32, gridY = 32, gridZ = 32;
    int32_t fixedSize = 0;
    float radius = 50.0f;
    int32_t dragging = 0;
    OSIVector3 centre{};
    OSIVector3 current{};
};

class CTNewBioSphereOptions : public CTNewMeshOptions {
public:
    explicit CTNewBioSphereOptions(CTNewBioSphere* tool)
        : CTNewMeshOptions(CTNewBioSphere::kOptionsTemplate, tool->OptionFields()) {}
};
