// Documents read from arbitrary bytes with every object class documents are made of registered
// as the program does (the Project, the World, cameras, lights, meshes and materials) at their
// production limits, and the test stand-in for the classes still to come. A document
// that reads must write back with size passes equal to the bytes written and evaluate its
// environment; one that does not must leave no scene behind.
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "geometry/mesh/Mesh.h"
#include "materials/shader/Shader.h"
#include "platform/draw/OSINoise.h"
#include "scene/camera/Camera.h"
#include "scene/document/Document.h"
#include "scene/document/Project.h"
#include "scene/light/Light.h"
#include "scene/world/World.h"
#include "tests/scene/SceneTestObjects.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static scenetest::TestTypes types;
    static const bool registered = [] {
        Camera::RegisterTypes();
        Light::RegisterTypes();
        Project::RegisterType();
        World::RegisterType();
        Mesh::RegisterType();
        Shader::RegisterType();
        (void)OSIInitNoise();
        return true;
    }();
    (void)registered;
    OSIFileSpec file;
    (void)file.SetPath(FuzzWriteFile("document.cmf", data, size));
    const OSIErr err = ReadDocument(file);
    if (err) {
        if (Object::RootList() || Project::Instance() || World::Instance()) __builtin_trap();
        return 0;
    }
    OSIFile out;
    (void)out.SetPath(FuzzScratchFolder() + "/document.out");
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
    if (World* w = World::Instance()) {
        OSIMatrix view;
        view.SetIdentity();
        (void)w->PrepareRender(0.5f, view, nullptr);
        const float origin[3] = {0, 0, 0};
        for (float dy : {1.0f, 0.0f, -1.0f}) {
            float dir[3] = {0.3f, dy, -1.0f};
            float colour[3];
            w->BackgroundColour(origin, dir, colour);
        }
        w->EndRender(0.5f);
    }
    Project::Instance()->SetTime(1.0f);
    (void)CloseDocument();
    if (Object::RootList() || Project::Instance() || World::Instance()) __builtin_trap();
    return 0;
}
