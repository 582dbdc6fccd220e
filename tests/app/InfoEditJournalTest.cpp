// An OK whose undo step the journal cannot finish: the edit is reported and taken back whole.
#include "app/infowin/EditSnapshot.h"
#include "scene/light/LightKinds.h"
#include "tests/app/InfoWindowTestSupport.h"

using namespace infotest;

namespace {
constexpr ObjectInfo::UndoSpec kRecords[] = {
    {kUndoChange, 0x2000}, {kUndoChange, 0x8000}, {kUndoChangeKey, 0x8}, {kUndoChangeKey, 0x4}};
} // namespace

TEST_F(InfoWindowTest, JournalFailingAfterTheStoreTakesTheEditBack) {
    LightSpot* l = LightSpot::Create();
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->SetKeyFrameAt(0.0f, kKeyPartsAll), kOSINoErr);
    ObjectKF* key = l->FindKeyFrameAt(0.0f);
    ASSERT_NE(key, nullptr);
    const std::vector<uint8_t> before = SceneBytes();
    const OSIVector3 position = l->position;
    const int beeps = HostBeepCount();
    const OSIErr err = JournalInfoEdit(l, key, 0.0f, kRecords, [&] {
        l->name = OSIString("Edited");
        l->flags ^= kObjectCastsShadows;
        l->position = {5.0f, 6.0f, 7.0f};
        (void)UndoCancel(); // the journal's level goes away under the step
    });
    EXPECT_NE(err, kOSINoErr);
    EXPECT_GT(HostBeepCount(), beeps);
    EXPECT_EQ(SceneBytes(), before) << "name, flags and key as they were";
    EXPECT_EQ(l->position.x, position.x);
    EXPECT_EQ(l->position.y, position.y);
    EXPECT_EQ(Steps(), 0);
    // A step that goes through is kept.
    EXPECT_EQ(JournalInfoEdit(l, key, 0.0f, kRecords,
                              [&] {
                                  l->position = {1.0f, 2.0f, 3.0f};
                              }),
              kOSINoErr);
    EXPECT_EQ(Steps(), 1);
    EXPECT_EQ(LastStepRecords().size(), 8u);
}
