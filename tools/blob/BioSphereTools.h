// The blob tools of the BioSphere workspace: select, add, move, and the drags of a blob's
// radius, energy, oblateness and direction, and the numeric window of a blob. While one is
// current the view shows a handle for every blob; the handle's kind is the tool's. Drags change
// the blobs in place and repolygonise; mouse up stores the object in its keyframe as one undo
// step. No task steps are recorded.
#pragma once
#include <cstdint>

#include "app/tools/Tool.h"
#include "platform/types/OSIVector.h"

class BioSphere;
struct OvalElement;

class BasicBioSphereTool : public Tool {
public:
    // Handle kinds: the centre, the radius, energy and oblateness scales, the axis tip.
    enum { kCentre = 0, kRadius = 1, kEnergy = 2, kOblateness = 3, kDirection = 4 };

    int32_t AcceptsObject(Object* object) override;
    int32_t NeedsKeyFrame() override { return 1; }
    int32_t Activate() override { return kToolRedrawFull | kToolRedrawOthers; }
    int32_t Deactivate() override { return kToolRedrawFull | kToolRedrawOthers; }
    void DrawFeedback(OSIContext* context, ToolContext* c) override;
    virtual int32_t HandleKind() { return kCentre; }

    // The blob whose handle of the kind lies nearest the view point in x and y, within 8 view
    // units (the first of equally near ones); null otherwise.
    static OvalElement* PickElement(BioSphere* object, const OSIMatrix& m, const OSIVector3& point,
                                    int32_t kind);
    // The blob's centre and its handle of the kind, in object coordinates. False (nothing
    // written) when the matrix cannot be inverted for a scale handle.
    static bool HandlePoints(const OvalElement& blob, const OSIMatrix& m, int32_t kind,
                             OSIVector3& centre, OSIVector3& handle);
    // The view point on the plane through the object's origin parallel to the view, in object
    // coordinates; false for a matrix that cannot be inverted.
    static bool ViewPointToObject(OSIVector3& out, const OSIMatrix& m, const OSIVector3& point);
};

class BioSphereSelectTool : public BasicBioSphereTool {
public:
    BioSphereSelectTool();
    int32_t MouseDown(ToolContext* c) override;
};

class BioSphereAddTool : public BasicBioSphereTool {
public:
    BioSphereAddTool();
    // Ends a step a press left open (its release never came).
    int32_t Deactivate() override;
    int32_t MouseDown(ToolContext* c) override;
    int32_t MouseDrag(ToolContext* c) override;
    int32_t MouseUp(ToolContext* c) override;

    bool adding = false;
    OSIVector3 newCentre{};
    OSIVector3 radiusVector{};

private:
    // The open step ended with the object's records after the add.
    void FinishStep();
    BioSphere* stepObject_ = nullptr; // the object of the undo step this tool holds open
};

class BioSphereMoveTool : public BasicBioSphereTool {
public:
    BioSphereMoveTool();
    int32_t MouseDown(ToolContext* c) override;
    int32_t MouseDrag(ToolContext* c) override;
    int32_t MouseUp(ToolContext* c) override;
};

// The radius, energy and oblateness drags: the value follows the mouse's x along a scale from
// leftX to rightX set at mouse down.
class BioSphereScaleTool : public BasicBioSphereTool {
public:
    int32_t MouseDown(ToolContext* c) override;
    int32_t MouseDrag(ToolContext* c) override;
    int32_t MouseUp(ToolContext* c) override;

    OvalElement* element = nullptr;
    float leftX = 0.0f;
    float rightX = 0.0f;

protected:
    struct Scale {
        float left, right; // the scale's ends relative to the centre's view x
        float scale, offset, low, high;
    };
    explicit BioSphereScaleTool(const Scale& s) : scale_(s) {}
    virtual float& Value(OvalElement& blob) = 0;

private:
    Scale scale_;
};

class BioSphereRadiusTool : public BioSphereScaleTool {
public:
    BioSphereRadiusTool();
    int32_t HandleKind() override { return kRadius; }

protected:
    float& Value(OvalElement& blob) override;
};

class BioSphereEnergyTool : public BioSphereScaleTool {
public:
    BioSphereEnergyTool();
    int32_t HandleKind() override { return kEnergy; }

protected:
    float& Value(OvalElement& blob) override;
};

class BioSphereOblatenessTool : public BioSphereScaleTool {
public:
    BioSphereOblatenessTool();
    int32_t HandleKind() override { return kOblateness; }

protected:
    float& Value(OvalElement& blob) override;
};

class BioSphereDirectionTool : public BasicBioSphereTool {
public:
    BioSphereDirectionTool();
    int32_t HandleKind() override { return kDirection; }
    int32_t MouseDown(ToolContext* c) override;
    int32_t MouseDrag(ToolContext* c) override;
    int32_t MouseUp(ToolContext* c) override;

    OvalElement* element = nullptr;
    OSIVector3 centreView{};
    OSIVector3 workVector{};
    OSIVector3 mouseOffset{};
    int32_t tipInFront = 0;
};

class BioSphereNumericTool : public BasicBioSphereTool {
public:
    BioSphereNumericTool();
    int32_t MouseDown(ToolContext* c) override;
};

// Registers the makers of the blob tools with the tool set.
void RegisterBioSphereTools();
