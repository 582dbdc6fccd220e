// The wax primitives: sphere (built with the field grid's ellipsoid kernel), cylinder, cube,
// cone and torus (sampled densities), each with its wire preview, and the drawer that holds
// them with the wax conversion tool.
#pragma once
#include "app/toolpalette/ToolDrawer.h"
#include "tools/create/CTNewWax.h"

class CTNewWaxSphere : public CTNewWax {
public:
    CTNewWaxSphere();
    void DrawFeedback(OSIContext* context, ToolContext*) override;
    void BuildWax() override;
};

class CTNewWaxCylinder : public CTNewWax {
public:
    CTNewWaxCylinder();
    void DrawFeedback(OSIContext* context, ToolContext*) override;
    float Density(const OSIVector3& p) override;
    OSIString GetObjectName() override { return "WaxCylinder"; }
};

class CTNewWaxCube : public CTNewWax {
public:
    CTNewWaxCube();
    void DrawFeedback(OSIContext* context, ToolContext*) override;
    float Density(const OSIVector3& p) override;
    OSIString GetObjectName() override { return "WaxCube"; }
};

class CTNewWaxCone : public CTNewWax {
public:
    CTNewWaxCone();
    void DrawFeedback(OSIContext* context, ToolContext*) override;
    float Density(const OSIVector3& p) override;
    OSIString GetObjectName() override { return "WaxCone"; }
};

class CTNewWaxTorus : public CTNewWax {
public:
    CTNewWaxTorus();
    void DrawFeedback(OSIContext* context, ToolContext*) override;
    float Density(const OSIVector3& p) override;
    OSIString GetObjectName() override { return "WaxTorus"; }
};

class CTNewWaxDrawer : public ToolDrawer {
public:
    CTNewWaxDrawer();
};
