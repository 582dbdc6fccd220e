// The hierarchy tools: link makes the first selected object the last child of the second,
// unlink moves the first selected object to the top level (both keep the world placement at
// every key frame), and flatten merges an object's subtree into one mesh in world coordinates.
#pragma once
#include "app/toolpalette/ToolDrawer.h"
#include "tools/create/CT.h"

struct MeshFace;
struct MeshVertex;

class CTHierarchyLink : public CT {
public:
    CTHierarchyLink();
    int32_t MouseDown(ToolContext* context) override;
    int32_t MouseUp(ToolContext* context) override;
    static bool LinkSelection();
    bool selectedOnPress = false;
};

class CTHierarchyUnLink : public CT {
public:
    CTHierarchyUnLink();
    int32_t MouseDown(ToolContext* context) override;
    int32_t MouseUp(ToolContext* context) override;
    static bool UnlinkSelection();
    bool selectedOnPress = false;
};

class CTHierarchyFlatten : public CT {
public:
    CTHierarchyFlatten();
    int32_t MouseDown(ToolContext* context) override;
    static void Flatten(Object* root);
    // Depth first: the object's vertices in world coordinates (each source vertex remembers its
    // copy), then its children's. Answer the target after the last one written.
    static MeshVertex* CopyVertices(Object* object, MeshVertex* target);
    static MeshFace* CopyFaces(Object* object, MeshFace* target);
    static bool SubtreeHasNoWorld(const Object* object);
};

class CTHierarchyDrawer : public ToolDrawer {
public:
    CTHierarchyDrawer();
};
