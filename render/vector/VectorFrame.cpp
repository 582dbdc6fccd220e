/*
 * Prepares a frame for tracing and marks its faces. PrepareVectorFrame brings the scene to the
 * requested time, builds a face table parallel to the renderer's, projects it onto the grid and
 * sets up lights and shadow queries. The marking functions then follow mesh neighbours through
 * that table to find outline edges and to group connected faces of equal facing into regions. Both
 * kinds of mark share VectorFace::flags, so each reset mask decides which marks survive.
 */
#include "render/vector/VectorFrame.h"

#include <algorithm>
#include <new>

#include "render/core/LumicastRenderer.h"
#include "render/core/NearClip.h"
#include "scene/camera/Camera.h"
#include "scene/document/Project.h"
#include "scene/light/Light.h"
#include "scene/light/LightRenderHooks.h"

VectorFrame::~VectorFrame() {
    if (contextHeld) RenderContext::Release(&context);
}

int32_t VectorFrame::IndexOf(const MeshFace* face) const {
    if (!face) return -1;
    const auto it = faceIndex.find(face);
    return it == faceIndex.end() ? -1 : it->second;
}

// Null at an open edge and also when the neighbouring mesh face is not in this frame's table. The
// pointer leads into frame.faces and lasts until that vector is refilled.
VectorFace* VectorFrame::Neighbour(const VectorFace& face, int k) {
    int j = 0;
    const int32_t i = IndexOf(face.Mesh()->NeighborAcrossEdge(k, &j));
    return i < 0 ? nullptr : &faces[size_t(i)];
}

Camera* FindRenderCamera(int32_t index) {
    Camera* camera = RenderCamera(index);
    if (camera) (void)camera->SetTime(Project::Instance()->GetTime(), 0x7FFFFFFF);
    return camera;
}

OSIErr PrepareVectorFrame(RegionMap& map, float t, VectorFrame& frame) {
    Project* project = Project::Instance();
    // Set before the camera lookup, because FindRenderCamera moves the camera to the Project's
    // time.
    project->currentTime = t;
    Camera* camera = FindRenderCamera(project->renderCameraIndex);
    if (!camera) return 1;
    frame.camera = camera;
    (void)camera->SetTime(t, 0x7FFFFFFF);
    // The viewport is measured in cells, not output pixels, so a map with a scale above 1 is
    // projected at its full grid size.
    camera->viewportWidth = float(map.width);
    camera->viewportHeight = float(map.height);
    OSIMatrix view;
    camera->ComputeViewMatrix(view);
    for (Object* o = Object::FlatList(); o; o = o->GetNextFlat())
        if (OSIErr err = o->PrepareRender(t, view, camera)) return err;
    if (OSIErr err = frame.render.Build()) return err;
    try {
        // Entry i describes render.faces[i], so face words, object face ranges and faceIndex all
        // use the same numbers. The entries keep pointers into render.faces, which must not be
        // resized while the frame is in use.
        frame.faces.assign(frame.render.faces.size(), VectorFace{});
        frame.faceIndex.clear();
        frame.faceIndex.reserve(frame.render.faces.size());
        for (size_t i = 0; i < frame.render.faces.size(); ++i) {
            RenderFace& rf = frame.render.faces[i];
            frame.faces[i].render = &rf;
            frame.faces[i].object = frame.render.objects[size_t(rf.object)].object;
            frame.faceIndex.emplace(rf.face, int32_t(i));
        }
    } catch (const std::bad_alloc&) {
        return kOSIErrMemory;
    }
    map.faces = frame.faces.data();
    frame.planeDepths = 0;

    // Finds the depth range over the vertices of all objects. The view looks along -z, so the
    // largest z is the nearest: depths from -500 to -100 become -501 and -99 with the margin of
    // one unit, giving an orthographic range of 99 to 501. Perspective uses the same far distance
    // but a fixed near distance of 1.
    float zmin = 1e30f, zmax = -1e30f;
    for (Object* o = Object::FlatList(); o; o = o->GetNextFlat())
        for (const MeshVertex* v = o->vertices; v; v = v->next) {
            zmin = std::min(zmin, v->position.z);
            zmax = std::max(zmax, v->position.z);
        }
    frame.zmin = zmin - 1.0f;
    frame.zmax = zmax + 1.0f;
    float clip;
    if (camera->perspective) {
        clip = 1.0f;
        frame.projection.SetPerspective(camera->fieldOfView * 3.14159f / 180.0f, float(map.width),
                                        float(map.height), 1.0f, -frame.zmin);
    } else {
        clip = -frame.zmax;
        frame.projection.SetOrthographic(camera->orthoScale, float(map.width), float(map.height),
                                         -frame.zmax, -frame.zmin);
    }
    if (OSIErr err = TransformSceneForRender(frame.projection, clip, frame.render)) return err;
    // A frame prepared again keeps the context it already holds; the destructor releases it only
    // when the claim succeeded.
    if (!frame.contextHeld) frame.contextHeld = RenderContext::Claim(&frame.context);
    if (LightRenderHooks* hooks = LightRenderHooks::Get()) hooks->ResetShadowCaches();
    frame.context.queries.PrepareSceneTree();
    BuildVisibleLightList();
    return kOSINoErr;
}

// Walks the whole flat list, so after an early error in PrepareVectorFrame it also reaches objects
// whose PrepareRender was never called.
void EndRenderAll(float t) {
    for (Object* o = Object::FlatList(); o; o = o->GetNextFlat())
        o->EndRender(t);
}

