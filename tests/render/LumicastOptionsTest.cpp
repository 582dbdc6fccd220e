// The render settings window on the headless desk: values set in its controls as the user
// would and read back from the window and from the Project; its size presets, frame count,
// rate and notes; what its constructor corrects at once; OK as one undo step; the camera list.
#include <gtest/gtest.h>

#include "app/infowin/WorldInfo.h"
#include "scene/camera/Camera.h"
#include "tests/render/RenderWindowSupport.h"
#include "tools/create/CTLumicast.h"
#include "tools/create/RenderSettings.h"

namespace {

using rendertest::RenderWindowTest;
using W = LumicastOptions;

class OptionsTest : public RenderWindowTest {
protected:
    W* Open(Object* camera = nullptr) {
        W* w = W::Create(camera);
        EXPECT_NE(w, nullptr);
        return w;
    }
    // OK with an output kind that starts nothing.
    void ConfirmWithoutRender(W* w) {
        SetInt(w, W::kOutputKind, 7);
        Press(w, W::kOK);
        Drain();
    }
    // The labels of the camera menu.
    static std::vector<std::string> CameraItems(W* w) {
        const auto* menu = dynamic_cast<OSIControlMenu*>(w->GetControl(W::kCamera));
        std::vector<std::string> out;
        for (int32_t i = 0; menu && i < menu->Items().Count(); ++i) {
            OSIString label, suffix;
            int state = 0;
            menu->Items().GetMenuItem(i, &label, &suffix, &state);
            out.push_back(label.Std());
        }
        return out;
    }
};

TEST_F(OptionsTest, SizePresetsFollowTheSizeFieldsAndSetThem) {
    W* w = Open();
    struct Row {
        int32_t width, height, preset;
    };
    for (const Row& r : {Row{640, 480, 6}, Row{640, 284, 5}, Row{641, 480, 10}, Row{1280, 1024, 9},
                         Row{128, 128, 0}, Row{640, 384, 10}}) {
        SetInt(w, W::kWidth, r.width);
        SetInt(w, W::kHeight, r.height);
        EXPECT_EQ(Int(w, W::kSizePreset), r.preset) << r.width << " x " << r.height;
    }
    SetInt(w, W::kSizePreset, 2);
    EXPECT_EQ(Int(w, W::kWidth), 320);
    EXPECT_EQ(Int(w, W::kHeight), 240);
    SetInt(w, W::kSizePreset, -1); // counts as the first
    EXPECT_EQ(Int(w, W::kWidth), 128);
    EXPECT_EQ(Int(w, W::kHeight), 128);
    SetInt(w, W::kSizePreset, 11); // none: the fields stay
    EXPECT_EQ(Int(w, W::kWidth), 128);
    SetInt(w, W::kSizePreset, 10);
    EXPECT_EQ(Int(w, W::kHeight), 128);
}

TEST_F(OptionsTest, FrameCountRateAndNotes) {
    W* w = Open();
    const auto timing = [&](float start, float end, float rate) {
        SetFloat(w, W::kStartTime, start);
        SetFloat(w, W::kEndTime, end);
        SetFloat(w, W::kFrameRate, rate);
    };
    timing(0, 10, 10);
    EXPECT_EQ(Int(w, W::kFrameCount), 100);
    EXPECT_EQ(Text(w, W::kEndNote) + Text(w, W::kRateNote) + Text(w, W::kCountNote), "");
    timing(0, 0, 10); // trunc(0.01 x 10) = 0, raised to 1
    EXPECT_EQ(Int(w, W::kFrameCount), 1);
    EXPECT_EQ(Text(w, W::kEndNote), "( 0.010 )");
    timing(0, 10, 0);
    EXPECT_EQ(Text(w, W::kEndNote), "");
    EXPECT_EQ(Text(w, W::kRateNote), "( 1.000 )");
    EXPECT_EQ(Int(w, W::kFrameCount), 10);
    timing(0, 10, 1000);
    EXPECT_EQ(Text(w, W::kRateNote), "( 600.000 )");
    EXPECT_EQ(Int(w, W::kFrameCount), 6000);
    timing(0, 100, 600); // 60000 frames: the field holds 30000, so no note
    EXPECT_EQ(Int(w, W::kFrameCount), 30000);
    EXPECT_EQ(Text(w, W::kCountNote), "");
    // A typed frame count gives the rate; the corrected rate's count is noted.
    timing(0, 10, 10);
    SetInt(w, W::kFrameCount, 100000);
    EXPECT_FLOAT_EQ(Float(w, W::kFrameRate), 600.0f);
    EXPECT_EQ(Text(w, W::kRateNote), "");
    EXPECT_EQ(Text(w, W::kCountNote), "( 6000 )");
    SetInt(w, W::kFrameCount, 25);
    EXPECT_FLOAT_EQ(Float(w, W::kFrameRate), 2.5f);
    EXPECT_EQ(Text(w, W::kCountNote), "");
    // Ping-pong leaves the count shown as it was.
    SetInt(w, W::kPingPong, 1);
    EXPECT_EQ(Int(w, W::kFrameCount), 25);
}

TEST_F(OptionsTest, OpeningCorrectsIndexesThatNameNothing) {
    struct Row {
        int32_t quality, codec, camera;
        int32_t shownQuality, shownCodec, shownCamera;
    };
    // Four codec names; the default scene's five cameras (four fixed views and a free one).
    std::unique_ptr<OSIStringList> codecs(BuildMovieCodecNameList());
    ASSERT_EQ(codecs->Count(), 4);
    for (const Row& r : {Row{9, 40, 5, 6, 3, 0}, Row{-3, -2, -1, 0, 0, 0}, Row{4, 2, 3, 4, 2, 3}}) {
        project->movieQualityIndex = r.quality;
        project->movieCodecIndex = r.codec;
        project->renderCameraIndex = r.camera;
        W* w = Open();
        EXPECT_EQ(Int(w, W::kQuality), r.shownQuality);
        EXPECT_EQ(Int(w, W::kCodec), r.shownCodec);
        EXPECT_EQ(Int(w, W::kCamera), r.shownCamera);
        // Stored at once, kept when the window is cancelled.
        Press(w, W::kCancel);
        Drain();
        EXPECT_EQ(Count<W>(), 0);
        EXPECT_EQ(project->movieQualityIndex, r.shownQuality);
        EXPECT_EQ(project->movieCodecIndex, r.shownCodec);
        EXPECT_EQ(project->renderCameraIndex, r.shownCamera);
    }
}

TEST_F(OptionsTest, OnlyCamerasAreListedEachByItsWholeName) {
    for (const char* name : {"Twin", "Twin", "Left#Right"}) {
        Camera* c = Camera::Create();
        ASSERT_NE(c, nullptr);
        c->name = name;
    }
    W* w = Open();
    std::vector<std::string> expected;
    Object::BuildFlatList();
    for (Object* o = Object::FlatList(); o; o = o->GetNextFlat())
        if (IsCameraType(o->GetType())) expected.push_back(o->name.Std());
    ASSERT_EQ(expected.size(), 8u); // the sphere and the light are passed over
    EXPECT_EQ(CameraItems(w), expected);
    EXPECT_EQ(expected[6], "Twin");
    EXPECT_EQ(expected[7], "Left#Right");
    // The second twin is told apart by its position.
    SetInt(w, W::kCamera, 6);
    ConfirmWithoutRender(w);
    EXPECT_EQ(project->renderCameraIndex, 6);
}

TEST_F(OptionsTest, ControlsZeroToSevenAndOKStoresEverythingAsOneUndoStep) {
    project->renderFlags = 0xC2 | 0x8000; // a stray bit the confirm step drops
    const float oldEnd = project->endTime, oldRate = project->frameRate;
    W* w = Open();
    SetInt(w, W::kWidth, 320);
    SetInt(w, W::kHeight, 200);
    SetFloat(w, W::kStartTime, 1.0f);
    SetFloat(w, W::kCurrentTime, 2.0f);
    SetFloat(w, W::kEndTime, 1.0f); // raised to 1.01
    SetFloat(w, W::kFrameRate, 1000.0f);
    SetInt(w, W::kPingPong, 1);
    SetInt(w, W::kQuality, 4);
    SetInt(w, W::kOversampling, 9);
    SetInt(w, W::kShadingLevel, 9);
    SetInt(w, W::kNoAdaptive, 1);
    SetInt(w, W::kSmoothing, 0);
    SetInt(w, W::kGlow, 1);
    SetInt(w, W::kShadows, 1);
    SetInt(w, W::kOutlineMode, 2);
    SetInt(w, W::kFillMode, 0);
    SetFloat(w, W::kSmoothness, 25.0f);
    SetInt(w, W::kHighlights, 1);
    SetFloat(w, W::kOutlineWidth, 2.5f);
    SetInt(w, W::kGridDetail, 3);
    const UndoRing before = UndoGetRing();
    ConfirmWithoutRender(w);
    EXPECT_EQ(Count<W>(), 0);
    EXPECT_EQ(camtest::StepsSince(before), 1);
    EXPECT_EQ(project->outputWidth, 320);
    EXPECT_EQ(project->outputHeight, 200);
    EXPECT_FLOAT_EQ(project->startTime, 1.0f);
    EXPECT_FLOAT_EQ(project->currentTime, 2.0f);
    EXPECT_FLOAT_EQ(project->endTime, 1.01f);
    EXPECT_FLOAT_EQ(project->frameRate, 600.0f);
    EXPECT_EQ(project->pingPong, 1);
    EXPECT_EQ(project->movieQualityIndex, 4);
    EXPECT_EQ(project->outputKind, 7);
    // 7 and 7 << 3, no adaptive sampling, no smoothing, glow and shadows; nothing else.
    EXPECT_EQ(project->renderFlags, 7u | (7u << 3) | 0x100u | 0x200u);
    EXPECT_EQ(project->vector500, 2);
    EXPECT_EQ(project->vector504, 0);
    EXPECT_FLOAT_EQ(project->vector505, 0.25f);
    EXPECT_EQ(project->vector506, 1);
    EXPECT_FLOAT_EQ(project->vector507, 2.5f);
    EXPECT_EQ(project->vector508, 3);
    // One step back restores every field.
    ASSERT_EQ(Undo(), kOSINoErr);
    EXPECT_EQ(project->outputWidth, 64);
    EXPECT_EQ(project->outputHeight, 48);
    EXPECT_FLOAT_EQ(project->startTime, 0.0f);
    EXPECT_FLOAT_EQ(project->endTime, oldEnd);
    EXPECT_FLOAT_EQ(project->frameRate, oldRate);
    EXPECT_EQ(project->pingPong, 0);
    EXPECT_EQ(project->outputKind, 0);
    EXPECT_EQ(project->renderFlags, 0xC2u);
    EXPECT_EQ(project->vector500, 1);
    EXPECT_EQ(project->vector504, 3);
    EXPECT_FLOAT_EQ(project->vector505, 0.5f);
    EXPECT_EQ(project->vector508, 1);
    // The other way round: adaptive on (203 off), smoothing on, the exponents as chosen.
    w = Open();
    SetInt(w, W::kOversampling, 3);
    SetInt(w, W::kShadingLevel, 1);
    SetInt(w, W::kNoAdaptive, 0);
    SetInt(w, W::kSmoothing, 1);
    SetInt(w, W::kGlow, 0);
    SetInt(w, W::kShadows, 0);
    ConfirmWithoutRender(w);
    EXPECT_EQ(project->renderFlags, 3u | (1u << 3) | 0x40u | 0x80u);
}

TEST_F(OptionsTest, CancelFromACameraViewKeepsThatCameraAndWorldOpensItsWindow) {
    // The render tool pressed in the camera view opens the window through the registration.
    RegisterLumicastOptionsMaker();
    composer->currentTool = Find<CTLumicast>("ctLC"_4cc);
    ASSERT_NE(composer->currentTool, nullptr);
    view->SetObject(CameraTop::Get());
    project->renderCameraIndex = 0;
    Mouse(kOSIMouseDown, 120, 140);
    Mouse(kOSIMouseUp, 120, 140);
    W* w = Front<W>();
    ASSERT_NE(w, nullptr);
    const int32_t top = CameraIndex(CameraTop::Get());
    ASSERT_GT(top, 0);
    EXPECT_EQ(Int(w, W::kCamera), top);
    Press(w, W::kWorld);
    EXPECT_NE(Front<WorldInfo>(), nullptr);
    EXPECT_EQ(Front<W>(), w); // still open
    Press(w, W::kCancel);
    Drain();
    EXPECT_EQ(Count<W>(), 0);
    EXPECT_EQ(project->renderCameraIndex, top);
    CloseAll<WorldInfo>();
    RegisterLumicastOptions(nullptr);
    view->SetObject(camera);
}

} // namespace
