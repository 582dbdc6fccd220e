// The paint bucket of the Paint workspace: one click blends every vertex colour of the object
// toward the paint colour as far as its mask weight allows and gives the object the paint
// colour, as one undo step and one recorded step carrying the paint colour word.
#pragma once
#include <cstdint>
#include <vector>

#include "app/tools/Tool.h"

class PaintBucket : public Tool {
public:
    static constexpr int32_t kPayloadSize = 4;

    PaintBucket();
    // A mesh, BioSphere or Wax object with a keyframe now.
    int32_t AcceptsObject(Object* object) override;
    int32_t NeedsKeyFrame() override { return 1; }
    int32_t MouseDown(ToolContext* c) override;
    // The fill, once per click.
    int32_t MouseDrag(ToolContext* c) override;
    // The undo step and the recorded step.
    int32_t MouseUp(ToolContext* c) override;
    // A payload other than 4 bytes is passed over with status 1; the paint colour is the
    // user's again afterwards on every path.
    [[nodiscard]] OSIErr ReplayStep(OSIFile* stream, int32_t size, ToolContext* c) override;
    [[nodiscard]] OSIErr EditStep(OSIFile* taskFile, int32_t stepOffset) override;
    [[nodiscard]] OSIErr DescribeStep(OSIFile* stream, int32_t size, OSIString& text) override;

    // A vertex colour word filled with the paint colour by its own mask weight.
    static uint32_t FillColour(uint32_t colour, uint32_t paint);

    int32_t filled = 0;
    // The vertex colours before the fill, put back when the fill's step cannot be kept.
    std::vector<uint32_t> colourBefore;
};
