// The morph tool: the whole edited mesh blended toward one or two enabled morph targets. The
// drag's height is the amount (0 the keyframe's shape, 1 the target), its x the mix between
// target A and target B. A target with the mesh's own topology is blended vertex to twin in
// object space; any other target radially: each vertex keeps its direction from the centre of
// the mesh's view box and its distance is blended toward the target's radius there, carried
// into view units by the view matrix's uniform scale, so the shape does not depend on the zoom.
// Every drag starts from the keyframe now; mouse up commits with undo and records one step.
#pragma once
#include <cstdint>

#include "app/tools/Tool.h"
#include "platform/types/OSIBox.h"

class MorphTarget;
class OSIFile;

// The recorded step's payload, after the id and the size 76.
struct MorphMorphStep {
    static constexpr int32_t kPayloadSize = 76;

    OSIMatrix matrix{};
    uint32_t enableBits = 0;
    float mix = 0.0f;
    float amount = 0.0f;

    [[nodiscard]] OSIErr ReadPayload(OSIFile& f);
    [[nodiscard]] OSIErr WritePayload(OSIFile& f) const;
    // A finite matrix that can be inverted and a finite mix and amount.
    bool IsUsable() const;
};

class MorphMorph : public Tool {
public:
    MorphMorph();
    // A mesh with a keyframe now, while target A or B is enabled.
    int32_t AcceptsObject(Object* object) override;
    int32_t NeedsKeyFrame() override { return 1; }
    int32_t MouseDown(ToolContext* c) override;
    int32_t MouseDrag(ToolContext* c) override;
    int32_t MouseUp(ToolContext* c) override;
    void StatusText(ToolContext* c, OSIString& text) override;
    // A payload other than 76 bytes is passed over with status 1; one that cannot be read or
    // used (status 1) changes nothing. The stream is left at the payload's end on every path;
    // the palette keeps the recorded enable bits.
    [[nodiscard]] OSIErr ReplayStep(OSIFile* stream, int32_t size, ToolContext* c) override;
    [[nodiscard]] OSIErr EditStep(OSIFile* taskFile, int32_t stepOffset) override;
    // "<name>   <targets>   <mix in percent>".
    [[nodiscard]] OSIErr DescribeStep(OSIFile* stream, int32_t size, OSIString& text) override;

    // The words of the enable bits in a step's text.
    static const char* TargetsText(uint32_t bits);

    // The steps of a drag.
    static void RestoreFromKeyFrame(Object* object);
    void ApplyTarget(Object* object, const OSIMatrix& m, const MorphTarget& target, float a,
                     float b);
    static bool SameTopology(Object* p, Object* q);
    static void BlendLinear(Object* mesh, Object* target, float a, float b);
    void BlendRadial(Object* mesh, const OSIMatrix& m, const MorphTarget& target, float a,
                     float b);

    uint32_t describedBits = 0;
    OSIVector3 boundsMin{0, 0, 0};
    OSIVector3 boundsMax{0, 0, 0};
};
