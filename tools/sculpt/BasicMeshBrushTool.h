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
    static void ProjectVertices(Object* mesh, const OSIMatrix& m);
    static void UnprojectVertices(Object* mesh, const OSIMatrix& m);
    // The face under (x, y) of a view point: front-most (greatest z) or back-most, else the
    // ring face of the nearest vertex that has a face; null for a mesh without faces (the hit
    // then stays as it was). On the view positions (looked up in the dab grid when one is
    // given and built), or on the positions carried through m.
    static MeshFace* PickFaceProjected(Object* mesh, const OSIVector3& point, bool front,
                                       float weights[2], OSIVector3& hit,
                                       MeshDabIndex* reach = nullptr);
    static MeshFace* PickFace(Object* mesh, const OSIMatrix& m, const OSIVector3& point, bool front,
                              float weights[2], OSIVector3& hit);
    // The scan-line test of one view triangle: true, with point.z raised (front) or lowered to
    // the surface's depth, when (x, y) lies inside and the surface is strictly nearer (farther).
    static bool ScanTriangle(const OSIVector3& a, const OSIVector3& b, const OSIVector3& c,
                             OSIVector3& point, bool front);
    // Corners of (x, y, p, q): p and q interpolated at the point's (x, y) into its [2] and [3];
    // 0.3333 each when the point lies outside.
    static void InterpolateTriangle(const float a[4], const float b[4], const float c[4],
                                    float point[4]);
    // (1 - u - v) p0 + u p1 + v p2 of the corners' object-space positions.
    static OSIVector3 TrianglePoint(const MeshFace* face, float u, float v);

    // The recorded stroke: header at the press, bCON per accepted event, bEND at the release;
    // the recorder decides at the press whether the whole stroke is recorded.
    void RecordStrokeHeader(ToolContext* c);
    void RecordStrokeContinue(ToolContext* c);
    void RecordStrokeEnd(ToolContext* c);

    // The most dabs one replayed event may ask for; a live event never comes near it.
    static constexpr int32_t kMaxReplayedDabs = 1 << 20;

protected:
    // A brush outline of radius r flat around the pointer (false when the preference is off).
    static int32_t FlatBrushCircle(ToolContext* c, OSIMatrix& out);
    static bool BrushCircleWanted();

private:
    [[nodiscard]] OSIErr ReadContinue(OSIFile* stream, int32_t size, ToolContext* c, bool release);
    void WriteRecord(OSIType tag, ToolContext* c);
    void RecordStrokeDone();

    // The stroke under way is being recorded (its header was written).
    bool strokeRecorded_ = false;
};
