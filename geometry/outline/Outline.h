// Outline: a planar shape of closed contours whose points are pairs of doubles. Producers append
// each segment as its own run of points carrying the segment's kind (line: start, end;
// quadratic: start, control, end; cubic: start, two controls, end); the end of one segment and
// the start of the next appear twice. The extrusion flattens the curves, tidies the contours
// with the operations here, and builds rings and caps from them.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/types/OSITypes.h"
#include "scene/object/MeshRecords.h"

// Segment kinds of an outline point; 0 for a plain (flattened) point.
constexpr int32_t kSegmentPlain = 0;
constexpr int32_t kSegmentLine = 1;
constexpr int32_t kSegmentQuadratic = 2;
constexpr int32_t kSegmentCubic = 3;

class BandFaces;

struct OutlinePoint {
    double x = 0.0, y = 0.0;
    int32_t kind = kSegmentPlain;
    int32_t index = 0;                        // the point's number
    MeshVertex* ringVertex = nullptr;         // in the ring assigned last (not owned)
    MeshVertex* previousRingVertex = nullptr; // in the ring assigned before that
};

class OutlineContour {
public:
    // Room a new contour takes; a full one doubles it, so a contour of n points costs O(n)
    // copying in all and many small contours stay small.
    static constexpr int32_t kFirstRoom = 16;

    // A new contour with room for kFirstRoom points, or null when memory runs out.
    static OutlineContour* Create();
    OutlineContour();  // throws std::bad_alloc when the first points cannot be had
    ~OutlineContour(); // deletes the offset contour too
    OutlineContour(const OutlineContour&) = delete;
    OutlineContour& operator=(const OutlineContour&) = delete;

    OutlineContour* Next() const { return next_; }
    void SetNext(OutlineContour* next) { next_ = next; }
    OutlineContour* Offset() const { return offset_; }

    // Room for n points (the array replaced by one of exactly n when it is smaller).
    [[nodiscard]] OSIErr Reserve(int32_t n);
    // Copies the point to the end, doubling the room when full; 257 leaves it unchanged.
    [[nodiscard]] OSIErr Append(const OutlinePoint& p);
    int32_t Count() const { return count_; }
    // Point i modulo the count (the count must not be 0).
    OutlinePoint PointAt(int32_t i) const { return points_[Wrap(i)]; }
    OutlinePoint& At(int32_t i) { return points_[Wrap(i)]; }
    void Clear() { count_ = 0; }
    void Reverse();
    // Twice the signed area, positive counter-clockwise with y up.
    double AreaSum() const;
    bool IsCounterClockwise() const { return AreaSum() >= 0.0; }
    // Even-odd test with the half-open rule low.y <= y < high.y.
    bool ContainsPoint(const OutlinePoint& p) const;
    // This contour's first point lies inside the other one.
    bool IsInside(const OutlineContour& other) const { return other.ContainsPoint(PointAt(0)); }
    void NumberPoints(int32_t* counter);

    // Curve flattening: lines split at their middle, curves subdivided by the turn angle and
    // the shortest step worth splitting; afterwards every point is plain.
    [[nodiscard]] OSIErr Flatten(double angle, double tolerance);

    // Extrusion steps: the mitred offset contour at a distance to the right of travel, the ring
    // of vertices made from the points, and the bands that stitch rings together.
    [[nodiscard]] OSIErr MakeOffset(double distance);
    [[nodiscard]] OSIErr BuildOffsetFrom(const OutlineContour& source, double distance);
    // Fills the ring's vertices from *cursor on, one per point, and moves *cursor past them.
    void FillRing(MeshVertex** cursor, float z) const;
    void AssignRing(MeshVertex** cursor);
    [[nodiscard]] OSIErr StitchRing(BandFaces* faces) const;
    [[nodiscard]] OSIErr StitchToOffset(BandFaces* faces) const;
    [[nodiscard]] OSIErr StitchFromOffset(BandFaces* faces) const;

private:
    friend class Outline;

    // i modulo the count; 0 for an empty contour (its array always has room for a point).
    int32_t Wrap(int32_t i) const {
        if (count_ == 0) return 0;
        const int32_t m = i % count_;
        return m < 0 ? m + count_ : m;
    }

    int32_t capacity_ = 0;
    int32_t count_ = 0;
    OutlinePoint* points_ = nullptr;
    OutlineContour* offset_ = nullptr;
    OutlineContour* next_ = nullptr;
};

class Outline {
public:
    // A new empty outline, or null when memory runs out.
    static Outline* Create();
    Outline() = default;
    ~Outline();
    Outline(const Outline&) = delete;
    Outline& operator=(const Outline&) = delete;

