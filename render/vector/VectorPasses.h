// One vector frame traced: the outline pass (chains of the outline edges, mode 1, or of the face
// boundaries, mode 2) and the fill pass (fill chains, regions and their fills by fill mode), in
// their order, on a prepared frame. The lists belong to the caller and are freed after the frame.
#pragma once
#include <cstdint>

#include "platform/types/OSITypes.h"
#include "render/vector/FillRegions.h"
#include "render/vector/VectorFrame.h"

struct VectorFrameLists {
    LatticeVertex* fillVertices = nullptr;
    LatticeEdge* fillEdges = nullptr;
    EdgeChain* fillChains = nullptr;
    FillRegion* fillRegions = nullptr;
    LatticeVertex* outlineVertices = nullptr;
    LatticeEdge* outlineEdges = nullptr;
    EdgeChain* outlineChains = nullptr;

    VectorFrameLists() = default;
    ~VectorFrameLists() { Free(); }
    VectorFrameLists(const VectorFrameLists&) = delete;
    VectorFrameLists& operator=(const VectorFrameLists&) = delete;
    void Free();
};

// Seconds each stage took in the last traced frame.
struct VectorStageTimes {
    double rasterise = 0.0, edges = 0.0, chains = 0.0, regions = 0.0, simplify = 0.0;
};

// The squared-distance tolerance of the chain reduction for a smoothness of 0..1: 20 at 0,
// 1.1 at 1.
double TraceTolerance(float smoothness);

// The outline and fill passes by the Project's outline mode (option 500), fill mode (504) and
// smoothness (505); 0, or the first failing step's status.
[[nodiscard]] OSIErr TraceVectorFrame(RegionMap& map, VectorFrame& frame, VectorFrameLists& lists,
                                      VectorStageTimes* times = nullptr);
