// Test support of the tool set: a probe tool of any id, its maker, a fixture on the real desk
// that leaves no maker registered and no tool alive behind it, and one for tools working on a
// scene without a desk.
#pragma once
#include <new>

#include "app/tools/NavigationTools.h"
#include "app/tools/Tool.h"
#include "app/tools/ToolRegistry.h"
#include "tests/app/AppFixture.h"
#include "tests/geometry/GeometryTestSupport.h"

class ProbeTool : public Tool {
public:
    explicit ProbeTool(OSIType toolId, int32_t pictureId = 0) {
        InitOrThrow(toolId, pictureId, 0, 0);
    }
};

// A tool whose construction runs out of memory after the base has listed it.
class HungryTool : public Tool {
public:
    HungryTool() { throw std::bad_alloc(); }
};

// Makes a probe with the id it is given, or fails the way it is told to.
class ProbeMaker : public ToolMaker {
public:
    enum class Fail { kNone, kMissingPicture, kOutOfMemory, kNull };
    explicit ProbeMaker(OSIType toolId, Fail how = Fail::kNone) : id(toolId), fail(how) {}
    Tool* Make() override {
        switch (fail) {
        case Fail::kMissingPicture:
            return OSICreate<ProbeTool>(id, 3999);
        case Fail::kOutOfMemory:
            return OSICreate<HungryTool>();
        case Fail::kNull:
            return nullptr;
        default:
            return OSICreate<ProbeTool>(id);
        }
    }
    OSIType id;
    Fail fail;
};

class ToolSetTest : public AppDeskTest {
protected:
    void TearDown() override {
        Tool::DestroyAllTools();
        for (int32_t i = 0; i < kToolCount; ++i)
            EXPECT_EQ(RegisterToolMaker(ToolIdAt(i), nullptr), kOSINoErr);
        AppDeskTest::TearDown();
    }
    static std::vector<OSIType> ListIds() {
        std::vector<OSIType> ids;
        for (Tool* t = Tool::GetFirstTool(); t; t = t->nextTool)
            ids.push_back(t->id);
        return ids;
    }
};

// Tools and meshes without a desk: the program folder of this build for pictures and stock
// meshes; the scene is emptied afterwards.
class ToolSceneTest : public geomtest::GeometryTest {
protected:
    void SetUp() override {
        GeometryTest::SetUp();
        saved_ = OSIProgramFolder();
        OSISetProgramFolder(BuiltProgramFolder());
    }
    void TearDown() override {
        OSISetProgramFolder(saved_);
        GeometryTest::TearDown();
    }

private:
    std::string saved_;
};
