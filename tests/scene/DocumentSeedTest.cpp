// The seeds of the document fuzz target are documents these scenes write; the test keeps them
// current (QV_UPDATE_SEEDS=1 rewrites them after a format change).
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>

#include "tests/scene/DocumentTestSupport.h"

namespace scenetest {
namespace {

using DocumentSeedTest = DocumentTest;

TEST_F(DocumentSeedTest, SeedsAreTheDocumentsOfTheseScenes) {
    const std::function<void()> scenes[] = {
        [] {},
        [] {
            World* w = World::Get();
            w->mode = kWorldSky;
            // The key at 5 lies past the end time of 3 set below, so the seed covers a key outside
            // the project's range.
            w->SetKeyFrameAt(5.0f, kKeyPartsAll);
            Project::Instance()->endTime = 3.0f;
        },
        [] {
            Camera* c = Camera::Create();
            c->SetKeyFrameAt(0.0f, kKeyPartsAll);
            LightRadial* l = LightRadial::Create();
            l->SetKeyFrameAt(0.0f, kKeyPartsAll);
            l->Unlink();
            c->AddChild(l);
            auto* m = new TestObject("MESH"_4cc, "M");
            m->SetKeyFrameAt(1.0f, kKeyPartsAll);
        },
    };
    const char* names[] = {"fixed-scene", "sky-world-keys", "camera-light-mesh"};
    // The mere presence of the variable counts, so a value of 0 rewrites the seeds as well.
    const bool update = std::getenv("QV_UPDATE_SEEDS") != nullptr;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(ResetProject(Spec(DocPath())), 0);
        scenes[i]();
        Object::SortScene();
        // Ids follow the scene, not the ids the other tests took before.
        int32_t id = 100;
        // The flat list is built after the sort, so the numbering follows the sorted order. An
        // object with one key takes 100, its key 101 and the next object 102.
        Object::BuildFlatList();
        for (Object* o = Object::FlatList(); o; o = o->GetNextFlat()) {
            o->SetId(id++);
            for (ObjectKF* k = o->KeyFrames(); k; k = k->next)
                k->id = id++;
        }
        const Bytes written = SceneBytes();
        EXPECT_EQ(CloseDocument(), 0);
        const std::string path = SourceDir() + "/fuzz/corpus/document/" + names[i];
        if (update) {
            // The temporary stream closes at the end of the statement, so the comparison below
            // reads finished bytes and also catches a write that failed.
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(written.data()), long(written.size()));
        }
        EXPECT_EQ(FileBytes(path), written) << names[i];
        // The same bytes must also load as a document, after the scene that wrote them has been
        // closed.
        PutFile(DocPath(), written);
        ASSERT_EQ(ReadDocument(Spec(DocPath())), 0) << names[i];
        EXPECT_EQ(CloseDocument(), 0);
    }
}

} // namespace
} // namespace scenetest
