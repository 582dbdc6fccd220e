// The task step every one-amount FX records at mouse up: its id, the payload size 68, the
// frame matrix (16 floats) and the amount, all big-endian. Here too what both FX bases share
// around it: the commit, the replay, the step text and the test of a usable frame.
#pragma once
#include <bit>
#include <cstdint>
#include <initializer_list>

#include "platform/types/OSIMatrix.h"
#include "platform/types/OSIString.h"
#include "platform/types/OSITypes.h"

class OSIFile;
class Tool;
struct ToolContext;

struct FXStep {
    static constexpr int32_t kPayloadSize = 68;
    static constexpr int32_t kBytes = 76; // with the id and size

    OSIMatrix matrix{};
    float amount = 0.0f;

    // The 68 bytes after the id and size.
    [[nodiscard]] OSIErr ReadPayload(OSIFile& f);
    [[nodiscard]] OSIErr WritePayload(OSIFile& f) const;
    // Id, size and payload through the recording calls (nothing while nothing records).
    void Record(OSIType id) const;
    // A matrix that is finite and can be inverted, and a finite amount.
    bool IsUsable() const;
};

// A frame that is finite and can be inverted, and values that are all finite.
bool FXFrameUsable(const OSIMatrix& frame, std::initializer_list<float> values);

// The inverse of a frame, or false (the inverse then unset) for a matrix that is not finite or
// cannot be inverted: an apply that cannot map back changes nothing.
bool FXFrameInverse(const OSIMatrix& frame, OSIMatrix* inverse);

// The step of the context's frame and amount under the tool's own id.
void FXRecordStep(const Tool& tool, const ToolContext* context);
// What a stroke commits into the keyframe at the current time.
enum class FXCommits { kPositions, kColours };
// Mouse up of both FX bases: the positions (or the colours) into the keyframe at the current
// time (one undo step), then the step under the tool's own id; the full-redraw result word.
int32_t FXCommitStep(Tool& tool, ToolContext* context,
                     FXCommits what = FXCommits::kPositions);
// Mouse up of the FX with settings after the frame: the positions into the keyframe at the
// current time (one undo step), then the step under the tool's own id: the payload size
// 64 + 4 x the words, the context's frame and the words; the full-redraw result word.
int32_t FXCommitSettings(const Tool& tool, ToolContext* context,
                         std::initializer_list<uint32_t> words);
// A float as a step's word.
inline uint32_t FXWord(float value) {
    return std::bit_cast<uint32_t>(value);
}
// A replay's stroke: the tool's own mouse down, drag and up with the context, their results
// ignored (the up commits with undo and records the step again while the recorder records).
void FXRunStroke(Tool& tool, ToolContext* context);
// The step's frame and amount into the context (the amount into the current unit point's x),
// then the tool's own mouse down, drag and up. A payload size other than 68 is skipped with
// status 1; a payload that cannot be read, or a frame or amount that cannot be used (status
// 1), applies nothing. The stream is left at the end of the payload in every case.
[[nodiscard]] OSIErr FXReplayStep(Tool& tool, OSIFile* stream, int32_t size, ToolContext* context);
// "<name>   <shown amount>" with three decimals, the matrix skipped; the stream's status (the
// text untouched) when the payload cannot be read.
[[nodiscard]] OSIErr FXDescribeStep(Tool& tool, OSIFile* stream, OSIString& text,
                                    float (*shown)(float amount));
// "<name>   <count>   <centred amount>" of a step whose payload after the matrix is an integer
// and the amount; the stream's status (the text untouched) when it cannot be read.
[[nodiscard]] OSIErr FXDescribeCountStep(const Tool& tool, OSIFile* stream, OSIString& text);