    OutlineContour* FirstContour() const { return first_; }
    // A new empty contour at the end, made current; 257 leaves the outline unchanged.
    [[nodiscard]] OSIErr BeginContour();
    void SetSegmentKind(int32_t kind) { current_.kind = kind; }
    // Appends (x, y) with the current kind and running number to the current contour; 257 when
    // it cannot grow (the running number then stays), 1 when no contour was begun.
    [[nodiscard]] OSIErr AddPoint(double x, double y);
    // Adds the line from the current contour's last point back to its first when they differ
    // and the contour holds more than one straight segment's two points; 257 when it cannot
    // grow.
    [[nodiscard]] OSIErr CloseContour();
    // Unlinks and deletes the contour; one not in the list is left alone.
    void RemoveContour(OutlineContour* contour);
    void DropSmallContours();    // contours of 2 points or fewer
    void DropNegativeContours(); // clockwise contours
    void ReverseAll();
    // Outer contours and islands counter-clockwise, holes clockwise, by nesting depth. Only the
    // contours whose box holds a contour's first point are tested for holding it; many first
    // points on one level count the crossings of that level, reckoned once, and the others the
    // edges spanning their level in one upward sweep (OutlineNesting.cpp).
    void OrientByNesting();
    void NumberPoints();

    [[nodiscard]] OSIErr FlattenAll(double angle, double tolerance);
    [[nodiscard]] OSIErr OffsetAll(double distance);
    [[nodiscard]] OSIErr AppendContourRings(MeshVertex** list, float z);
    [[nodiscard]] OSIErr AppendOffsetRings(MeshVertex** list, float z);
    // The contours filled at z by the contour tessellator, vertices in point-number order.
    [[nodiscard]] OSIErr BuildCap(MeshVertex** vertices, double z, MeshFace** faces);
    // A copy of a cap at z facing the other way; replaces the target lists.
    [[nodiscard]] OSIErr MirrorCap(MeshVertex** vertices, double z, MeshFace** faces,
                                   MeshVertex* sourceVertices, MeshFace* sourceFaces);
    [[nodiscard]] OSIErr StitchContourRings(MeshVertex* first, MeshVertex* second,
                                            MeshFace** faces);
    [[nodiscard]] OSIErr StitchOffsetRings(MeshVertex* first, MeshVertex* second, MeshFace** faces);
    [[nodiscard]] OSIErr StitchContourToOffset(MeshVertex* first, MeshVertex* second,
                                               MeshFace** faces);
    [[nodiscard]] OSIErr StitchOffsetToContour(MeshVertex* first, MeshVertex* second,
                                               MeshFace** faces);

private:
    void AssignContourRings(MeshVertex* ring);
    void AssignOffsetRings(MeshVertex* ring);
    template <class Drop> void DropContoursIf(Drop&& drop);
    void OrientByNestingEachPair();
    static void OddHoldersByLevel(const std::vector<OutlineContour*>& contours,
                                  std::vector<int8_t>* odd);
    static void OddHoldersBySpans(const std::vector<OutlineContour*>& contours, double margin,
                                  std::vector<int8_t>* odd);

    OutlineContour* first_ = nullptr;
    OutlineContour* last_ = nullptr;
    OutlineContour* currentContour_ = nullptr;
    OutlinePoint current_; // kind for the next points; index = running count
};

// The faces of the bands between rings, put at the head of a face list. They are allocated a
// block at a time, not one by one; those not handed out are freed with the supply.
class BandFaces {
public:
    explicit BandFaces(MeshFace** list) : list_(list) {}
    ~BandFaces() { FaceListFree(&spare_); }
    BandFaces(const BandFaces&) = delete;
    BandFaces& operator=(const BandFaces&) = delete;

    // Faces (a, b, c) and, when d is set, (a, c, d) at the head of the list; nothing unless a,
    // b and c are all set. 257 when a face cannot be allocated.
    [[nodiscard]] OSIErr AddQuad(MeshVertex* a, MeshVertex* b, MeshVertex* c, MeshVertex* d);

private:
    [[nodiscard]] OSIErr AddFace(MeshVertex* a, MeshVertex* b, MeshVertex* c);

    MeshFace** list_;
    MeshFace* spare_ = nullptr;
    int32_t block_ = 64; // the next block's size
};
// Where the line a0-a1 meets the line b0-b1 (out carries b0's index): -1 when parallel (out
// untouched), 1 when the crossing lies within both segments, else 0.
int32_t IntersectLines2D(const OutlinePoint& a0, const OutlinePoint& a1, const OutlinePoint& b0,
                         const OutlinePoint& b1, OutlinePoint* out);
