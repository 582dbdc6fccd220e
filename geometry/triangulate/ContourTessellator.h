// Contour tessellator: fills closed contours in the x-y plane by the even-odd rule. Contours
// are made counter-clockwise and taken largest first; each takes in the smaller contours inside
// it (counting the holes it already holds, so islands in holes stay separate), its holes are
// bridged into one ring, the ring is cut by ear clipping and the triangles are improved by
// Delaunay flips. Many contours find the ones each outline holds through a box tree, a long
// ring finds the vertices in a corner's triangle through one, and many holes find their
// bridges through trees of the ring's vertices and of the edges, so a large shape, many small
// ones, or contours repeated or overlapping cost about n log n.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "geometry/triangulate/LevelSpanTree.h"
#include "geometry/triangulate/PlaceOrderTree.h"
#include "geometry/triangulate/PlaneBoxTree.h"
#include "platform/types/OSITypes.h"
#include "scene/object/MeshRecords.h"

struct ContourEdge {
    MeshVertex* start = nullptr;
    MeshVertex* end = nullptr;
    ContourEdge* next = nullptr;
};

// One edge with its contents unset; null when memory runs out.
ContourEdge* NewContourEdge();
// Reverses the list in place and swaps each edge's ends: the contour runs the other way.
void ContourEdgeListReverse(ContourEdge** head);

// The same record serves for the tessellator and for each closed contour it holds.
class ContourTessellator {
public:
    // A cleared tessellator, or null when memory runs out.
    static ContourTessellator* Create();
    ContourTessellator() = default;
    ~ContourTessellator(); // frees every contour still held and the current lists
    ContourTessellator(const ContourTessellator&) = delete;
    ContourTessellator& operator=(const ContourTessellator&) = delete;

    // Empties the current point list (the previous contour must have been ended).
    void BeginContour();
    // Appends a vertex at (x, y, z), working doubles the same, the tag in its colour word.
    void AddPoint(double x, double y, double z, uint32_t tag);
    // Turns the current points into a contour (dropped silently below three points).
    void EndContour();
    // Hands out every vertex and face made; the contours are consumed. Both outputs are null
    // when the status is not 0.
    void Tessellate(MeshVertex** outVertices, MeshFace** outFaces);

    // 0, or 257 once memory ran out (sticky: every later operation does nothing).
    [[nodiscard]] OSIErr Status() const { return status_; }

private:
    // The search for the contours each outline takes in, through a box tree over the places of
    // the contours' first points when there are many of them, else along the chain. Contours
    // whose first points share a place share a tree item, and the crossings of the levels many
    // first points lie on are kept sorted for the outline being filled.
    class HoleSearch {
    public:
        explicit HoleSearch(ContourTessellator** chain);
        ~HoleSearch();
        HoleSearch(const HoleSearch&) = delete;
        HoleSearch& operator=(const HoleSearch&) = delete;
        // The first contour left (the largest), taken off the chain; null when none is left.
        ContourTessellator* NextOutline();
        void TakeHoles(ContourTessellator* outline);
        // Puts the contours left back on the chain.
        void Release();

    private:
        class Levels;
        // A node of the place tree or a place, to be looked at when the chain reaches `key`;
        // a node before a place on the same key. A node's is searched over boxes_ of its
        // search, which stands for the entry only while their key is the entry's.
        struct Entry {
            int32_t key, place, node, search;
            bool operator>(const Entry& o) const {
                return key != o.key ? key > o.key : place > o.place;
            }
        };
        // A search of a node over a box, for the contours after the one last tested.
        struct Search {
            PlaneBox box;
            int32_t key; // of its entry in the queue, or -1 once taken up
        };
        void Enqueue(int32_t from);
        void Push(int32_t node, const PlaneBox& box);
        void Expand(const Entry& entry);
        // When the node's search over the box is to be taken up, or -1 when it finds nothing.
        int32_t FirstAfter(int32_t node, const PlaneBox& box);
        // Whether the outline and its holes surely give every point of the node an even count;
        // sets *near where an edge passing near its points kept it.
        bool SurelyOutside(int32_t node, bool* near);
        // Puts contour k's edges among those SurelyOutside meets, or takes them out.
        void HoldEdges(int32_t k, bool held);
        // Whether the edge, of spans_, can make the count differ over the node's points; sets
        // *band where the bands of the points decided that it cannot.
        bool Near(int32_t edge, const PlaceOrderTree::Node& n, bool* band) const;
        // The first contour left of the place after `after` in chain order, else -1.
        int32_t NextLeft(int32_t place, int32_t after);
        // Of a node of listed_: its first contour left after `after`, else kGone.
        int32_t ListedAfter(int32_t node, int32_t after);
        void ListNodes();
        void Take(int32_t k);
        // Copies contour k's box and edges after those of the outline and holes held so far.
        void Hold(int32_t k);
        // Whether an odd number of the edges of the outline and of the holes whose box holds
        // (x, y) cross the level y right of x.
        bool OddHeld(double x, double y) const;
        // Where the edges of the outline and of every hole it holds meet the level y, unsorted.
        void HeldCrossings(double y, std::vector<double>* xs) const;

