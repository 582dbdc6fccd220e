// Screen geometry in signed 16-bit integers: points, rectangles and the float rectangle.
// Setters take the horizontal coordinate first; fields keep v before h.
#pragma once
#include <cstdint>

struct OSIRect;

struct OSIPoint {
    int16_t v = 0;
    int16_t h = 0;

    // Values beyond 16 bits wrap in the narrowing: 40000 is stored as -25536.
    void Set(int h_, int v_) {
        h = int16_t(h_);
        v = int16_t(v_);
    }
    bool InRect(const OSIRect& r) const;
    bool operator==(const OSIPoint& o) const { return v == o.v && h == o.h; }
    bool operator!=(const OSIPoint& o) const { return !(*this == o); }
    OSIPoint operator+(const OSIPoint& o) const {
        OSIPoint p;
        // The sum is formed in int and then narrowed, so 32767 + 1 gives -32768.
        p.v = int16_t(v + o.v);
        p.h = int16_t(h + o.h);
        return p;
    }
    OSIPoint operator-(const OSIPoint& o) const {
        OSIPoint p;
        p.v = int16_t(v - o.v);
        p.h = int16_t(h - o.h);
        return p;
    }
};

struct OSIRect {
    int16_t top = 0;
    int16_t left = 0;
    int16_t bottom = 0;
    int16_t right = 0;

    // Edges are stored as given, not sorted; brace initialisation would take top first instead.
    void Set(int l, int t, int r, int b) {
        left = int16_t(l);
        top = int16_t(t);
        right = int16_t(r);
        bottom = int16_t(b);
    }
    // Width goes in h and height in v. A span above 32767 comes out negative: -20000 to 20000
    // gives -25536.
    OSIPoint GetSize() const {
        OSIPoint p;
        p.h = int16_t(right - left);
        p.v = int16_t(bottom - top);
        return p;
    }
    // Positive amounts shrink both sides, so the width drops by 2 * dh; negative ones grow it.
    // Nothing stops the edges crossing: 0..10 inset by 6 becomes 6..4.
    void Inset(int dh, int dv) {
        left = int16_t(left + dh);
        right = int16_t(right - dh);
        top = int16_t(top + dv);
        bottom = int16_t(bottom - dv);
    }
    void Offset(int dh, int dv) {
        left = int16_t(left + dh);
        right = int16_t(right + dh);
        top = int16_t(top + dv);
        bottom = int16_t(bottom + dv);
    }
    void CenterOn(const OSIPoint& p);
    void ClipTo(const OSIRect& o);
    // Shared edges count as inside, so a rectangle is inside itself.
    bool IsInside(const OSIRect& o) const {
        return o.left <= left && o.top <= top && right <= o.right && bottom <= o.bottom;
    }
    // Empty only when both width and height are zero.
    bool IsEmpty() const { return right == left && bottom == top; }
    bool operator==(const OSIRect& o) const {
        return top == o.top && left == o.left && bottom == o.bottom && right == o.right;
    }
    bool operator!=(const OSIRect& o) const { return !(*this == o); }
};

// Left and top edges belong to the rectangle, right and bottom do not: 0..10 holds 0 to 9, and a
// rectangle of zero width or height holds no point. Defined here because it needs the complete
// OSIRect.
inline bool OSIPoint::InRect(const OSIRect& r) const {
    return r.left <= h && h < r.right && r.top <= v && v < r.bottom;
}

struct OSIRectF {
    float top = 0, left = 0, bottom = 0, right = 0;
    // Left comes first here too, although top is the first field.
    void Set(float l, float t, float r, float b) {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
};
