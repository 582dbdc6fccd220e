// Test support of the workspace windows and model views: the real desk with the controls and
// pop-ups installed, the Project and the frame's document state registered, and nothing left
// behind (records, scene, tools, makers).
#pragma once
#include <vector>

#include "app/frame/AppUiState.h"
#include "app/tools/Tool.h"
#include "app/tools/ToolRegistry.h"
#include "app/views/WorkSpaceWindowParams.h"
#include "scene/document/Project.h"
#include "scene/object/Object.h"
#include "tests/app/AppFixture.h"
#include "ui/controls/OSIControlsInstall.h"
#include "ui/popups/OSIPopUpsInstall.h"

class ViewsTest : public AppDeskTest {
protected:
    void SetUp() override {
        OSIInstallControls();
        OSIInstallPopUps();
        AppDeskTest::SetUp();
        Project::RegisterType();
        SetProjectUiState(&gAppUiState);
    }
    void TearDown() override {
        Object::DeleteScene();
        DeleteAllWindowParams();
        SetProjectUiState(nullptr);
        Tool::DestroyAllTools();
        for (int32_t i = 0; i < kToolCount; ++i)
            EXPECT_EQ(RegisterToolMaker(ToolIdAt(i), nullptr), kOSINoErr);
        AppDeskTest::TearDown();
    }
    // A new document with its one model-view record in `record`.
    void NewDocument() {
        ASSERT_NE(Project::Get(), nullptr);
        record = ModelWindowParams::First();
        ASSERT_NE(record, nullptr);
    }
    // Passes until nothing is queued any more (input, posts, paints).
    void Drain() {
        HostMsg m;
        for (int i = 0; i < 1000 && HostPeekMessage(&m, false); ++i)
            gOSIEvent.GetNext();
        Paint();
    }
    static int CountModelParams() {
        int n = 0;
        for (ModelWindowParams* p = ModelWindowParams::First(); p; p = p->Next())
            ++n;
        return n;
    }
    static int CountCameraParams() {
        int n = 0;
        for (CameraWindowParams* p = CameraWindowParams::First(); p; p = p->Next())
            ++n;
        return n;
    }

    ModelWindowParams* record = nullptr;
};
