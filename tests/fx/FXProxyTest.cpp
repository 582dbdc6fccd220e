// The FX list and the FX proxy tool: the list's order and its links when an FX goes, the
// proxy passing each call on to the current FX (and answering 0 without one), and a pick in the
// FX list palette on the real start-up changing what the proxy applies.
#include <memory>

#include "palettes/fx/FXListPalette.h"
#include "tests/app/ToolPaletteTestSupport.h"
#include "ui/controls/OSIControlsInstall.h"
#include "tests/palettes/FXTestSupport.h"
#include "tools/fx/FXFX.h"

namespace {

using fxtest::gCalls;
using fxtest::TestFX;

std::vector<OSIType> ListIds() {
    std::vector<OSIType> ids;
    for (FX* f = FX::listHead; f; f = f->next)
        ids.push_back(f->id);
    return ids;
}

TEST(FXListTest, NewestFirstAndLeftWhenAnFXGoes) {
    auto a = std::make_unique<TestFX>("fxZZ"_4cc, 0, 0);
    auto b = std::make_unique<TestFX>("fxWA"_4cc, 0, 0);
    auto c = std::make_unique<TestFX>("fxUN"_4cc, 0, 0);
    EXPECT_EQ(ListIds(), (std::vector<OSIType>{"fxUN"_4cc, "fxWA"_4cc, "fxZZ"_4cc}));
    EXPECT_EQ(FX::current, c.get()); // the last made, the head
    EXPECT_EQ(FX::Count(), 3);
    b.reset();
    EXPECT_EQ(ListIds(), (std::vector<OSIType>{"fxUN"_4cc, "fxZZ"_4cc}));
    EXPECT_EQ(FX::current, c.get());
    c.reset(); // the current one: the head takes over
    EXPECT_EQ(ListIds(), (std::vector<OSIType>{"fxZZ"_4cc}));
    EXPECT_EQ(FX::current, a.get());
    a.reset();
    EXPECT_EQ(FX::listHead, nullptr);
    EXPECT_EQ(FX::current, nullptr);
    EXPECT_EQ(FX::Count(), 0);
}

class FXProxyTest : public ToolSceneTest {
protected:
    void SetUp() override {
        ToolSceneTest::SetUp();
        gCalls.clear();
    }
};

TEST_F(FXProxyTest, PassesEveryCallToTheCurrentFX) {
    FXFX proxy;
    EXPECT_EQ(proxy.id, "fxFX"_4cc);
    OSIString name;
    EXPECT_EQ(proxy.GetName(name).Std(), "FX");
    ASSERT_NE(proxy.picture, nullptr);
    EXPECT_EQ(proxy.picture->GetSize(), (OSIPoint{56, 64}));
    // Without any FX nothing is passed on and every answer is 0.
    ToolContext context;
    OSIString text;
    EXPECT_EQ(proxy.MouseDown(&context), 0);
    EXPECT_EQ(proxy.AcceptsObject(nullptr), 0);
    EXPECT_EQ(proxy.OpenOptions(), 0);
    proxy.StatusText(&context, text);
    EXPECT_EQ(text.Length(), 0);

    TestFX waves("fxWA"_4cc, 34, fxtest::kEdit);
    TestFX twist("fxTS"_4cc, 32, 0);
    ASSERT_EQ(FX::current, &twist);
    for (TestFX* fx : {&twist, &waves}) {
        FX::current = fx;
        gCalls.clear();
        const std::string id = fxtest::IdText(fx->id);
        EXPECT_EQ(proxy.MouseDown(&context), 0x11);
        EXPECT_EQ(proxy.MouseDrag(&context), 0x12);
        EXPECT_EQ(proxy.MouseUp(&context), 0x13);
        EXPECT_EQ(proxy.AcceptsObject(nullptr), 1);
        EXPECT_EQ(proxy.NeedsKeyFrame(), 1);
        EXPECT_EQ(proxy.OpenOptions(), 0);
        proxy.StatusText(&context, text);
        EXPECT_EQ(text.Std(), id);
        EXPECT_EQ(gCalls, (std::vector<std::string>{"down " + id, "drag " + id, "up " + id,
                                                    "options " + id}));
        // The proxy has no options of its own, whatever the current FX has.
        EXPECT_EQ(proxy.HasOptions(), 0);
    }
}

// The real proxy and the FX list palette on the real start-up, the FX workspace current.
class FXWorkSpaceTest : public paltest::ToolPaletteTest {
protected:
    void SetUp() override {
        gCalls.clear();
        RegisterFXListPalette();
        // The real proxy; stand-ins in place of the real FX, whose makers they replace.
        RegisterFXTools();
        ASSERT_TRUE(makers_.Register());
        OSIInstallControls();
        paltest::ToolPaletteTest::SetUp();
        WorkSpace::SetCurrent(WorkSpace::Get(WorkSpaceKind::kFX));
        Paint();
    }
    void TearDown() override {
        paltest::ToolPaletteTest::TearDown();
        RegisterPaletteMaker(PaletteSlot::kFXList, nullptr);
    }

private:
    fxtest::FXMakers makers_;
};

TEST_F(FXWorkSpaceTest, APickChangesWhatTheProxyApplies) {
    Tool* proxy = Tool::FindTool("fxFX"_4cc);
    ASSERT_NE(dynamic_cast<FXFX*>(proxy), nullptr);
    EXPECT_EQ(WorkSpace::GetCurrent()->GetCurrentTool(), proxy);
    ASSERT_NE(FX::current, nullptr);
    EXPECT_EQ(FX::current->id, "fxBA"_4cc); // right after start-up
    ToolContext context;
    EXPECT_EQ(proxy->MouseDown(&context), 0x11);
    EXPECT_EQ(gCalls, std::vector<std::string>{"down fxBA"});

    FXListPalette* fx = FXListPalette::Get();
    ASSERT_NE(fx, nullptr);
    OSIPoint twist;
    twist.Set(40, fxtest::RowOfId("fxTS"_4cc) * 16 + 8);
    fx->LocalToGlobal(twist);
    Click(twist);
    gCalls.clear();
    EXPECT_EQ(proxy->MouseDown(&context), 0x11);
    EXPECT_EQ(gCalls, std::vector<std::string>{"down fxTS"});
    // The options request to the proxy opens the picked FX's options.
    OSIPoint zigzag;
    zigzag.Set(112, fxtest::RowOfId("fxZZ"_4cc) * 16 + 8);
    fx->LocalToGlobal(zigzag);
    Click(zigzag);
    EXPECT_EQ(gCalls.back(), "options fxZZ");
    EXPECT_EQ(proxy->OpenOptions(), 0);
    EXPECT_EQ(gCalls.back(), "options fxZZ");
    EXPECT_EQ(gCalls.size(), 3u);
    Shot("fx-workspace.png");
}

} // namespace
