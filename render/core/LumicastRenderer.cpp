// The renderer's construction and frame set-up (objects prepared for the camera, projection,
// vertex colours, projection and clip of the scene), the face walk and the scene bounds.
#include "render/core/LumicastRenderer.h"

#include <algorithm>
#include <stdexcept>

#include "platform/events/OSIThread.h"
#include "platform/image/OSIImage.h"
#include "platform/types/OSICreate.h"
#include "scene/camera/Camera.h"
#include "scene/document/Project.h"
#include "scene/light/Light.h"

namespace {

// Sets up one frame and keeps the cursor that leads the passes over its faces. The constructor
// decodes the project's settings, finds the camera, prepares the objects for it, builds the frame
// records and only then derives the projection, since that reads the prepared vertex positions.
// The face walk steps through the frame's tables one face per call and rewinds itself at the end,
// so every band can repeat it. Objects are reached through the global flat list, which must exist
// before the camera search and still hold the prepared objects when the destructor ends them.
bool IsCameraType(OSIType t) {
    return t == "CAM "_4cc || t == "CAMF"_4cc || t == "CAMR"_4cc || t == "CAMT"_4cc ||
           t == "CAMI"_4cc;
}

} // namespace

Camera* RenderCamera(int32_t index) {
    int32_t count = 0;
    for (Object* o = Object::FlatList(); o; o = o->GetNextFlat()) {
        if (!IsCameraType(o->GetType())) continue;
        // The cast relies on IsCameraType having accepted the object. A negative index matches
        // nothing and ends in null.
        if (count++ == index) return static_cast<Camera*>(o);
    }
    return nullptr;
}

LumicastRenderer* LumicastRenderer::Create(OSIImage* image) {
    return OSICreate<LumicastRenderer>(image);
}

LumicastRenderer::LumicastRenderer(OSIImage* target) {
    Project* project = Project::Instance();
    if (!project || !target) throw std::runtime_error("no project or image");
    Object::BuildFlatList();
    BuildRenderLightList();
    // Bits 0-2 hold n and bits 3-5 hold m, both as powers of two. Flags 0x4A give n = 2 and m = 1:
    // 4 samples per side, 2 shaded, adaptive on, smoothing off.
    const uint32_t flags = project->renderFlags;
    const int32_t n = int32_t(flags & 7);
    const int32_t m = int32_t((flags >> 3) & 7);
    adaptive = (flags & 0x40) ? 1 : 0;
    smoothing = (flags & 0x80) ? 1 : 0;
    bandTop = bandBottom = 0;
    sampleShift = n;
    samplesPerSide = 1 << n;
    shadedPerSide = 1 << m;
    sampleMask = samplesPerSide - 1;
    // Without this clamp the division below would give 0 and a mask of -1. With n = 1 and m = 3, 8
    // becomes 2 and the mask 0, so each sample is its own run.
    if (shadedPerSide > samplesPerSide) shadedPerSide = samplesPerSide;
    shadeRunMask = samplesPerSide / shadedPerSide - 1;
    if (samplesPerSide < 2) adaptive = 0;
    width = project->outputWidth;
    height = project->outputHeight;
    // DownsampleBand writes width x height pixels without checking the image's size, so a smaller
    // target must be refused here.
    if (width < 1 || height < 1 || target->Width() < width || target->Height() < height)
        throw std::runtime_error("image smaller than the output size");
    sampleRowLength = samplesPerSide * width;
    bandCapacity = samplesPerSide * height;
    bandSampleTop = bandSampleRows = 0;
    time_ = project->GetTime();
    camera = RenderCamera(project->renderCameraIndex);
    if (!camera) throw std::runtime_error("no render camera");
    if (PrepareObjects() != kOSINoErr || frame.Build() != kOSINoErr) {
        // A constructor that throws never reaches its destructor, so the objects are ended by
        // hand.
        EndObjects();
        throw std::runtime_error("the scene cannot be prepared");
    }
    image = target;
    SetupProjection();
    context.queries.ResetShadowCaches();
    context.queries.PrepareSceneTree();
    ResetFaceWalk();
    ResetBackgroundRow();
}

LumicastRenderer::~LumicastRenderer() {
    samples.reset();
    EndObjects();
}

