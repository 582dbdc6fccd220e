// The Boolean engine's pipeline: both inputs prepared (double world positions, edge lists, face
// trees on the doubles), the five stages run in order, and the result keyed at the document's
// time and centred. Every failure, an allocation failure in any stage included, goes through
// the pipeline's FreeBooleanState, which puts the inputs back as they were and reports the
// status once.
#include "geometry/boolean/Boolean.h"

#include <array>
#include <memory>
#include <new>
#include <vector>

#include "geometry/boolean/BooleanStages.h"
#include "geometry/mesh/Mesh.h"
#include "geometry/mesh/MeshHelpers.h"
#include "platform/types/OSIParallel.h"
#include "scene/document/DocumentShell.h"
#include "scene/document/Project.h"

// One input of the engine: what preparing it changes, so that a failure can put it back.
class BooleanPipeline::Input {
public:
    explicit Input(Object* mesh) : mesh_(mesh) {}

    // The faces in list order and room for their snapshot. Throws std::bad_alloc, with nothing
    // changed, when they cannot be had.
    void Reserve() {
        faces_.clear();
        for (MeshFace* f = mesh_->faces; f; f = f->next) {
            PrefetchAhead(f);
            faces_.push_back(f);
        }
        saved_.resize(faces_.size());
    }
    // Face flags and edge slots saved (in the room reserved), double world positions, no edge
    // list.
    void Begin() {
        MeshFace* const* at = faces_.data();
        FaceState* out = saved_.data();
        OSIParallelFor(int64_t(faces_.size()), kParallelRecords, [at, out](int64_t b, int64_t e) {
            for (int64_t i = b; i < e; ++i)
                out[i] = {at[i]->flags, {at[i]->edge[0], at[i]->edge[1], at[i]->edge[2]}};
        });
        prepared_ = true;
        // The doubles are the float world positions a bake gives (the same transform, so
        // vertices that meet in world space meet here too); the positions themselves are baked
        // only on success.
        const OSIMatrix m = mesh_->GetWorldMatrix();
        for (MeshVertex* v = mesh_->vertices; v; v = v->next) {
            const OSIVector3 world = MatrixTransformPoint(m, v->position);
            v->work[0] = world.x;
            v->work[1] = world.y;
            v->work[2] = world.z;
        }
        mesh_->FreeEdgeList();
    }
    // The edge list writes only the faces' edge slots and flags, the face tree only their chain
    // words: the two may be built at the same time.
    OSIErr BuildEdges() { return mesh_->BuildEdgeList(); }
    OSIErr BuildTree() { return mesh_->BuildFaceTree(1); }
    size_t FaceCount() const { return faces_.size(); }
    const std::vector<MeshFace*>& Faces() const { return faces_; }

    // After a failure: no tree, no edge list, the faces' flags and edge slots and the rings as
    // they were; positions and matrices were never changed.
    void Restore() {
        if (!prepared_) return;
        mesh_->FreeFaceTree();
        mesh_->FreeEdgeList();
        size_t i = 0;
        for (MeshFace* f = mesh_->faces; f && i < saved_.size(); f = f->next, ++i) {
            f->flags = saved_[i].flags;
            for (int k = 0; k < 3; ++k)
                f->edge[k] = saved_[i].edges[size_t(k)];
        }
        mesh_->BuildVertexFaceRings();
        prepared_ = false;
    }

    // After success: the float positions baked into world space, as the stages saw them.
    void Commit() {
        if (prepared_) mesh_->BakeWorldMatrix();
        prepared_ = false;
    }

    Object* Get() const { return mesh_; }

private:
    struct FaceState {
        uint32_t flags;
        std::array<MeshEdge*, 3> edges;
    };
    Object* mesh_;
    std::vector<MeshFace*> faces_;
    std::vector<FaceState> saved_;
    bool prepared_ = false;
};

BooleanPipeline::BooleanPipeline(Object* first, Object* second, int32_t operation)
    : first_(std::make_unique<Input>(first)), second_(std::make_unique<Input>(second)),
      operation_(operation) {}

BooleanPipeline::~BooleanPipeline() {
    if (open_) Release();
    delete result_;
}

void BooleanPipeline::Release() {
    first_->Restore();
    second_->Restore();
    delete cutFirst_;
    delete cutSecond_;
    cutFirst_ = cutSecond_ = nullptr;
    tablesFirst_ = {};
    tablesSecond_ = {};
    points_.Free();
    piecesFirst_.Free();
    piecesSecond_.Free();
    delete result_;
    result_ = nullptr;
    open_ = false;
}