        // An edge's ends, the lower first, as its crossings take them.
        struct Span {
            double xl, yl, xh, yh;
        };
        struct Held {
            PlaneBox box;
            size_t from, to; // in heldSpans_
        };

        ContourTessellator** chain_;
        bool on_ = false;
        std::vector<ContourTessellator*> contours_; // in chain order
        std::vector<PlaneBox> boxes_;               // theirs, widened
        std::vector<Span> spans_;       // their edges, contour by contour, packed for the tests
        std::vector<size_t> spansFrom_; // each contour's first in spans_, and the end
        // Of each in spans_: the least set bit and greatest exponent of its ends' coordinates.
        std::vector<std::pair<int32_t, int32_t>> spanGrids_;
        std::vector<Held> held_;      // the outline being filled and its holes, in turn
        std::vector<Span> heldSpans_; // their edges, read through in every count
        LevelSpanTree heldLevels_;    // heldSpans_ by the heights they span
        bool levelsOn_ = false;       // else every count reads all of heldSpans_
        size_t inLevels_ = 0;         // of heldSpans_, the first put in heldLevels_
        std::vector<uint8_t> taken_;
        std::vector<int32_t> levelOf_; // of each contour: the rank of its first point's y
        std::vector<std::pair<double, double>> firsts_; // of each contour: its first point
        std::vector<int32_t> levelTests_;   // by that rank: the tests on it for this outline
        std::vector<int32_t> levelsTested_; // the ranks tested for this outline
        std::vector<int32_t> placeOf_;
        std::vector<int32_t> byPlace_;    // the contours place by place, in chain order
        std::vector<int32_t> placeStart_; // each place's first in byPlace_, and the end
        std::vector<int32_t> leftFrom_;   // over byPlace_: towards the first not taken from there
        std::vector<int32_t> left_;       // contours of each place not taken
        std::vector<int32_t> lastLeft_;   // of each place: its last contour not taken, or -1
        std::vector<uint8_t> queued_;     // of each place: in the queue
        std::vector<Entry> queue_;        // a min-heap
        std::vector<Search> searches_;    // of the outline being filled, by their entries
        std::vector<int32_t> pending_;    // of each node: the search it waits on, or -1
        std::vector<int32_t> stack_;      // of nodes searched at once
        std::vector<int32_t> firstStack_; // of nodes searched for the first contour after one
        // The contours under each node of many places in chain order, each list ended by kGone,
        // and over them the way to the next not taken: a node whose places all lie in the box
        // finds its first contour after one without a walk of the places.
        std::vector<std::pair<int32_t, int32_t>> listOf_; // of each node: its list, or -1
        std::vector<int32_t> listed_;
        // Of each in listed_: itself until found taken, then onwards.
        std::vector<int32_t> listSkip_;
        int64_t sure_ = 0, unsure_ = 0; // nodes passed over whole, and those tried in vain
        int64_t passedOver_ = 0;        // places under the nodes passed over
        int64_t edgesMet_ = 0;          // by the tests for them
        // A point per place, keyed by its first contour not taken, valued by its last unless
        // it is queued (then -1).
        PlaceOrderTree places_;
        Levels* levels_ = nullptr; // of the outline being filled
        PlaneBoxTree heldEdges_;   // the widened boxes of every edge, live for the outline being
                                   // filled and its holes
        double margin_ = 0.0;      // of the widening
        double rounding_ = 0.0;    // bounds a crossing's rounding and that of the bands' tests
        size_t next_ = 0;
        int32_t tested_ = 0;   // the contour last tested against the outline being filled
        double largest_ = 0.0; // of the coordinates' sizes
    };

    // Bridging many holes into one outline through box trees (ContourBridgeIndex.h).
    class BridgeIndex;

    void Normalize();
    void SortByArea();
    using Before = bool (*)(const ContourTessellator*, const ContourTessellator*);
    static void SortChain(ContourTessellator** chain, Before before);
    void SwapContents(ContourTessellator* other);
    bool Contains(const ContourTessellator* outline) const;
    [[nodiscard]] OSIErr MergeHoles();
    [[nodiscard]] OSIErr BridgeHole(ContourTessellator* hole);
    [[nodiscard]] OSIErr TakeTriangles(MeshVertex** vertices, MeshFace** faces);
    [[nodiscard]] OSIErr ClipEars(MeshFace** faces);
    void FreeAll();
    void FailOutOfMemory();

    OSIErr status_ = kOSINoErr;
    double area_ = 0.0;      // of a contour: twice its area, positive
    double smallestX_ = 0.0; // of a contour: the smallest working x of its vertices
    MeshVertex* vertices_ = nullptr;
    MeshVertex* lastVertex_ = nullptr; // end of the current point list
    ContourEdge* edges_ = nullptr;
    ContourTessellator* next_ = nullptr;  // first contour, or next contour of the chain
    ContourTessellator* holes_ = nullptr; // of an outline: the holes it has taken in
    int32_t order_ = 0;                   // of a contour: its place in the chain, when searched
};

// True when p lies on the left of or on both a-b and b-c.
bool IsInCorner(const MeshVertex* a, const MeshVertex* b, const MeshVertex* c, const MeshVertex* p);
