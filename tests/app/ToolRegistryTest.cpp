// The tool set: made once in the fixed order from the registered makers, found by id, chained
// for navigation, refused on duplicate ids or failed construction, and deleted without a trace.
#include <algorithm>
#include <memory>
#include <vector>

#include "tests/app/ToolTestSupport.h"

namespace {
// Takes the id's bytes from the highest down, so 0x63744C43 reads "ctLC"; failure messages then
// show letters instead of a number.
std::string Text(OSIType id) {
    return {char(id >> 24), char(id >> 16), char(id >> 8), char(id)};
}
} // namespace

TEST_F(ToolSetTest, NavigationToolsAreMadeNamedAndChained) {
    RegisterNavigationTools();
    ASSERT_EQ(Tool::CreateAllTools(), kOSINoErr);
    // The list runs from the newest tool to the oldest, so this is the making order backwards:
    // bmMO was made first and bmLI last.
    const std::vector<OSIType> expected = {"bmLI"_4cc, "bmBA"_4cc, "bmRO"_4cc, "bmZO"_4cc,
                                           "bmMO"_4cc};
    EXPECT_EQ(ListIds(), expected);
    const char* names[] = {"Move", "Zoom", "Rotate", "Bank", "Light"};
    // The chain starts at bmMO and is stepped alongside the table index, so five matches followed
    // by null prove both its order and its end.
    Tool* chain = Tool::FindTool("bmMO"_4cc);
    for (int i = 0; i < 5; ++i) {
        Tool* t = Tool::FindTool(ToolIdAt(i));
        ASSERT_NE(t, nullptr) << i;
        EXPECT_EQ(t->name.Std(), names[i]);
        ASSERT_NE(t->picture, nullptr);
        EXPECT_EQ(t->picture->Width(), 64);
        EXPECT_EQ(t->picture->Height(), 56);
        EXPECT_EQ(t->owner, t);
        EXPECT_EQ(chain, t) << "the navigation chain runs in table order";
        chain = chain->nextInList;
    }
    EXPECT_EQ(chain, nullptr);
    EXPECT_EQ(Tool::FindTool("????"_4cc), nullptr);
    EXPECT_EQ(Tool::FindTool("ctLC"_4cc), nullptr); // no maker: no tool
    ASSERT_NE(Tool::IconWorkImage(), nullptr);
    EXPECT_EQ(Tool::IconWorkImage()->Width(), 64);
    EXPECT_EQ(Tool::IconWorkImage()->Height(), 56);
    EXPECT_NE(Tool::OptionsMark(), nullptr);
    EXPECT_NE(Tool::AlternativesMark(), nullptr);

    // TearDown calls this again, so it has to cope with a set that is already gone.
    Tool::DestroyAllTools();
    EXPECT_EQ(Tool::GetFirstTool(), nullptr);
    EXPECT_EQ(Tool::IconWorkImage(), nullptr);
    EXPECT_EQ(Tool::OptionsMark(), nullptr);
}

TEST_F(ToolSetTest, EveryIdWithAMakerIsMadeOnceInTheFixedOrder) {
    // The registry is handed raw pointers, so the makers must live until CreateAllTools has run.
    // Holding them by unique_ptr keeps their addresses fixed while the vector grows.
    std::vector<std::unique_ptr<ProbeMaker>> makers;
    for (int32_t i = 0; i < kToolCount; ++i) {
        makers.push_back(std::make_unique<ProbeMaker>(ToolIdAt(i)));
        ASSERT_EQ(RegisterToolMaker(ToolIdAt(i), makers.back().get()), kOSINoErr);
    }
    // The beep counter keeps running across calls, so just the difference from this reading means
    // anything.
    const int beeps = HostBeepCount();
    ASSERT_EQ(Tool::CreateAllTools(), kOSINoErr);
    EXPECT_EQ(HostBeepCount(), beeps);
    std::vector<OSIType> ids = ListIds();
    ASSERT_EQ(ids.size(), size_t(kToolCount));
    EXPECT_EQ(ids.front(), "ctLC"_4cc);
    EXPECT_EQ(ids.back(), "bmMO"_4cc);
    // Newest first becomes making order, which lets position i be compared directly with table
    // index i.
    std::reverse(ids.begin(), ids.end());
    for (int32_t i = 0; i < kToolCount; ++i) {
        EXPECT_EQ(ids[size_t(i)], ToolIdAt(i)) << i;
        EXPECT_EQ(ToolIndexOf(ToolIdAt(i)), i) << Text(ToolIdAt(i));
    }
    // Ids differ in case only in places ('ctOX' and 'ctOx'); each is its own tool.
    EXPECT_NE(Tool::FindTool("ctOX"_4cc), Tool::FindTool("ctOx"_4cc));
    // An id outside the table has index -1 and cannot be registered. The maker passed next is a
    // valid one, so the refusal can come from the id alone.
    EXPECT_EQ(ToolIndexOf("CTOX"_4cc), -1);
    EXPECT_EQ(RegisterToolMaker("CTOX"_4cc, makers.front().get()), kOSIErrOpen);
}

