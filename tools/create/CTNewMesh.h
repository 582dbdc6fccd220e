// What the mesh creation tools share: the three-click base (a press, its release and a second
// press give two radii and a height), the drawer that groups the tools on the palette, the
// options window that binds a tool's settings to its template's controls, the range check of
// the counts, and the entry of a new mesh into the scene as one undo step.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "app/toolpalette/ToolDrawer.h"
#include "platform/types/OSIVector.h"
#include "platform/windows/OSIWindow.h"
#include "tools/create/CT.h"

class Mesh;
class OSIContext;

class CTNewMesh3Points : public CT {
public:
    CTNewMesh3Points() = default;
    ~CTNewMesh3Points() override = default;

    // Clicks pending: dropped with a beep and a full redraw.
    int32_t Deactivate() override;
    int32_t MouseDown(ToolContext* context) override;
    int32_t MouseDrag(ToolContext* context) override;
    int32_t MouseUp(ToolContext* context) override;
    int32_t Idle(ToolContext* context) override;
    // Builds from the fields; the base does nothing.
    virtual void BuildMesh() {}

    // The points not yet fixed follow the event's work-plane point; the height is the
    // pointer's height over p1 on the upright plane through p1 that faces the eye (kept when
    // the pick ray runs parallel to that plane, 0 before the first press).
    void UpdatePoints(const ToolContext* context);

    int32_t buildOnPress = 0;
    // 0 idle, 1 after the first press, 2 after its release.
    int32_t clickCount = 0;
    OSIVector3 p0{}, p1{}, p2{};
    float r1 = 0.0f; // |p1 - p0|
    float r2 = 0.0f; // | |p2 - p0| - r1 |
    float h = 0.0f;  // signed
};

// The drawer of the mesh creation tools.
class CTNewMeshDrawer : public ToolDrawer {
public:
    CTNewMeshDrawer();
};

// One setting bound to a control of an options window: an integer (format 1) or a float
// (format 0) field of the tool.
struct CTOptionField {
    int32_t controlId;
    int16_t format;
    void* field;
};

// An options window of a mesh creation tool: opened with the tool's settings in its controls;
// OK (control 0) writes every control back in the same order and closes, Cancel (1) closes.
class CTNewMeshOptions : public OSIWindow {
public:
    enum : int32_t { kConfirm = 0, kCancel = 1 };
    // Throws when the window cannot be built from its template.
    CTNewMeshOptions(uint16_t templateId, std::vector<CTOptionField> fields);
    void ControlChanged(OSIEvent& event) override;

private:
    std::vector<CTOptionField> fields_; // point into the tool, which outlives the window
    bool closing_ = false;
};

// The counts the builders accept (the document reader's limits stay out of reach inside them).
constexpr int32_t kCTCountMax = 1024;
constexpr int32_t kCTBoxSubdivisionsMax = 835;
struct CTCountRange {
    int32_t value, minimum, maximum;
};
// True when every count lies in its range; otherwise one beep and false.
bool CTCountsAllowed(std::initializer_list<CTCountRange> counts);

// A new mesh enters the scene: named, placed (its local matrix the translation to `at`, or,
// with `at` null, the vertices centred on their box and the local matrix the translation to
// the old centre), planar-mapped, updated, keyed at the current time and recorded as one
// 'NEW '/'DEL ' undo step. When the key cannot be stored the mesh is deleted and the code
// reported. The selection is left alone. Answers 0 or the key's code.
OSIErr CTEnterNewMesh(Mesh* mesh, const char* name, const OSIVector3* at);
// The distance between two points, summed in double precision.
float CTDistance(const OSIVector3& a, const OSIVector3& b);

// The builders' report for a mesh or profile that could not be made.
void CTReportNoMesh();

// Previews, in opaque black: a circle of 37 points (the last closing it) about the vertical
// through c at height y, and one primitive (1 lines, 2 line strip, 3 line loop).
void CTDrawCircle(OSIContext* context, const OSIVector3& c, float y, float r);
void CTDrawLines(OSIContext* context, int32_t mode, std::initializer_list<OSIVector3> points);
