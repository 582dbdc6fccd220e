// The shapes of the SWF player: a DefineShape2 body read into fill styles (solid and radial
// gradients), line styles and straight edges with the fill on each side and the line of each.
// Curved edges and new style arrays inside a shape are not in the subset played: such a shape
// counts as damaged.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/types/OSITypes.h"

// Reads bit fields, most significant bit first, and whole little-endian values; every read past
// the end fails and leaves the reader failed.
class OSISwfBits {
public:
    OSISwfBits(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Unsigned(int32_t n, uint32_t* v);
    bool Signed(int32_t n, int32_t* v);
    void Align() { bit_ = (bit_ + 7) & ~size_t(7); }
    bool Byte(uint32_t* v) { return Align(), Unsigned(8, v); }
    bool U16(uint32_t* v);
    bool U32(uint32_t* v);
    // Byte offset after the last byte touched.
    size_t Offset() const { return (bit_ + 7) / 8; }
    bool Failed() const { return failed_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t bit_ = 0;
    bool failed_ = false;
};

struct OSISwfFill {
    bool radial = false;
    uint32_t colour = 0; // 0x00RRGGBB, solid fills
    // Gradient space to shape space (twips): x' = a x + c y + tx, y' = b x + d y + ty.
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    struct Stop {
        int32_t ratio;
        uint32_t colour;
    };
    std::vector<Stop> stops;
};

struct OSISwfLine {
    int32_t width = 0; // twips
    uint32_t colour = 0;
};

// Coordinates in twips.
struct OSISwfEdge {
    int32_t x0, y0, x1, y1;
    uint16_t fill0, fill1, line;
};

struct OSISwfShape {
    std::vector<OSISwfFill> fills;
    std::vector<OSISwfLine> lines;
    std::vector<OSISwfEdge> edges;
};

// A DefineShape2 body (from the ShapeId on): 0 and the shape's id; 1 when it is damaged or
// outside the subset. With no shape given it is only checked. *edges gets the edge count.
[[nodiscard]] OSIErr OSIReadSwfShape(const uint8_t* body, size_t size, uint16_t* id,
                                     OSISwfShape* shape, int64_t* edges);
