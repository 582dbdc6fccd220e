/*
 * Runs the stages that turn a prepared frame into outline and fill chains. The outline pass and
 * the fill pass are switched separately and share one region map, so each rasterises afresh; both
 * go from cells to lattice edges to linked chains, which are then simplified, merged and ordered.
 * The fill pass also builds nested regions and gives them colours or gradients. Results collect in
 * VectorFrameLists, and the first failing stage ends the work with its status.
 */
#include "render/vector/VectorPasses.h"

#include <chrono>
#include <cmath>
#include <new>

#include "platform/events/OSIThread.h"
#include "render/vector/VectorColour.h"
#include "render/vector/VectorTracer.h"
#include "scene/document/Project.h"

// Edges point at vertices and chains are built from edges, so the dependent lists go first and the
// vertices last.
void VectorFrameLists::Free() {
    FreeEdgeChains(&fillChains);
    FreeEdgeChains(&outlineChains);
    FreeFillRegions(&fillRegions);
    FreeLatticeEdges(&fillEdges);
    FreeLatticeEdges(&outlineEdges);
    FreeLatticeVertices(&fillVertices);
    FreeLatticeVertices(&outlineVertices);
}

// Falls steeply as smoothness rises: 0 gives 20, 0.5 gives about 1.5 and 1 gives 1.1. Smoothness
// must not pass 1, as a negative base with a fractional exponent yields NaN.
double TraceTolerance(float smoothness) {
    return std::pow(1.0 - double(smoothness), 5.56224) * 18.9 + 1.1;
}

namespace {

// Adds the seconds since the last call to one stage.
class StageClock {
public:
    explicit StageClock(VectorStageTimes* times) : times_(times) {}
    // The clock restarts on every call, so time is charged to the stage named at the end of the
    // work. Stages accumulate; the fill pass adds to rasterise twice.
    void Add(double VectorStageTimes::*stage) {
        const auto now = std::chrono::steady_clock::now();
        if (times_) times_->*stage += std::chrono::duration<double>(now - last_).count();
        last_ = now;
    }

private:
    VectorStageTimes* times_;
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

// A call that must hold the global mutex.
template <class F> OSIErr Locked(F&& f) {
    OSILockGlobalMutex();
    const OSIErr status = f();
    OSIUnlockGlobalMutex();
    return status;
}

} // namespace

namespace {

OSIErr TracePasses(RegionMap& map, VectorFrame& frame, VectorFrameLists& lists,
                   VectorStageTimes* times) {
    const Project* project = Project::Instance();
    const double tolerance = TraceTolerance(project->vector505);
    if (times) *times = VectorStageTimes{};
    StageClock clock(times);
    using T = VectorStageTimes;
    if (project->vector500 != 0) {
        map.Clear();
        RasteriseVisibleFaces(map, frame);
        clock.Add(&T::rasterise);
        OSIErr err;
        // Mode 1 takes its lines from marked face edges and depth differences in the edge map.
        // Other non-zero modes compare the faces of adjacent cells, after the majority filter has
        // removed stray cells that would each produce a tiny loop.
        if (project->vector500 == 1) {
            map.ClearEdgeMap();
            MarkOutlineEdges(frame);
            MarkDepthEdges(map, frame);
            err = Locked(
                [&] { return map.FindOutlineEdges(&lists.outlineEdges, &lists.outlineVertices); });
        } else {
            err = map.MajorityFilter();
            if (!err)
                err = Locked(
                    [&] { return map.FindFaceEdges(&lists.outlineEdges, &lists.outlineVertices); });
        }
        if (err) return err;
        clock.Add(&T::edges);
        // Chain building follows edges through the incidence lists of their vertices, so these
        // must be threaded first.
        LinkLatticeEdges(lists.outlineEdges);
        if (OSIErr e =
                Locked([&] { return BuildEdgeChains(&lists.outlineEdges, &lists.outlineChains); }))
            return e;
        LinkEdgeChains(lists.outlineChains);
        clock.Add(&T::chains);
        SimplifyEdgeChains(lists.outlineChains, tolerance);
        MergeDuplicateChains(&lists.outlineChains);
        // Simplifying can leave chains that coincide; merging them changes the list, so the links
        // are rebuilt before the chains are ordered.
        LinkEdgeChains(lists.outlineChains);
        OrderEdgeChains(&lists.outlineChains);
        clock.Add(&T::simplify);
    }
    if (project->vector504 != 0) {
        const int32_t mode = project->vector504;
        // The outline pass may have filtered the cells, so the fill pass starts again from fresh
        // face references.
        map.Clear();
        RasteriseVisibleFaces(map, frame);
        if (mode == 1)
            ResetFaceRegions(frame);
        else
            BuildFaceRegions(frame);
        clock.Add(&T::rasterise);
        map.ClearEdgeMap();
        // Must run before the colouring, which overwrites the face words that tell the regions
        // apart.
        map.MarkRegionEdges();
        // Region shapes come from the posterised colours in every mode, as flat steps give
        // definite borders between cells.
        ColourVisibleFaces(frame.camera, map, frame, false);
        clock.Add(&T::rasterise);
        if (OSIErr e =
                Locked([&] { return map.FindColourEdges(&lists.fillEdges, &lists.fillVertices); }))
            return e;
        clock.Add(&T::edges);
        LinkLatticeEdges(lists.fillEdges);
        if (OSIErr e = Locked([&] { return BuildEdgeChains(&lists.fillEdges, &lists.fillChains); }))
            return e;
        LinkEdgeChains(lists.fillChains);
        clock.Add(&T::chains);
        if (OSIErr e =
                Locked([&] { return BuildFillRegions(&lists.fillChains, &lists.fillRegions); }))
            return e;
        NestFillRegions(lists.fillRegions);
        if (mode == 1) {
            SampleRegionColours(map, lists.fillRegions);
        } else {
            // The first colouring consumed the face words, so the faces are rasterised again
            // before the blended shading. Those colours only fill the regions found above; they do
            // not alter their borders.
            map.Clear();
            RasteriseVisibleFaces(map, frame);
            ColourVisibleFaces(frame.camera, map, frame, true);
            if (mode == 2)
                AverageRegionColours(map, lists.fillRegions);
            else
                FitRegionGradients(map, lists.fillRegions);
        }
        // Done before simplification, while the chains still run along cell borders and match the
        // map.
        AssignChainFills(map, lists.fillRegions, lists.fillChains);
        clock.Add(&T::regions);
        SimplifyEdgeChains(lists.fillChains, tolerance);
        MergeDuplicateChains(&lists.fillChains);
        LinkEdgeChains(lists.fillChains);
        OrderEdgeChains(&lists.fillChains);
        // Numbered last, so that the styles are taken from the chains left after merging.
        NumberFillStyles(lists.fillRegions, lists.fillChains);
        clock.Add(&T::simplify);
    }
    return kOSINoErr;
}

} // namespace

// Turns an allocation failure thrown inside the passes into a status, so the caller has a single
// result to test.
OSIErr TraceVectorFrame(RegionMap& map, VectorFrame& frame, VectorFrameLists& lists,
                        VectorStageTimes* times) {
    try {
        return TracePasses(map, frame, lists, times);
    } catch (const std::bad_alloc&) {
        return kOSIErrMemory; // what was made stays in the lists for the caller to free
    }
}
