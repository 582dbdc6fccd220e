// BasicMeshBrushTool: the base of the tools that work with a brush on the edited mesh in a
// model view: the acceptance rule (a mesh with a keyframe now), carrying the vertices into view
// space and back, picking the face under a view point, and the recorded brush step (header,
// bCON and bEND records) with its replay. The stroke protocol of the sculpting brushes lives
// here too (MeshBrushStroke) so each brush adds only its per-dab kernel.
#pragma once
#include <cstdint>

#include "app/tools/Tool.h"
#include "platform/types/OSIMatrix.h"
#include "platform/types/OSIVector.h"
#include "tools/sculpt/MeshDabIndex.h"

class OSIFile;
struct MeshFace;

class BasicMeshBrushTool : public Tool {
public:
    static constexpr int32_t kHeaderSize = 180;  // payload of the step header
    static constexpr int32_t kContinueSize = 92; // payload of a bCON or bEND record
    static constexpr OSIType kContinueTag = "bCON"_4cc;
    static constexpr OSIType kEndTag = "bEND"_4cc;

    int32_t AcceptsObject(Object* object) override;
    int32_t NeedsKeyFrame() override { return 1; }
    int32_t MouseStill(ToolContext* c) override { return MouseDrag(c); }
    [[nodiscard]] OSIErr ReplayStep(OSIFile* stream, int32_t size, ToolContext* c) override;
    [[nodiscard]] OSIErr ReplayContinue(OSIFile* stream, int32_t size, ToolContext* c) override;
    [[nodiscard]] OSIErr ReplayEnd(OSIFile* stream, int32_t size, ToolContext* c) override;
    // Opens the step editor on the recorded stroke at the offset; 0 whatever becomes of it.
    [[nodiscard]] OSIErr EditStep(OSIFile* taskFile, int32_t stepOffset) override;

    // Every vertex's view position = m x position; back through the inverse only for the
    // vertices marked changed (scratch not 0), so the others keep their positions bit for bit.
    static void VerticesToView(Object* mesh, const OSIMatrix& m);
    static void VerticesFromView(Object* mesh, const OSIMatrix& m);
    // The face under (x, y) of a view point: front-most (greatest z) or back-most, else the
    // ring face of the nearest vertex that has a face; null for a mesh without faces. On the
    // view positions (looked up in the dab grid when one is given and built), or on the
    // positions carried through m.
    static MeshFace* PickFaceInView(Object* mesh, const OSIVector3& point, bool front,
                                    float weights[2], OSIVector3& hit,
                                    MeshDabIndex* reach = nullptr);
    static MeshFace* PickFace(Object* mesh, const OSIMatrix& m, const OSIVector3& point, bool front,
                              float weights[2], OSIVector3& hit);
    // (1 - u - v) p0 + u p1 + v p2 of the corners' object-space positions.
    static OSIVector3 TrianglePoint(const MeshFace* face, float u, float v);

    // The recorded step: header at the press, bCON per accepted event, bEND at the release.
    void WriteStepHeader(ToolContext* c);
    void WriteStepContinue(ToolContext* c);
    void WriteStepEnd(ToolContext* c);

protected:
    // A brush outline of radius r flat around the pointer (false when the preference is off).
    static int32_t FlatBrushCircle(ToolContext* c, OSIMatrix& out);
    static bool BrushCircleWanted();

private:
    [[nodiscard]] OSIErr ReadContinue(OSIFile* stream, ToolContext* c);
    void WriteRecord(OSIType tag, ToolContext* c);
};

// The stroke of the brushes that move vertices: press, accepted drags laying dabs through the
// kernel, release storing the positions into the keyframe as one undo level.
class SculptBrushTool : public BasicMeshBrushTool {
public:
    int32_t MouseDown(ToolContext* c) override;
    int32_t MouseDrag(ToolContext* c) override;
    int32_t MouseUp(ToolContext* c) override;
    int32_t UsesSnaps() override { return 1; }

protected:
    // Before the dabs of an event, with the positions as they stand at its start.
    virtual void BeginEvent(Object*, const OSIMatrix&) {}
    // One dab on the view positions of the mesh's vertices.
    virtual void ApplyDab(Object* mesh, const OSIMatrix& m, const OSIVector3& dab, bool front) = 0;
    // The event's dab grid once it is built (from its second dab on), else null.
    MeshDabIndex* Reach() { return reach_.Built() ? &reach_ : nullptr; }

private:
    void LayDabs(Object* mesh, const OSIMatrix& m);

    MeshDabIndex reach_;
};
