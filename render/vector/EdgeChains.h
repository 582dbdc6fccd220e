// Edge chains: the polylines of a vector frame, strung from lattice edges between junctions,
// reduced, freed of coinciding twins and ordered into connected paths.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/types/OSITypes.h"
#include "render/vector/RegionMap.h"

struct EdgeChain {
    LatticeVertex* a = nullptr;
    LatticeVertex* b = nullptr;
    EdgeChain* nextAtA = nullptr;
    EdgeChain* nextAtB = nullptr;
    FillRegion* left = nullptr; // fill owner left of the direction (y downwards)
    FillRegion* right = nullptr;
    std::vector<LatticeVertex*> points;
    int32_t flags = 0;
    int32_t key = 0;          // leftmost key of the unit-step chain
    int32_t keyDirection = 0; // 1: the key step is vertical and runs downwards
    EdgeChain* back = nullptr;
    EdgeChain* next = nullptr;

    int32_t Count() const { return int32_t(points.size()); }
    EdgeChain* NextAt(const LatticeVertex* v) const { return v == a ? nextAtA : nextAtB; }
    LatticeVertex* Far(const LatticeVertex* v) const { return v == a ? b : a; }
    void Reverse();
    void ComputeKey();
};

// Chains through every lattice edge (edges linked); on success the edge list is freed, on 257
// the chains made are freed and the edges stay.
[[nodiscard]] OSIErr BuildEdgeChains(LatticeEdge** edges, EdgeChain** chains);
void LinkEdgeChains(EdgeChain* first);
// Douglas-Peucker with squared distances against the tolerance, on an explicit stack.
void SimplifyEdgeChains(EdgeChain* first, double tolerance);
// The indexes of the points of `p` the reduction keeps (first and last always).
std::vector<int32_t> SimplifiedIndexes(const std::vector<LatticeVertex*>& p, double tolerance);
// Squared distance from p to the segment a-b.
double SegmentDistance2(double px, double py, double ax, double ay, double bx, double by);
void MergeDuplicateChains(EdgeChain** head);
void OrderEdgeChains(EdgeChain** head);
void FreeEdgeChains(EdgeChain** head);
// The starts of paths and region walks: the chain without bit 0 of the smallest key, the first
// in list order among equal keys. Sorted once when memory allows, else searched each time.
class ChainStarts {
public:
    explicit ChainStarts(EdgeChain* first);
    // The next start (its bit 0 still clear), null when every chain has it set.
    EdgeChain* Next();

private:
    EdgeChain* first_;
    std::vector<EdgeChain*> order_;
    size_t at_ = 0;
    bool sorted_ = false;
};