void BooleanPipeline::FreeBooleanState(OSIErr status) {
    Release();
    DocumentReportError(status);
}

namespace {
// Inputs of more faces than this together are read on two threads, and build their edge lists
// on a thread of their own while their two face trees are built side by side.
constexpr size_t kEdgesBesideTrees = 16384;
} // namespace

OSIErr BooleanPipeline::Prepare() {
    first_->Reserve();
    second_->Reserve();
    Input* inputs[2] = {first_.get(), second_.get()};
    auto edges = [inputs] {
        OSIErr err = inputs[0]->BuildEdges();
        return err ? err : inputs[1]->BuildEdges();
    };
    if (first_->FaceCount() + second_->FaceCount() <= kEdgesBesideTrees) {
        first_->Begin();
        second_->Begin();
        if (OSIErr err = edges()) return err;
        if (OSIErr err = first_->BuildTree()) return err;
        return second_->BuildTree();
    }
    {
        OSIBackgroundTask other([inputs] { inputs[1]->Begin(); });
        first_->Begin();
    }
    OSIErr edgesErr = kOSINoErr, secondTreeErr = kOSINoErr;
    OSIBackgroundTask edgeLists([&edgesErr, &edges] { edgesErr = edges(); });
    OSIBackgroundTask secondTree(
        [&secondTreeErr, inputs] { secondTreeErr = inputs[1]->BuildTree(); });
    const OSIErr firstTreeErr = inputs[0]->BuildTree();
    edgeLists.Join();
    secondTree.Join();
    if (edgesErr) return edgesErr;
    return firstTreeErr ? firstTreeErr : secondTreeErr;
}

OSIErr BooleanPipeline::Intersect() {
    return FindIntersectionPoints(first_->Get(), second_->Get(), &points_);
}

OSIErr BooleanPipeline::Cut() {
    if (OSIErr err =
            CutMeshAlongPoints(first_->Get(), first_->Faces(), &points_, &cutFirst_, &tablesFirst_))
        return err;
    if (OSIErr err = CutMeshAlongPoints(second_->Get(), second_->Faces(), &points_, &cutSecond_,
                                        &tablesSecond_))
        return err;
    points_.Free();
    return kOSINoErr;
}

OSIErr BooleanPipeline::Split() {
    if (OSIErr err = SplitIntoPieces(cutFirst_, &piecesFirst_, tablesFirst_)) return err;
    if (OSIErr err = SplitIntoPieces(cutSecond_, &piecesSecond_, tablesSecond_)) return err;
    delete cutFirst_;
    delete cutSecond_;
    cutFirst_ = cutSecond_ = nullptr;
    tablesFirst_ = {};
    tablesSecond_ = {};
    return kOSINoErr;
}

void BooleanPipeline::Classify() {
    ClassifyPieces(first_->Get(), second_->Get(), operation_, &piecesFirst_, &piecesSecond_);
}

OSIErr BooleanPipeline::Assemble() {
    if (OSIErr err = AssembleResult(&piecesFirst_, &piecesSecond_, &result_)) return err;
    piecesFirst_.Free();
    piecesSecond_.Free();
    return kOSINoErr;
}

OSIErr BooleanPipeline::Key() {
    ObjectKF* key = nullptr;
    if (OSIErr err = result_->NewKeyFrame(&key)) return err;
    const Project* project = Project::Instance();
    const float now = project ? project->GetTime() : 0.0f;
    key->time = now;
    MeshCenterOnBounds(result_);
    return result_->SetKeyFrameAt(now, kKeyPartsAll);
}

Mesh* BooleanPipeline::TakeResult() {
    first_->Commit();
    second_->Commit();
    open_ = false;
    Mesh* r = result_;
    result_ = nullptr;
    return r;
}

Mesh* BooleanMeshes(Object* first, Object* second, int32_t operation) {
    if (!first || !second || first == second) return nullptr;
    OSIErr err = kOSINoErr;
    try {
        BooleanPipeline run(first, second, operation);
        try {
            err = run.Prepare();
            if (!err) err = run.Intersect();
            if (!err) err = run.Cut();
            if (!err) err = run.Split();
            if (!err) run.Classify();
            if (!err) err = run.Assemble();
            if (!err) err = run.Key();
        } catch (const std::bad_alloc&) {
            err = kOSIErrMemory;
        }
        if (err) {
            run.FreeBooleanState(err);
            return nullptr;
        }
        return run.TakeResult();
    } catch (const std::bad_alloc&) {
        // The pipeline's own two records could not be made: nothing has changed.
        DocumentReportError(kOSIErrMemory);
        return nullptr;
    }
}
