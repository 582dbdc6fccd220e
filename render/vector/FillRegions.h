// Fill regions: the fill chains closed into one boundary per region of equal colour, nested so
// that holes stay out of a fill, each given no fill, a solid colour or a radial gradient, fills
// shared where equal, and every chain told the fill on each of its sides.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/types/OSITypes.h"
#include "render/vector/EdgeChains.h"

struct BoundaryChain {
    EdgeChain* chain = nullptr;
    bool reversed = false; // walked from end B to end A
};

struct FillRegion {
    std::vector<BoundaryChain> chains; // the closed boundary in walking order
    int32_t kind = 0;                  // -1 none, 0 solid, 1 radial gradient
    int32_t centreX = 0, centreY = 0, radius = 0;
    int32_t colour1[3] = {0, 0, 0};
    int32_t colour2[3] = {0, 0, 0};
    int32_t brightMin = 1000, brightMax = 0;
    int32_t styleIndex = 0;
    FillRegion* owner = nullptr;
    FillRegion* sibling = nullptr;
    FillRegion* child = nullptr;
    FillRegion* next = nullptr;

    // The upper end of the leftmost vertical step: the cell below-right of it is inside.
    void SamplePoint(int32_t* x, int32_t* y) const;
    bool ContainsCell(int32_t x, int32_t y) const;
};

// 0 left turn, 1 straight on, 2 right turn, 3 back (y downwards).
int32_t TurnClass(int32_t ix, int32_t iy, int32_t ox, int32_t oy);
float GradientWeight(float v);

[[nodiscard]] OSIErr BuildFillRegions(EdgeChain** chains, FillRegion** regions);
void NestFillRegions(FillRegion* first);
void SampleRegionColours(RegionMap& map, FillRegion* first);
void AverageRegionColours(RegionMap& map, FillRegion* first);
void FitRegionGradients(RegionMap& map, FillRegion* first);
void AssignChainFills(RegionMap& map, FillRegion* first, EdgeChain* chains);
void NumberFillStyles(FillRegion* first, EdgeChain* chains);
void FreeFillRegions(FillRegion** head);
