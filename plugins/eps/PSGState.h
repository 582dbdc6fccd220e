// The interpreter's graphics state: the current path as an array of move, line and curve
// points that doubles when full (a path of n points costs O(n) copying in all), the fill and stroke
// colours and the line attributes. Painting hands the whole path to the client and empties it;
// curves travel unflattened and no matrix is applied.
#pragma once
#include <cstdint>

namespace eps {

class PS;

struct PSPoint {
    enum PSPointType : int32_t { kMove = 0, kLine = 1, kCurve = 2 };
    PSPointType type;
    float x, y;
};

// A colour as the file states it. Kinds: 0 gray (value 1), 1 CMYK (1-4), 2 RGB (1-3),
// 3 custom CMYK with tint (1-4, tint 5), 4 custom RGB with tint (1-3, tint 4). value[0] is
// value 1. Values a kind does not use keep what an earlier colour left there.
struct PSColor {
    int32_t kind = 0;
    float value[5] = {0, 0, 0, 0, 0};
};

class PSGState {
public:
    static constexpr int32_t kFirstCapacity = 1000;

    // A capacity of 0 means kFirstCapacity; VMerror when the array cannot be had.
    PSGState(PS* owner, int32_t capacity);
    ~PSGState();
    PSGState(const PSGState&) = delete;
    PSGState& operator=(const PSGState&) = delete;

    void init();
    // Appends a point, doubling the array when full; VMerror when it cannot grow.
    void addPt(PSPoint::PSPointType type, float x, float y);
    void moveto(float x, float y);
    void lineto(float x, float y);
    void curveto(float x1, float y1, float x2, float y2, float x3, float y3);
    void closepath();
    void stroke();
    void fill();

    int32_t lineCap = 0;
    int32_t lineJoin = 0;
    float lineWidth = 1;
    float miterLimit = 10;
    PSColor fillColor;
    PSColor strokeColor;
    PSPoint* points = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
    int32_t closed = 0;
    float matrix[6] = {1, 0, 0, 1, 0, 0};
    PS* owner;

private:
    // Removes a trailing move point before painting.
    void dropTrailingMove();
};

} // namespace eps