OSIErr LumicastRenderer::PrepareObjects() {
    (void)camera->SetTime(time_, kKeyPartsAll);
    // The viewport is measured in samples, not pixels, to agree with the projection, which maps
    // into sample space.
    camera->viewportWidth = float(samplesPerSide * width);
    camera->viewportHeight = float(samplesPerSide * height);
    OSIMatrix view;
    camera->ComputeViewMatrix(view);
    faceCount = vertexCount = 0;
    for (Object* o = Object::FlatList(); o; o = o->GetNextFlat()) {
        if (OSIErr err = o->PrepareRender(time_, view, camera)) return err;
        faceCount += o->CountFaces(false);
        vertexCount += o->CountVertices(false);
    }
    return kOSINoErr;
}

void LumicastRenderer::EndObjects() {
    for (Object* o = Object::FlatList(); o; o = o->GetNextFlat())
        o->EndRender(time_);
}

void LumicastRenderer::SetupProjection() {
    float zmin = 1e30f, zmax = -1e30f;
    for (Object* o = Object::FlatList(); o; o = o->GetNextFlat())
        for (const MeshVertex* v = o->vertices; v; v = v->next) {
            zmin = std::min(zmin, v->position.z);
            zmax = std::max(zmax, v->position.z);
        }
    // The margin keeps the extreme vertices off the clip planes. In an orthographic view with z
    // from -100 to 20, near is -25 and far is 105; a negative near is normal there and lets
    // vertices behind the camera's origin stay in view.
    zmin -= 5.0f;
    zmax += 5.0f;
    const float w = float(samplesPerSide * width), h = float(samplesPerSide * height);
    if (camera->perspective) {
        nearDistance = 1.0f;
        farDistance = -zmin;
        projection.SetPerspective(float(double(camera->fieldOfView) * kOSIPi / 180.0), w, h,
                                  nearDistance, farDistance);
    } else {
        nearDistance = -zmax;
        farDistance = -zmin;
        projection.SetOrthographic(camera->orthoScale, w, h, nearDistance, farDistance);
    }
}

void LumicastRenderer::PrepareVertexColours() {
    for (const RenderObject& o : frame.objects)
        for (const MeshVertex* v = o.object->vertices; v; v = v->next) {
            float* c = RenderFrame::Of(v)->renderColour;
            // The top byte of the packed colour is ignored; 0xFF8000 becomes about 1, 0.502, 0.
            c[0] = float((v->colour >> 16) & 255) * (1.0f / 255.0f);
            c[1] = float((v->colour >> 8) & 255) * (1.0f / 255.0f);
            c[2] = float(v->colour & 255) * (1.0f / 255.0f);
        }
}

OSIErr LumicastRenderer::TransformScene() {
    OSILockGlobalMutex();
    const OSIErr status = TransformSceneForRender(projection, nearDistance, frame);
    OSIUnlockGlobalMutex();
    return status;
}

// ---- Face walk ----

bool LumicastRenderer::FirstFaceFrom(int32_t object) {
    for (int32_t i = object; i < int32_t(frame.objects.size()); ++i) {
        const RenderObject& o = frame.objects[size_t(i)];
        // When nothing is left the cursors keep their values; ResetFaceWalk sets them to -1
        // beforehand, so WalkFace then gives null.
        if ((o.object->flags & kObjectHidden) || o.faceCount == 0) continue;
        walkObject = i;
        walkFace = o.firstFace;
        return true;
    }
    return false;
}

void LumicastRenderer::ResetFaceWalk() {
    progress = 0;
    walkObject = walkFace = -1;
    FirstFaceFrom(0);
}

// Needs a current face: walkObject indexes the table unchecked, so WalkFace must not be null. An
// object with firstFace 10 and faceCount 3 yields faces 10, 11 and 12 before the next visible
// object. False means the walk is over and already back at its start, with progress at 0.
bool LumicastRenderer::AdvanceFaceWalk() {
    ++progress;
    const RenderObject& o = frame.objects[size_t(walkObject)];
    if (walkFace + 1 < o.firstFace + o.faceCount) {
        ++walkFace;
        return true;
    }
    if (FirstFaceFrom(walkObject + 1)) return true;
    ResetFaceWalk();
    return false;
}

void LumicastRenderer::ComputeSceneBounds() {
    sceneBounds = OSIBox3{{0, 0, 0}, {0, 0, 0}};
    bool first = true;
    for (Object* o = Object::FlatList(); o; o = o->GetNextFlat()) {
        if ((o->flags & kObjectHidden) || !o->FaceTree() || !o->vertices || !o->faces) continue;
        const OSIBox3& box = o->FaceTree()->box;
        // The first box replaces the zero box instead of extending it, which would pull the origin
        // into the bounds. With no usable object the box stays zero.
        if (first) {
            sceneBounds = box;
            first = false;
        } else {
            sceneBounds.Extend(box.min);
            sceneBounds.Extend(box.max);
        }
    }
}