bool IsDegenerateFace(const MeshFace* f) {
    const OSIVector3& p0 = f->corner[0].vertex->position;
    const OSIVector3& p1 = f->corner[1].vertex->position;
    const OSIVector3& p2 = f->corner[2].vertex->position;
    auto d2 = [](const OSIVector3& a, const OSIVector3& b) {
        const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
        return x * x + y * y + z * z;
    };
    return d2(p1, p0) < 1e-8f || d2(p2, p1) < 1e-8f || d2(p0, p2) < 1e-8f;
}

namespace {

// Twice the signed area on the grid; the sign tells the winding and so which side is seen. Corners
// (0,0), (4,0), (0,3) give 12, and swapping the last two gives -12. All three corner links must be
// present.
float ScreenArea(const VectorFace& f) {
    const CornerLink* l = f.render->cornerLinks;
    const ScreenPoint* p0 = LinkPoint(l[0]);
    const ScreenPoint* p1 = LinkPoint(l[1]);
    const ScreenPoint* p2 = LinkPoint(l[2]);
    return (p1->x - p0->x) * (p2->y - p0->y) - (p2->x - p0->x) * (p1->y - p0->y);
}

int Sign(float v) {
    return v < 0.0f ? -1 : v > 0.0f ? 1 : 0;
}

} // namespace

// Zero area is a facing of its own, so an edge-on face differs from both front and back faces. A
// missing face or one without a first corner link never differs, which is what lets
// FloodFaceRegion accept its starting face.
bool FacingDiffers(const VectorFace* a, const VectorFace* b) {
    if (!a || !b || !a->render->cornerLinks[0] || !b->render->cornerLinks[0]) return false;
    return Sign(ScreenArea(*a)) != Sign(ScreenArea(*b));
}

void MarkFaceOutlineEdges(VectorFrame& frame, VectorFace& f) {
    for (int k = 0; k < 3; ++k) {
        const VectorFace* n = frame.Neighbour(f, k);
        // An edge is an outline where the surface ends, where it meets a degenerate face or where
        // it turns from front to back. The test runs from each face separately, so a fold between
        // two faces is marked on both sides.
        if (!n || IsDegenerateFace(n->Mesh()) || FacingDiffers(&f, n))
            f.flags |= kVectorOutlineEdge0 << k;
    }
}

void MarkOutlineEdges(VectorFrame& frame) {
    for (const RenderObject& o : frame.render.objects) {
        // Clears just the four top bits, leaving region ids and walk bits alone.
        for (int32_t i = o.firstFace; i < o.firstFace + o.faceCount; ++i)
            frame.faces[size_t(i)].flags &= 0x0FFFFFFFu;
        for (int32_t i = o.firstFace; i < o.firstFace + o.faceCount; ++i)
            MarkFaceOutlineEdges(frame, frame.faces[size_t(i)]);
    }
}

// Keeps the low byte alone, so every face ends with region id 0. Outline marks are cleared too, so
// they must have been used before this runs.
void ResetFaceRegions(VectorFrame& frame) {
    for (VectorFace& f : frame.faces)
        f.flags &= 0xFFu;
}

// The counter runs on across objects, so faces of different objects never share an id. The walk
// bits of an object are cleared before its first flood, since a leftover placed bit would make the
// flood skip that face.
void BuildFaceRegions(VectorFrame& frame) {
    ResetFaceRegions(frame);
    uint32_t counter = 0;
    for (const RenderObject& o : frame.render.objects) {
        for (int32_t i = o.firstFace; i < o.firstFace + o.faceCount; ++i)
            frame.faces[size_t(i)].flags &= 0xFu;
        for (int32_t i = o.firstFace; i < o.firstFace + o.faceCount; ++i)
            FloodFaceRegion(frame, i, &counter);
    }
}

// Depth-first walk without recursion: cameFrom serves as the stack, so large meshes need no extra
// memory. A start face that already has a region returns before the counter moves, so ids are used
// only for new regions.
void FloodFaceRegion(VectorFrame& frame, int32_t start, uint32_t* counter) {
    auto at = [&](int32_t i) -> VectorFace* { return i < 0 ? nullptr : &frame.faces[size_t(i)]; };
    if (frame.faces[size_t(start)].flags & kVectorFacePlaced) return;
    *counter += kVectorRegionStep;
    frame.faces[size_t(start)].cameFrom = -1;
    int32_t current = start;
    while (current >= 0) {
        VectorFace& c = frame.faces[size_t(current)];
        int32_t next = c.cameFrom;
        // A face that faces the other way than the one it was reached from is left unplaced and
        // the walk steps straight back, so it can start a region of its own later. Coming back to
        // a placed face repeats this step harmlessly, since the same id is ORed in.
        if (!FacingDiffers(&c, at(c.cameFrom))) {
            c.flags |= *counter | kVectorFacePlaced;
            // Marks all three edges as explored: a degenerate face joins the region but the walk
            // does not pass through it.
            if (IsDegenerateFace(c.Mesh())) c.flags |= 0x70;
            next = -1;
        }
        for (int k = 0; k < 3 && next < 0; ++k) {
            if (c.flags & (kVectorEdgeExplored0 << k)) continue;
            // Set before the neighbour is examined, so each edge of a placed face is tried once
            // and the walk must end.
            c.flags |= kVectorEdgeExplored0 << k;
            int j = 0;
            const int32_t n = frame.IndexOf(c.Mesh()->NeighborAcrossEdge(k, &j));
            // Placed neighbours are skipped also to protect their cameFrom, which may be part of
            // the way back.
            if (n < 0 || (frame.faces[size_t(n)].flags & kVectorFacePlaced)) continue;
            frame.faces[size_t(n)].cameFrom = current;
            next = n;
        }
        current = next >= 0 ? next : c.cameFrom;
    }
}
