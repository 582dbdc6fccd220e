// The mesh creation tools of the Composer: sphere and plane (press, drag, release), cylinder,
// box, cone and torus (the three-click protocol), each with its options window. A build with a
// count outside its range beeps and makes nothing; a mesh that cannot be made is reported.
#pragma once
#include <vector>

#include "platform/types/OSICreate.h"
#include "tools/create/CTNewMesh.h"

// An options window from its tool's template, bound to the tool's OptionFields().
template <class T, uint16_t Template> class CTNewMeshOptionsOf : public CTNewMeshOptions {
public:
    static constexpr uint16_t kTemplate = Template;
    explicit CTNewMeshOptionsOf(T* tool) : CTNewMeshOptions(kTemplate, tool->OptionFields()) {}
};

// A mesh creation tool (on Base) that has that options window and opens it.
template <class Base, class Tool, uint16_t Template> class CTWithMeshOptions : public Base {
public:
    using Options = CTNewMeshOptionsOf<Tool, Template>;
    int32_t OpenOptions() override {
        (void)OSICreate<Options>(static_cast<Tool*>(this)); // it deletes itself once closed
        return 0;
    }
    int32_t HasOptions() override { return 1; }
};

class CTNewMeshSphere : public CTWithMeshOptions<CT, CTNewMeshSphere, 6002> {
public:
    CTNewMeshSphere();
    int32_t MouseDown(ToolContext* context) override;
    int32_t MouseDrag(ToolContext* context) override;
    int32_t MouseUp(ToolContext* context) override;
    void DrawFeedback(OSIContext* context, ToolContext*) override;
    void BuildSphere();
    std::vector<CTOptionField> OptionFields();

    int32_t generated = 0;
    int32_t segments = 24;     // N
    int32_t subdivisions = 24; // n, pole to pole
    int32_t buildOnPress = 0;
    float defaultRadius = 50.0f;
    int32_t dragging = 0;
    OSIVector3 centre{};
    OSIVector3 current{};
};

class CTNewMeshCylinder : public CTWithMeshOptions<CTNewMesh3Points, CTNewMeshCylinder, 6003> {
public:
    CTNewMeshCylinder();
    void DrawFeedback(OSIContext* context, ToolContext*) override;
    void BuildMesh() override;
    std::vector<CTOptionField> OptionFields();

    int32_t generated = 0;
    int32_t segments = 24;
    int32_t heightSegments = 4;
    int32_t capRings = 4;
    int32_t rimDoubling = 1;
    float defaultRadius = 50.0f;
    float defaultHeight = 100.0f;
};

class CTNewMeshTorus : public CTWithMeshOptions<CTNewMesh3Points, CTNewMeshTorus, 6007> {
public:
    CTNewMeshTorus();
    void DrawFeedback(OSIContext* context, ToolContext*) override;
    void BuildMesh() override;
    std::vector<CTOptionField> OptionFields();

    int32_t tubeSegments = 24; // M
    int32_t ringSegments = 24; // N
    float defaultRingRadius = 100.0f;
    float defaultTubeRadius = 25.0f;
};

class CTNewMeshCube : public CTWithMeshOptions<CTNewMesh3Points, CTNewMeshCube, 6005> {
public:
    CTNewMeshCube();
    void DrawFeedback(OSIContext* context, ToolContext*) override;
    void BuildMesh() override;
    std::vector<CTOptionField> OptionFields();

    int32_t generate = 0;
    int32_t subdivisions = 12;
    int32_t splitEdges = 1;
    float presetWidth = 100.0f;
    float presetHeight = 100.0f;
    float presetDepth = 100.0f;
};

class CTNewMeshCone : public CTWithMeshOptions<CTNewMesh3Points, CTNewMeshCone, 6008> {
public:
    CTNewMeshCone();
    void DrawFeedback(OSIContext* context, ToolContext*) override;
    void BuildMesh() override;
    std::vector<CTOptionField> OptionFields();

    int32_t lathe = 0;
    int32_t segments = 24;
    int32_t sideSteps = 4;
    int32_t baseSteps = 4;
    int32_t sharpEdges = 1;
    float presetRadius = 50.0f;
    float presetHeight = 100.0f;
};

class CTNewMeshPlane : public CTWithMeshOptions<CT, CTNewMeshPlane, 6014> {
public:
    CTNewMeshPlane();
    int32_t MouseDown(ToolContext* context) override;
    int32_t MouseDrag(ToolContext* context) override;
    int32_t MouseUp(ToolContext* context) override;
    void DrawFeedback(OSIContext* context, ToolContext*) override;
    void BuildPlane();
    std::vector<CTOptionField> OptionFields();

    int32_t subdivisions = 32;
    int32_t buildOnPress = 0;
    float sizeX = 100.0f;
    float sizeZ = 100.0f;
    int32_t dragging = 0;
    OSIVector3 start{};
    OSIVector3 current{};
    int32_t flatAxis = 1;
};

using CTNewMeshSphereOptions = CTNewMeshSphere::Options;
using CTNewMeshCylinderOptions = CTNewMeshCylinder::Options;
using CTNewMeshCubeOptions = CTNewMeshCube::Options;
using CTNewMeshTorusOptions = CTNewMeshTorus::Options;
using CTNewMeshConeOptions = CTNewMeshCone::Options;
using CTNewMeshPlaneOptions = CTNewMeshPlane::Options;
