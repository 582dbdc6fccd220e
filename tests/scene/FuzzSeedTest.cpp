// The seeds of the camera and light fuzz target are records these scenes write; the test keeps
// them current (QV_UPDATE_SEEDS=1 rewrites them after a format change).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>

#include "scene/volume/VolSmoke.h"
#include "tests/scene/CameraLightSupport.h"

namespace scenetest {
namespace {

using FuzzSeedTest = CameraLightTest;

// A missing file gives empty bytes and not an error, so an absent seed shows up as a mismatch in
// the comparison. The stream-buffer iterator takes bytes as they are, without skipping white
// space.
Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

TEST_F(FuzzSeedTest, SeedsAreTheRecordsOfTheseScenes) {
    // ReadScene needs a maker for the smoke type when the fourth seed is read back.
    VolSmoke::RegisterType();
    const std::function<void()> scenes[] = {
        [] {
            Camera* c = Camera::Create();
            c->SetKeyFrameAt(0, kKeyPartsAll);
            c->eye = {10, 20, 30};
            // The two keys hold different eyes, the default one at 0 and (10, 20, 30) at 2.
            c->SetKeyFrameAt(2, kKeyPartsAll);
            LightSpot* s = LightSpot::Create();
            s->SetKeyFrameAt(0, kKeyPartsAll);
            s->Unlink();
            c->AddChild(s);
        },
        [] {
            for (Camera* c :
                 {static_cast<Camera*>(CameraFront::Get()),
                  static_cast<Camera*>(CameraRight::Get()), static_cast<Camera*>(CameraTop::Get()),
                  static_cast<Camera*>(CameraIso::Get())})
                c->SetKeyFrameAt(0, kKeyPartsAll);
        },
        [] {
            for (Light* l : {static_cast<Light*>(LightParallel::Create()),
                             static_cast<Light*>(LightSpot::Create()),
                             static_cast<Light*>(LightRadial::Create())}) {
                l->SetKeyFrameAt(0, kKeyPartsAll);
                l->intensity = 2;
                // This key carries the state part alone, so the seed mixes full and partial keys.
                l->SetKeyFrameAt(1, kKeyPartState);
            }
        },
        [] {
            VolSmoke* v = VolSmoke::Create();
            v->radius = 50;
            v->SetKeyFrameAt(0, kKeyPartsAll);
            v->density = 0.9f;
            v->SetKeyFrameAt(1, kKeyPartState);
            LightRadial* l = LightRadial::Create();
            l->SetKeyFrameAt(0, kKeyPartsAll);
            l->Unlink();
            v->AddChild(l);
        },
    };
    const char* names[] = {"camera-with-light-child", "fixed-cameras", "three-lights",
                           "smoke-with-light-child"};
    const bool update = std::getenv("QV_UPDATE_SEEDS") != nullptr;
    for (int i = 0; i < 4; ++i) {
        scenes[i]();
        // Ids follow the scene, not the ids the other tests took before.
        int32_t id = 100;
        // The flat list gives the numbering its order, an object before its keys: an object with
        // two keys takes 100, the keys 101 and 102, and the next object 103.
        Object::BuildFlatList();
        for (Object* o = Object::FlatList(); o; o = o->GetNextFlat()) {
            o->SetId(id++);
            for (ObjectKF* k = o->KeyFrames(); k; k = k->next)
                k->id = id++;
        }
        Bytes written;
        // The walk covers root objects, so a child light can reach the seed only through its
        // parent's record. The result is a bare run of records without a document header.
        for (Object* o = Object::RootList(); o; o = o->GetNextSibling()) {
            const Bytes r = Record(o);
            written.insert(written.end(), r.begin(), r.end());
        }
        // The scene that wrote the records goes first, so that the read below starts from an empty
        // scene.
        Object::DeleteScene();
        const std::string path = SourceDir() + "/fuzz/corpus/camlight/" + names[i];
        if (update) {
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(written.data()), long(written.size()));
        }
        EXPECT_EQ(ReadFile(path), written) << names[i];
        // The seed reads back as a scene.
        ASSERT_EQ(ReadScene(written), 0) << names[i];
        // Without this the next scene would be added to the one just read and its seed would hold
        // both.
        Object::DeleteScene();
    }
}

} // namespace
} // namespace scenetest
