// What every FX works on: a mesh with a keyframe at the project's current time. The keyframe is
// asked for before the kind is looked at, so other kinds are asked too, and refused.
#include <memory>

#include "scene/document/Project.h"
#include "tests/app/ToolTestSupport.h"
#include "tests/palettes/FXTestSupport.h"
#include "tests/scene/SceneTestObjects.h"

namespace {

// An FX that keeps the base's acceptance.
class PlainFX : public FX {
public:
    PlainFX() { InitOrThrow("fxBU"_4cc, 0, 203, 30); }
};

// An object of any kind whose keyframe answer is set by the test; it logs the times asked.
class KeyedObject : public scenetest::TestObject {
public:
    KeyedObject(OSIType type, bool keyed) : TestObject(type), keyed_(keyed) {}
    ObjectKF* FindKeyFrameAt(float t) override {
        asked.push_back(t);
        return keyed_ ? &key_ : nullptr;
    }
    std::vector<float> asked;

private:
    bool keyed_;
    scenetest::TestKF key_;
};

class FXAcceptanceTest : public ToolSceneTest {};

TEST_F(FXAcceptanceTest, AMeshWithAKeyNowAndNothingElse) {
    Project* project = Project::Get();
    ASSERT_NE(project, nullptr);
    project->currentTime = 2.5f;
    PlainFX fx;
    EXPECT_EQ(fx.NeedsKeyFrame(), 1);
    EXPECT_EQ(fx.AcceptsObject(nullptr), 0);
    const struct {
        OSIType type;
        bool keyed;
        int32_t accepted;
    } cases[] = {
        {"MESH"_4cc, true, 1}, {"MESH"_4cc, false, 0}, {"WAX "_4cc, true, 0},
        {"BSPH"_4cc, true, 0}, {"TIN "_4cc, true, 0},  {"LIGP"_4cc, true, 0},
        {"CAM "_4cc, true, 0}, {"WAX "_4cc, false, 0},
    };
    for (const auto& c : cases) {
        KeyedObject object(c.type, c.keyed);
        EXPECT_EQ(fx.AcceptsObject(&object), c.accepted) << fxtest::IdText(c.type) << c.keyed;
        EXPECT_EQ(object.asked, std::vector<float>{2.5f}) << fxtest::IdText(c.type);
    }
    delete project;
}

} // namespace
