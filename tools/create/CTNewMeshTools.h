// The mesh creation tools of the Composer: sphere and plane (press, drag, release), cylinder,
// box, cone and torus (the three-click protocol), each with its options window. A build with a
// count outside its range beeps and makes nothing; a mesh that cannot be made is reported.
#pragma once
#include <vector>

#include "tools/create/CTNewMesh.h"

class CTNewMeshSphere : public CT {
public:
    CTNewMeshSphere();
    int32_t OpenOptions() override;
    int32_t HasOptions() override { return 1; }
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

class CTNewMeshCylinder : public CTNewMesh3Points {
public:
    CTNewMeshCylinder();
    int32_t OpenOptions() override;
    int32_t HasOptions() override { return 1; }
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

class CTNewMeshTorus : public CTNewMesh3Points {
public:
    CTNewMeshTorus();
    int32_t OpenOptions() override;
    int32_t HasOptions() override { return 1; }
    void DrawFeedback(OSIContext* context, ToolContext*) override;
    void BuildMesh() override;
    std::vector<CTOptionField> OptionFields();

    int32_t tubeSegments = 24; // M
    int32_t ringSegments = 24; // N
    float defaultRingRadius = 100.0f;
    float defaultTubeRadius = 25.0f;
};

class CTNewMeshCube : public CTNewMesh3Points {
public:
    CTNewMeshCube();
    int32_t OpenOptions() override;
    int32_t HasOptions() override { return 1; }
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

class CTNewMeshCone : public CTNewMesh3Points {
public:
    CTNewMeshCone();
    int32_t OpenOptions() override;
    int32_t HasOptions() override { return 1; }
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

class CTNewMeshPlane : public CT {
public:
    CTNewMeshPlane();
    int32_t OpenOptions() override;
    int32_t HasOptions() override { return 1; }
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

// The options windows, each from its tool's template.
template <class T, uint16_t Template> class CTNewMeshOptionsOf : public CTNewMeshOptions {
public:
    static constexpr uint16_t kTemplate = Template;
    explicit CTNewMeshOptionsOf(T* tool) : CTNewMeshOptions(kTemplate, tool->OptionFields()) {}
};
using CTNewMeshSphereOptions = CTNewMeshOptionsOf<CTNewMeshSphere, 6002>;
using CTNewMeshCylinderOptions = CTNewMeshOptionsOf<CTNewMeshCylinder, 6003>;
using CTNewMeshCubeOptions = CTNewMeshOptionsOf<CTNewMeshCube, 6005>;
using CTNewMeshTorusOptions = CTNewMeshOptionsOf<CTNewMeshTorus, 6007>;
using CTNewMeshConeOptions = CTNewMeshOptionsOf<CTNewMeshCone, 6008>;
using CTNewMeshPlaneOptions = CTNewMeshOptionsOf<CTNewMeshPlane, 6014>;
