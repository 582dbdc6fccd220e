/*
 * Turns one traced frame into movie tags through an SWFWriter. Points arrive in lattice cells, and
 * bounds and edges go through the same conversion to twips, so the stated box agrees with the
 * drawn points. Both shape functions follow the order the shape tag demands: bounds, fill styles,
 * line styles, index widths, edges, end. The first failing call stops the frame and its status is
 * returned.
 */
#include "io/swf/SWFFrameShapes.h"

#include <algorithm>
#include <cmath>

#include "io/swf/SWFWriter.h"
#include "render/vector/EdgeChains.h"
#include "render/vector/FillRegions.h"
#include "render/vector/RegionMap.h"
#include "scene/document/Project.h"

// A pixel has 20 twips, so 7 cells at k = 4 give 140 / 4 = 35. Division truncates toward zero: -3
// cells at k = 8 give -7. The product is taken in 64 bits so that a large cell cannot overflow,
// and a scale below 1 counts as 1, which rules out division by zero.
int32_t CellToTwips(int32_t cell, int32_t k) {
    return int32_t(int64_t(cell) * 20 / std::max(k, 1));
}

int32_t ColourByte(float component) {
    const double v = double(component) * 255.0;
    // Written as a negated test so that NaN gives 0 too. A component of 0.5 is 127.5 and becomes
    // 127.
    if (!(v > 0)) return 0;
    return v >= 255 ? 255 : int32_t(v);
}

int32_t OutlineTwips(float widthPixels) {
    const double v = std::trunc(double(widthPixels) * 20.0);
    // NaN and widths that truncate to 1 or less all give the thinnest line. A width of 0.25 px
    // gives 5 twips, and from 5 px on it stays at 100.
    if (!(v > 1)) return 1;
    return v >= 100 ? 100 : int32_t(v);
}

// Counts the regions that are their own owner. WriteFillShape uses the same test to write the
// styles, and the two must agree, since the count goes ahead of the records.
int32_t CountFillStyles(const FillRegion* regions) {
    int32_t n = 0;
    for (const FillRegion* r = regions; r; r = r->next)
        n += r->owner == r;
    return n;
}

SWFChainBounds ChainBounds(const EdgeChain* chains) {
    SWFChainBounds b;
    // The first point seeds the box; starting from zeros would pull the origin into it.
    bool first = true;
    for (const EdgeChain* c = chains; c; c = c->next)
        for (const LatticeVertex* p : c->points) {
            if (first) {
                b = {p->x, p->y, p->x, p->y};
                first = false;
                continue;
            }
            b.xmin = std::min(b.xmin, p->x);
            b.ymin = std::min(b.ymin, p->y);
            b.xmax = std::max(b.xmax, p->x);
            b.ymax = std::max(b.ymax, p->y);
        }
    return b;
}

namespace {

// BeginShape comes first because the character id stands before the bounds in the tag.
OSIErr BeginWithBounds(SWFWriter& writer, const EdgeChain* chains, int32_t k) {
    const SWFChainBounds b = ChainBounds(chains);
    if (OSIErr err = writer.BeginShape()) return err;
    return writer.PutShapeBounds(CellToTwips(b.xmin, k), CellToTwips(b.ymin, k),
                                 CellToTwips(b.xmax, k), CellToTwips(b.ymax, k));
}

// Index 0 is the format's "no fill", used where a chain borders no region.
int32_t StyleOf(const FillRegion* r) {
    return r ? r->styleIndex : 0;
}

} // namespace