TEST_F(ToolSetTest, DuplicateIdsBeepOncePerYoungerNamesake) {
    RegisterNavigationTools();
    // A maker's slot and the id of the tool it makes are independent. Registering these under
    // three other slots yields namesakes of the navigation tools without replacing their makers.
    ProbeMaker second("bmZO"_4cc), third("bmZO"_4cc), other("bmRO"_4cc);
    ASSERT_EQ(RegisterToolMaker("snSN"_4cc, &second), kOSINoErr);
    ASSERT_EQ(RegisterToolMaker("maMB"_4cc, &third), kOSINoErr);
    ASSERT_EQ(RegisterToolMaker("ctLC"_4cc, &other), kOSINoErr);
    const int beeps = HostBeepCount();
    EXPECT_EQ(Tool::CreateAllTools(), kOSIErrOpen);
    // 'bmZO' three times (two beeps), 'bmRO' twice (one beep).
    EXPECT_EQ(HostBeepCount(), beeps + 3);
    // The most recently made namesake is found.
    EXPECT_EQ(Tool::FindTool("bmZO"_4cc), Tool::GetFirstTool()->nextTool);
    // The ctLC slot comes last in the table, so its bmRO probe is the newest tool and heads the
    // list, with a bmZO probe right behind it.
    EXPECT_EQ(Tool::FindTool("bmRO"_4cc), Tool::GetFirstTool());
}

TEST_F(ToolSetTest, AFailureStopsMakingAndKeepsWhatWasMade) {
    struct Case {
        ProbeMaker::Fail how;
        const char* what;
    } cases[] = {{ProbeMaker::Fail::kMissingPicture, "missing picture"},
                 {ProbeMaker::Fail::kOutOfMemory, "out of memory"},
                 {ProbeMaker::Fail::kNull, "no tool"}};
    // Sits in the last slot, after the failing one, so its absence from the list shows that making
    // stopped at the failure.
    ProbeMaker after("ctLC"_4cc);
    for (const Case& c : cases) {
        RegisterNavigationTools();
        // Out of memory is the case where the base class has already listed the tool when the
        // constructor throws; the count of five below shows that the half-made tool was unlinked
        // again.
        ProbeMaker failing("maMB"_4cc, c.how);
        ASSERT_EQ(RegisterToolMaker("maMB"_4cc, &failing), kOSINoErr);
        ASSERT_EQ(RegisterToolMaker("ctLC"_4cc, &after), kOSINoErr);
        const int beeps = HostBeepCount();
        EXPECT_EQ(Tool::CreateAllTools(), kOSIErrOpen) << c.what;
        EXPECT_EQ(HostBeepCount(), beeps) << c.what;
        EXPECT_EQ(ListIds().size(), 5u) << c.what; // the navigation tools, nothing after
        EXPECT_EQ(Tool::FindTool("ctLC"_4cc), nullptr) << c.what;
        // The navigation chain is made only when everything was made.
        EXPECT_EQ(Tool::FindTool("bmMO"_4cc)->nextInList, nullptr) << c.what;
        // Without this the next round would add a second set of navigation tools, and the
        // duplicates would beep and spoil the counts.
        Tool::DestroyAllTools();
        EXPECT_EQ(Tool::GetFirstTool(), nullptr);
        // The failing maker dies with this round, so its slot is cleared before the pointer
        // dangles.
        ASSERT_EQ(RegisterToolMaker("maMB"_4cc, nullptr), kOSINoErr);
    }
}

