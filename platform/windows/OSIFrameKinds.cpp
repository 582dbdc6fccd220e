// The table of frame kinds.
#include "platform/windows/OSIFrameKinds.h"

namespace {
// closeRect is {top, left, bottom, right}.
constexpr OSIFrameKind kKinds[] = {
    {20, 1, 20, true, {-15, 12, -5, 26}, 32},
    {14, 1, 14, true, {-12, 12, -2, 26}, 22},
    {0, 1, 1, false, {}, 0},
};
constexpr OSIFrameKind kNoFrame{};
} // namespace

const OSIFrameKind& OSIGetFrameKind(int kind) {
    return kind >= 0 && kind < int(sizeof kKinds / sizeof kKinds[0]) ? kKinds[kind] : kNoFrame;
}
