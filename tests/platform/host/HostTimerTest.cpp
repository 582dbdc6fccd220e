// Window timers of the host's message queue: periods, restarting, killing, and the end of a
// window's timers with the window.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/host/Host.h"

namespace {

intptr_t PlainProc(HostWindow* w, uint32_t m, uintptr_t wp, intptr_t lp) {
    return HostDefWindowProc(w, m, wp, lp);
}

class HostTimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(HostStartup(HostBackendKind::kHeadless, 320, 200));
        HostSetIdleWake(0); // without timers HostGetMessage would wait for ever
        ASSERT_TRUE(HostRegisterClass("Timed", PlainProc, 0));
        desk_ = HostCreateWindow("Timed", "", nullptr, 0, 0, 320, 200);
        child_ = HostCreateWindow("Timed", "", desk_, 10, 10, 50, 50);
        HostMsg m;
        while (HostPeekMessage(&m, true)) {
        }
    }
    void TearDown() override { HostShutdown(); }

    // The next message that is not a paint, and how long it took to come.
    HostMsg Next(double* seconds) {
        const auto start = std::chrono::steady_clock::now();
        HostMsg m;
        do {
            EXPECT_TRUE(HostGetMessage(&m));
        } while (m.message == WM_PAINT);
        *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return m;
    }

    HostWindow* desk_ = nullptr;
    HostWindow* child_ = nullptr;
};

} // namespace

TEST_F(HostTimerTest, FiresByPeriodAndEndsWhenKilledOrWithItsWindow) {
    ASSERT_TRUE(HostSetTimer(child_, 7, 30));
    ASSERT_TRUE(HostSetTimer(desk_, 9, 300));
    double took = 0;
    HostMsg m = Next(&took);
    EXPECT_EQ(m.window, child_);
    EXPECT_EQ(m.message, WM_TIMER);
    EXPECT_EQ(m.wParam, 7u);
    EXPECT_GE(took, 0.025);
    EXPECT_LT(took, 0.25);
    m = Next(&took);
    EXPECT_EQ(m.wParam, 7u); // the same timer again, a period later
    EXPECT_GE(took, 0.025);

    // Posted messages come before a due timer.
    HostPostMessage(desk_, WM_APP, 1, 0);
    m = Next(&took);
    EXPECT_EQ(m.message, WM_APP);

    // Restarted with a longer period, then killed: only the desk's slow timer is left.
    ASSERT_TRUE(HostSetTimer(child_, 7, 2000));
    HostKillTimer(child_, 7);
    m = Next(&took);
    EXPECT_EQ(m.window, desk_);
    EXPECT_EQ(m.wParam, 9u);
    EXPECT_GE(took, 0.15);

    // A destroyed window's timers go with it; a timer for it cannot be set again.
    ASSERT_TRUE(HostSetTimer(child_, 8, 1));
    HostDestroyWindow(child_);
    EXPECT_FALSE(HostSetTimer(child_, 8, 1));
    m = Next(&took);
    EXPECT_EQ(m.window, desk_);
}