TEST_F(ToolSetTest, MissingMarkPicturesStopTheSetBeforeAnyTool) {
    // Must stand before CreateAllTools. The navigation makers are registered all the same, so an
    // empty list means the marks are loaded ahead of the tools.
    ResourceSandbox sandbox; // an empty program folder: no marks, no tool pictures
    RegisterNavigationTools();
    EXPECT_EQ(Tool::CreateAllTools(), kOSIErrOpen);
    EXPECT_EQ(Tool::GetFirstTool(), nullptr);
    EXPECT_NE(Tool::IconWorkImage(), nullptr); // made before the failure; freed at destroy
}

TEST_F(ToolSetTest, AppendToListCarriesTheChainBehindTheTool) {
    RegisterNavigationTools();
    ASSERT_EQ(Tool::CreateAllTools(), kOSINoErr);
    // Constructing these also puts them in the set's list. As locals they are destroyed, and so
    // unlinked, before TearDown deletes what is still listed.
    ProbeTool a("zzA0"_4cc), b("zzB0"_4cc), c("zzC0"_4cc);
    Tool* navigation = Tool::FindTool("bmMO"_4cc);
    EXPECT_EQ(Tool::AppendToList(nullptr, navigation), navigation);
    // Appending to null returns the tool itself as the head; later calls return the same head,
    // here a.
    Tool* list = Tool::AppendToList(nullptr, &a);
    list = Tool::AppendToList(list, &b);
    list = Tool::AppendToList(list, &c);
    EXPECT_EQ(Tool::AppendToList(list, navigation), &a);
    std::vector<OSIType> ids;
    // Follows nextInList, the chain built by appending, and not nextTool, which links the whole
    // set. The one append of bmMO brought its four followers along.
    for (Tool* t = list; t; t = t->nextInList)
        ids.push_back(t->id);
    const std::vector<OSIType> expected = {"zzA0"_4cc, "zzB0"_4cc, "zzC0"_4cc, "bmMO"_4cc,
                                           "bmZO"_4cc, "bmRO"_4cc, "bmBA"_4cc, "bmLI"_4cc};
    EXPECT_EQ(ids, expected);
}

// The constructor links a tool at the head and the destructor unlinks it wherever it stands: C, B,
// A becomes C, A, then A, then nothing.
TEST_F(ToolSetTest, ToolsMadeOutsideTheSetLeaveTheListWhenDeleted) {
    auto* a = new ProbeTool("zzA0"_4cc);
    auto* b = new ProbeTool("zzB0"_4cc);
    auto* c = new ProbeTool("zzC0"_4cc);
    delete b; // from the middle
    EXPECT_EQ(ListIds(), (std::vector<OSIType>{"zzC0"_4cc, "zzA0"_4cc}));
    delete c; // the head
    EXPECT_EQ(Tool::GetFirstTool(), a);
    delete a;
    EXPECT_EQ(Tool::GetFirstTool(), nullptr);
}

TEST_F(ToolSetTest, TheProgramsStartUpMakesTheSetAndItsShutdownDeletesIt) {
    ASSERT_EQ(frame.StartSubsystems(), kOSINoErr);
    // The five navigation tools and the turntable.
    EXPECT_EQ(ListIds().size(), 6u);
    EXPECT_NE(Tool::FindTool("bmLI"_4cc), nullptr);
    EXPECT_NE(Tool::FindTool("pwPW"_4cc), nullptr);
    // Called here and not left to TearDown, so that the empty list can be credited to the shutdown
    // itself.
    frame.Shutdown(false);
    EXPECT_EQ(Tool::GetFirstTool(), nullptr);
    EXPECT_EQ(Tool::IconWorkImage(), nullptr);
}
