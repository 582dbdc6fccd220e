// Object construction and destruction, the id counter and the base behaviour of the virtual
// operations that are not about lists, records or keyframes.
#include "scene/object/Object.h"

#include "scene/object/ObjectWatcher.h"

namespace {
int32_t gNextId = 0;
ObjectWatcher* gWatcher = nullptr;
float gNewObjectColour[3] = {0.6039216f, 0.7019608f, 1.0f};

uint32_t ColourByte(float v) {
    const float x = v * 255.0f;
    if (!(x > 0.0f)) return 0; // also NaN
    if (x >= 255.0f) return 255;
    return uint32_t(x); // truncates toward zero
}
} // namespace

int32_t Object::TakeNextId() {
    return gNextId++;
}

void Object::SetNewObjectColour(float r, float g, float b) {
    gNewObjectColour[0] = r;
    gNewObjectColour[1] = g;
    gNewObjectColour[2] = b;
}

Object::Object() : name("Object"), id_(TakeNextId()) {
    colour = 0x30000000u | (ColourByte(gNewObjectColour[0]) << 16) |
             (ColourByte(gNewObjectColour[1]) << 8) | ColourByte(gNewObjectColour[2]);
}

void SetObjectWatcher(ObjectWatcher* watcher) {
    gWatcher = watcher;
}

Object::~Object() {
    if (gWatcher) gWatcher->ObjectDeleted(this);
    // Children first: each child's destructor unlinks it, so the loop ends.
    while (firstChild_)
        delete firstChild_;
    ObjectKF::DeleteList(&keyFrames_);
    RemoveFromSelection(this);
    Unlink();
    // Only the base's own frees: the derived parts are gone by now.
    Object::FreeGeometry();
    Object::FreeFaceTree();
    Object::FreeEdgeList();
}

void Object::Transform(const OSIMatrix&, int32_t) {}

OSIMatrix Object::GetLocalMatrix() {
    OSIMatrix m;
    m.SetIdentity();
    return m;
}

void Object::FreeGeometry() {
    VertexListFree(&vertices);
    FaceListFree(&faces);
    ProxyFaceListFree(&lowDetailFaces);
}

void Object::FreeEdgeList() {
    EdgeListFree(&edges);
}

bool Object::Select(const OSIRay*) {
    if (flags & kObjectSelected) return false;
    flags |= kObjectSelected;
    AddToSelection(this);
    return true;
}

bool Object::Deselect(const OSIRay*) {
    if (!(flags & kObjectSelected)) return false;
    flags &= ~kObjectSelected;
    RemoveFromSelection(this);
    return true;
}

OSIErr Object::Write(OSIFile*, int32_t* outSize, uint32_t) {
    if (outSize) *outSize = 0;
    return kOSINoErr;
}

OSIErr Object::Read(OSIFile*, int32_t) {
    return kOSINoErr;
}

OSIErr Object::PrepareSave(const OSIFileSpec& destination, PlugInRecord* exporter) {
    Object* material = GetShader();
    return material ? material->PrepareSave(destination, exporter) : kOSINoErr;
}

OSIErr Object::CopyFrom(Object*) {
    return 1;
}