OSIErr WriteOutlineShape(SWFWriter& writer, const EdgeChain* chains, const RegionMap& map) {
    // An empty list writes no tag and uses up no character id.
    if (!chains) return kOSINoErr;
    const Project* project = Project::Get();
    if (!project) return kOSIErrMemory;
    const int32_t k = map.scale;
    if (OSIErr err = BeginWithBounds(writer, chains, k)) return err;
    if (OSIErr err = writer.PutFillStyleCount(0)) return err;
    if (OSIErr err = writer.PutLineStyleCount(1)) return err;
    const float* c = project->vectorColour501;
    if (OSIErr err = writer.PutLineStyle(OutlineTwips(project->vector507), ColourByte(c[0]),
                                         ColourByte(c[1]), ColourByte(c[2])))
        return err;
    if (OSIErr err = writer.PutStyleBits()) return err;
    // The selected line style holds for the rest of the shape, so once is enough for all chains.
    if (OSIErr err = writer.SelectLineStyle(1)) return err;
    for (const EdgeChain* chain = chains; chain; chain = chain->next) {
        for (size_t i = 0; i < chain->points.size(); ++i) {
            const int32_t x = CellToTwips(chain->points[i]->x, k);
            const int32_t y = CellToTwips(chain->points[i]->y, k);
            // The first point moves the pen and the others draw to it. Nothing joins the last
            // point to the first, so a closed outline must repeat its starting point.
            if (OSIErr err = i == 0 ? writer.MoveTo(x, y) : writer.LineTo(x, y)) return err;
        }
    }
    return writer.EndShape(kSWFOutlineDepth);
}

OSIErr WriteFillShape(SWFWriter& writer, const FillRegion* regions, const EdgeChain* chains,
                      const RegionMap& map) {
    if (!regions || !chains) return kOSINoErr;
    const int32_t k = map.scale;
    if (OSIErr err = BeginWithBounds(writer, chains, k)) return err;
    if (OSIErr err = writer.PutFillStyleCount(CountFillStyles(regions))) return err;
    // The format numbers styles from 1 in the order written, so styleIndex must count the owners
    // in list order.
    for (const FillRegion* r = regions; r; r = r->next) {
        if (r->owner != r) continue;
        const int32_t* a = r->colour1;
        const int32_t* b = r->colour2;
        const OSIErr err = r->kind == 0 ? writer.PutSolidFill(a[0], a[1], a[2])
                                        : writer.PutRadialFill(CellToTwips(r->radius, k),
                                                               CellToTwips(r->centreX, k),
                                                               CellToTwips(r->centreY, k), a[0],
                                                               a[1], a[2], b[0], b[1], b[2]);
        if (err) return err;
    }
    if (OSIErr err = writer.PutLineStyleCount(0)) return err;
    if (OSIErr err = writer.PutStyleBits()) return err;
    for (const EdgeChain* chain = chains; chain; chain = chain->next) {
        // The first point is read next, so a chain without points has to be passed over.
        if (chain->points.empty()) continue;
        const int32_t x0 = CellToTwips(chain->points[0]->x, k);
        const int32_t y0 = CellToTwips(chain->points[0]->y, k);
        // Sets the fills on both sides of the chain and moves the pen to its start in one record.
        if (OSIErr err = writer.ChangeFills(StyleOf(chain->left), StyleOf(chain->right), x0, y0))
            return err;
        for (size_t i = 1; i < chain->points.size(); ++i)
            if (OSIErr err = writer.LineTo(CellToTwips(chain->points[i]->x, k),
                                           CellToTwips(chain->points[i]->y, k)))
                return err;
    }
    return writer.EndShape(kSWFFillDepth);
}

OSIErr WriteVectorFrame(SWFWriter& writer, const FillRegion* regions, const EdgeChain* fillChains,
                        const EdgeChain* outlineChains, const RegionMap& map) {
    const Project* project = Project::Get();
    if (!project) return kOSIErrMemory;
    const float* bg = project->vectorColour503;
    if (OSIErr err =
            writer.SetBackgroundColor(ColourByte(bg[0]), ColourByte(bg[1]), ColourByte(bg[2])))
        return err;
    // Which shape lies on top is settled by the depths given to EndShape, not by the order of
    // these two calls.
    if (OSIErr err = WriteOutlineShape(writer, outlineChains, map)) return err;
    if (OSIErr err = WriteFillShape(writer, regions, fillChains, map)) return err;
    return writer.ShowFrame();
}
