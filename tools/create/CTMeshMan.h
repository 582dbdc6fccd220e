// The mesh manipulation tools: one press applies the tool to every selected mesh (or to the
// mesh under the pointer) as one undo step. Decimate, subdivide, weld, explode and fix normals
// hand the mesh to a kernel and move the result's lists into the object, which keeps its
// identity; invert normals and mirror change it in place.
#pragma once
#include "app/toolpalette/ToolDrawer.h"
#include "tools/create/CT.h"

class Mesh;
class UndoStep;

class CTMeshMan : public CT {
public:
    int32_t MouseDown(ToolContext* context) override;
    virtual void ApplyToMesh(Object*) {}

    // Moves the kernel's result (consumed; null reports 257) into the object: one key frame at
    // the current time, no snap points; recorded before and after in the press's step.
    void ReplaceMeshData(Object* object, Mesh* result);
    // The object's counts, faces, mask, key frames and snap points, after removing every key.
    [[nodiscard]] OSIErr RecordReplaceUndo(OSIType direction, Object* object);

protected:
    // One record of the press's step (opened at the first). A failed record (the journal says
    // why) ends the press: the step then puts back every mesh it changed.
    [[nodiscard]] OSIErr Record(OSIType direction, Object* object, OSIType event, uint32_t mask);
    // Before each change: the step's UNDO records are written out.
    [[nodiscard]] OSIErr Changing();

private:
    UndoStep* step_ = nullptr; // the press's step, while the press lasts
    bool failed_ = false;
};

class CTMeshManDecimation : public CTMeshMan {
public:
    CTMeshManDecimation();
    int32_t HasOptions() override { return 1; }
    int32_t OpenOptions() override;
    void ApplyToMesh(Object* object) override;
    int32_t keepBorder = 1;
};
class CTMeshManQuad : public CTMeshMan {
public:
    CTMeshManQuad();
    void ApplyToMesh(Object* object) override;
};
class CTMeshManWeld : public CTMeshMan {
public:
    CTMeshManWeld();
    void ApplyToMesh(Object* object) override;
};
class CTMeshManExplode : public CTMeshMan {
public:
    CTMeshManExplode();
    void ApplyToMesh(Object* object) override;
};
class CTMeshManInvertNormals : public CTMeshMan {
public:
    CTMeshManInvertNormals();
    void ApplyToMesh(Object* object) override;
};
class CTMeshManFixNormals : public CTMeshMan {
public:
    CTMeshManFixNormals();
    void ApplyToMesh(Object* object) override;
};
class CTMeshManMirror : public CTMeshMan {
public:
    CTMeshManMirror();
    void ApplyToMesh(Object* object) override;
};

class CTMeshManDrawer : public ToolDrawer {
public:
    CTMeshManDrawer();
};
