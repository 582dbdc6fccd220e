// The text mesh tool running out of memory: a confirmed dialog whose build fails at any one
// allocation leaves the scene and the undo ring as they were and reports 257, or makes the text
// whole.
#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "app/desk/AppDeskWindow.h"
#include "platform/host/Host.h"
#include "scene/document/Undo.h"
#include "tests/create/EditToolsSupport.h"
#include "tests/create/TextMeshToolSupport.h"
#include "tests/fixtures/AllocationFailure.h"

namespace {

class TextMeshToolAllocationTest : public texttest::TextToolFixture {
public:
    static std::set<Object*> Roots() {
        std::set<Object*> s;
        for (Object* o = Object::RootList(); o; o = o->GetNextSibling())
            s.insert(o);
        return s;
    }
    static void ClearMessage() { gAppDesk->SetMessage(OSIString()); }
    static bool ReportedNoMemory() {
        return allocfail::SaysNoMemory(gAppDesk->GetMessage().Std());
    }
    // Confirms a dialog for the text with allocation n failing; the roots it added.
    std::vector<Object*> BuildFailingAt(const Settings& s, long n) {
        const std::set<Object*> before = Roots();
        FontManDialog* d = Open(s, {10, 5, -20});
        allocfail::FailAt(n);
        try {
            Confirm(d);
            Drain();
        } catch (const std::bad_alloc&) {
            ADD_FAILURE() << "allocation " << n << " threw out of the text tool";
        }
        allocfail::Disarm();
        Drain(); // the dialog's own closing, should the failure have met it
        std::vector<Object*> out;
        for (Object* o = Object::RootList(); o; o = o->GetNextSibling())
            if (!before.count(o)) out.push_back(o);
        return out;
    }
};

TEST_F(TextMeshToolAllocationTest, AFailedAllocationChangesNothing) {
    struct Case {
        const char* what;
        Settings settings;
        size_t roots; // of a whole build
    };
    const Case cases[] = {
        {"one mesh a character", {"AB", 1}, 2},
        {"part meshes", {"AB", 0, 3, 2.0f}, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // How many allocations a whole build makes; it is undone again.
        ASSERT_EQ(BuildFailingAt(k.settings, -1).size(), k.roots);
        const long total = allocfail::Counted();
        ASSERT_GT(total, 0);
        ASSERT_EQ(Undo(), kOSINoErr);
        // A build is slow under the sanitizers: the first allocations one by one (the dialog's
        // text, the font), then 24 spread over the rest.
        std::vector<long> points;
        for (long n = 0; n < total; n += n < 8 ? 1 : total / 24 + 1)
            points.push_back(n);
        int refused = 0;
        for (size_t i = 0; i < points.size(); ++i) {
            const long n = points[i];
            const UndoRing ring = UndoGetRing();
            const bool checkBytes = i % 4 == 0;
            const std::vector<uint8_t> bytes =
                checkBytes ? edittest::SceneBytes() : std::vector<uint8_t>();
            const std::set<Object*> roots = Roots();
            const int beeps = HostBeepCount();
            ClearMessage();
            const std::vector<Object*> made = BuildFailingAt(k.settings, n);
            if (!allocfail::Fired()) { // past the end of this build
                EXPECT_EQ(made.size(), k.roots) << n;
                break;
            }
            if (!made.empty()) { // a failure the build got through (the undo files, for instance)
                EXPECT_EQ(made.size(), k.roots) << n;
                continue;
            }
            ++refused;
            EXPECT_TRUE(ReportedNoMemory()) << n;
            EXPECT_GE(HostBeepCount(), beeps + 1) << n;
            EXPECT_EQ(Roots(), roots) << n;
            if (checkBytes) {
                EXPECT_EQ(edittest::SceneBytes(), bytes) << n;
            }
            const UndoRing now = UndoGetRing();
            EXPECT_EQ(now.current, ring.current) << n;
            EXPECT_EQ(now.count, ring.count) << n;
        }
        EXPECT_GT(refused, 0);
    }
}

} // namespace
