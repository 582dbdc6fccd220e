// The light tools' drawer, and the tools that rebuild an object as another kind: the
// convert-to-mesh tool (a BioSphere, Wax or Tin becomes a plain mesh) and the subdivision-
// surface tool (an object's triangles become a Tin's cage). Each replacement is one undo step.
#pragma once
#include "app/toolpalette/ToolDrawer.h"
#include "tools/create/CT.h"

class Mesh;

class CTNewLightDrawer : public ToolDrawer {
public:
    CTNewLightDrawer();
};

class CTNewMeshConvert : public CT {
public:
    CTNewMeshConvert();
    int32_t MouseDown(ToolContext* context) override;
    // Converts a BioSphere, Wax or Tin (nothing for other objects or null).
    static void ConvertToMesh(Object* object);
};

class CTNewTinSphere : public CT {
public:
    CTNewTinSphere();
    int32_t MouseDown(ToolContext* context) override;
};

// Replaces the object by a mesh of its current surface (named `name`, or keeping the object's
// name for null) with a key frame at the current time, at the end of the root list, as one
// undo step; the object goes with its subtree. Null after a reported failure (nothing changed).
Mesh* CTConvertToMesh(Object* object, const char* name);
