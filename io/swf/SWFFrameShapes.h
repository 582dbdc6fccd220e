// One traced frame into the movie: the background colour, a stroked shape of every outline
// polyline (over the fills), a filled shape of every fill region, and the show-frame tag. Grid
// cells become twips (cell x 20 / k, truncated), Project colours bytes.
#pragma once
#include <cstdint>

#include "platform/types/OSITypes.h"

class SWFWriter;
struct EdgeChain;
struct FillRegion;
struct RegionMap;

struct SWFChainBounds {
    int32_t xmin = 0, ymin = 0, xmax = 0, ymax = 0;
};

// Cells to twips at k cells a pixel.
int32_t CellToTwips(int32_t cell, int32_t k);
// A colour component 0..1 to a byte: x 255 truncated, clamped to 0..255.
int32_t ColourByte(float component);
// Width of the outline line style: outline width px x 20, truncated, clamped to 1..100 twips.
int32_t OutlineTwips(float widthPixels);

int32_t CountFillStyles(const FillRegion* regions);
// Over every point of every chain, in cells; all 0 for an empty list.
SWFChainBounds ChainBounds(const EdgeChain* chains);

// The Project's background (option 503), outline colour (501) and width (507) are read here.
[[nodiscard]] OSIErr WriteVectorFrame(SWFWriter& writer, const FillRegion* regions,
                                      const EdgeChain* fillChains, const EdgeChain* outlineChains,
                                      const RegionMap& map);
[[nodiscard]] OSIErr WriteOutlineShape(SWFWriter& writer, const EdgeChain* chains,
                                       const RegionMap& map);
[[nodiscard]] OSIErr WriteFillShape(SWFWriter& writer, const FillRegion* regions,
                                    const EdgeChain* chains, const RegionMap& map);
