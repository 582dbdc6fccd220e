// Camera, light and smoke records read from bytes as a document body is read: free and fixed
// cameras, the three kinds of light, their keys and nested children. What is read must write back
// with a size pass equal to the bytes written, evaluate at a time, and leave no light listed once
// the scene is deleted.
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/draw/OSINoise.h"
#include "scene/camera/Camera.h"
#include "scene/light/Light.h"
#include "scene/volume/VolSmoke.h"
#include "tests/scene/SceneTestObjects.h"

namespace {
void Exercise(Object* o) {
    (void)o->SetTime(0.5f, 0xFFFFFFFF);
    o->GetLocalMatrix();
    OSIMatrix view;
    view.SetIdentity();
    o->TransformToView(view);
    float distance = 0.0f;
    o->PickDistance(OSIRay{{0, 0, 1000}, {0, 0, -1}}, &distance);
    const OSIType type = o->GetType();
    if (type == "CAM "_4cc || type == "CAMF"_4cc || type == "CAMR"_4cc || type == "CAMT"_4cc ||
        type == "CAMI"_4cc)
        static_cast<Camera*>(o)->ComputeViewMatrix(view);
    if (type == "VSMO"_4cc) {
        auto* v = static_cast<Volumetric*>(o);
        if (v->PrepareRender(0.5f, view, nullptr) == kOSINoErr) {
            float colour[3] = {1, 1, 1};
            MarchVolumes({0, 0, 1000}, {0, 0, -1000}, colour);
            if (!(v->DiameterSteps() >= kVolumeMinSteps && v->DiameterSteps() <= kVolumeMaxSteps))
                __builtin_trap();
        }
    }
    for (Object* c = o->GetFirstChild(); c; c = c->GetNextSibling())
        Exercise(c);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static scenetest::TestTypes types;
    static const bool registered = [] {
        Camera::RegisterTypes();
        Light::RegisterTypes();
        VolSmoke::RegisterType();
        return OSIInitNoise() == kOSINoErr;
    }();
    (void)registered;
    const std::string path = FuzzWriteFile("camlight.bin", data, size);
    {
        OSIFile f;
        (void)f.SetPath(path);
        if (f.Open(0) != kOSINoErr) return 0;
        const OSIErr err = scenetest::ReadRecords(&f, int32_t(size));
        (void)f.Close();
        if (err == kOSINoErr) {
            OSIFile out;
            (void)out.SetPath(FuzzScratchFolder() + "/camlight.out");
            if (out.Open(1) == kOSINoErr) {
                for (Object* o = Object::RootList(); o; o = o->GetNextSibling()) {
                    int32_t expected = 0;
                    const int32_t start = out.Position();
                    if (o->Write(nullptr, &expected, 0xFFFFFFFF) != kOSINoErr) __builtin_trap();
                    if (o->Write(&out, nullptr, 0xFFFFFFFF) != kOSINoErr) __builtin_trap();
                    if (out.Position() - start != expected) __builtin_trap();
                }
                (void)out.Close();
            }
            for (Object* o = Object::RootList(); o; o = o->GetNextSibling())
                Exercise(o);
        }
    }
    Object::DeleteScene();
    if (lightList || visibleLightList || renderLightList || volumeList) __builtin_trap();
    return 0;
}
