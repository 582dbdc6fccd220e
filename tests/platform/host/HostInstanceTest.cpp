/*
 * Runs a claimed name's listener and its clients in one process over Unix domain sockets, after
 * checking the byte format of their messages. A test claims a name, which starts the listening,
 * then sends to that name with a static call or writes raw bytes to its socket. What the listener
 * accepts reaches a receiver from the fixture, which appends it to a shared list under a mutex. A
 * test waits for the expected count before it looks at the list. The socket's place follows from
 * XDG_RUNTIME_DIR, so that variable has to be set before a name is claimed.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/host/HostInstance.h"
#include "tests/fixtures/TempDir.h"

namespace {
// The receiver writes into this object, so the object must outlive the listener. It does: each
// HostInstance is a local of a test body and is gone before the fixture is.
class InstanceTest : public ::testing::Test {
protected:
    // The final 1 overwrites an inherited value; otherwise the sockets would land in the user's
    // real runtime folder.
    void SetUp() override { setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1); }
    void TearDown() override { unsetenv("XDG_RUNTIME_DIR"); }

    // The returned function keeps a pointer to the fixture and may run on another thread, hence
    // the lock around the list.
    HostInstance::Receiver Collect() {
        return [this](const HostInstanceMessage& m) {
            std::lock_guard<std::mutex> g(lock);
            got.push_back(m);
            cv.notify_all();
        };
    }
    // Counts messages rather than wake-ups, so one that came before the call is not missed. Gives
    // false after five seconds. Tests then read the list without the lock, so wait for each
    // message sent before reading.
    bool WaitFor(size_t n) {
        std::unique_lock<std::mutex> g(lock);
        return cv.wait_for(g, std::chrono::seconds(5), [&] { return got.size() >= n; });
    }

    TempDir dir;
    // Built from dir, so it must stay declared after it: members are initialised in order of
    // declaration.
    RuntimeFolder runtime{dir};
    std::mutex lock;
    std::condition_variable cv;
    std::vector<HostInstanceMessage> got;
};

std::vector<uint8_t> Bytes(const std::string& s) {
    return {s.begin(), s.end()};
}
} // namespace

TEST(InstanceMessage, DecodeTable) {
    HostInstanceMessage m{true, "/home/me/scene.cmf"};
    const std::string good = HostEncodeInstanceMessage(m);
    // A message is four bytes of magic, a flag byte, two length bytes and the path. Rows with zero
    // bytes in a literal give its length, 7, since the string would otherwise end at the first
    // zero. Length bytes 01 00 mean 256, one more than the limit of 255.
    struct Case {
        std::string bytes;
        bool ok;
    } cases[] = {
        {good, true},
        {good.substr(0, good.size() - 1), false},                            // truncated
        {good + "x", false},                                                 // trailing byte
        {"QVX1" + good.substr(4), false},                                    // bad magic
        {good.substr(0, 4) + '\x02' + good.substr(5), false},                // unknown flag
        {std::string("QVI1\x00\x01\x00", 7) + std::string(256, 'a'), false}, // over the limit
        {std::string("QVI1\x00\x00\x00", 7), true},                          // no path: raise only
        {"", false},
    };
    for (const Case& c : cases) {
        HostInstanceMessage out;
        const auto b = Bytes(c.bytes);
        // The size printed on a failure helps to find the row: the good message has 7 + 18 = 25
        // bytes, the truncated one 24, the one with a trailing byte 26.
        EXPECT_EQ(HostDecodeInstanceMessage(b.data(), b.size(), &out), c.ok) << c.bytes.size();
    }
    HostInstanceMessage out;
    const auto b = Bytes(good);
    ASSERT_TRUE(HostDecodeInstanceMessage(b.data(), b.size(), &out));
    EXPECT_TRUE(out.raise);
    EXPECT_EQ(out.path, m.path);

    // Paths longer than 255 bytes are cut at 255.
    const std::string longPath(300, 'p');
    const auto lb = Bytes(HostEncodeInstanceMessage({false, longPath}));
    ASSERT_TRUE(HostDecodeInstanceMessage(lb.data(), lb.size(), &out));
    EXPECT_EQ(out.path, longPath.substr(0, 255));
}

TEST_F(InstanceTest, SecondStartHandsOverItsPath) {
    HostInstance first;
    ASSERT_EQ(first.Claim("t1", Collect()), HostInstanceRole::kFirst);
    HostInstance second;
    // Being second sends nothing by itself; the hand-over is the separate static call below, so no
    // receiver is needed here.
    EXPECT_EQ(second.Claim("t1", nullptr), HostInstanceRole::kSecond);
    ASSERT_TRUE(HostInstance::Send("t1", {true, "\"/tmp/with quotes.cmf\""}));
    ASSERT_TRUE(HostInstance::Send("t1", {true, ""}));
    ASSERT_TRUE(WaitFor(2));
    // The quotes are part of the path and must arrive unchanged, in the order of sending.
    EXPECT_EQ(got[0].path, "\"/tmp/with quotes.cmf\"");
    EXPECT_TRUE(got[0].raise);
    EXPECT_TRUE(got[1].path.empty());

    // Releasing both stops the listening, so sending fails, and frees the name for the next claim,
    // even with the second instance still in scope.
    first.Release();
    EXPECT_FALSE(HostInstance::Send("t1", {true, "x"}));
    HostInstance again;
    EXPECT_EQ(again.Claim("t1", nullptr), HostInstanceRole::kFirst);
}

TEST_F(InstanceTest, GarbageAndSilentPeersDoNotStopTheListener) {
    HostInstance first;
    ASSERT_EQ(first.Claim("t2", Collect()), HostInstanceRole::kFirst);
    const std::string path = HostInstanceSocketPath("t2");
    // In turn: a wrong magic, a header that announces 65535 bytes of path with none following, and
    // a connection closed without a byte.
    for (const std::string& junk :
         {std::string("junk junk"), std::string("QVI1\x00\xFF\xFF", 7), std::string()}) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        if (!junk.empty()) {
            ASSERT_EQ(::write(fd, junk.data(), junk.size()), ssize_t(junk.size()));
        }
        ::close(fd);
    }
    ASSERT_TRUE(HostInstance::Send("t2", {false, "/ok"}));
    ASSERT_TRUE(WaitFor(1));
    // Exactly one message: none of the junk may have reached the receiver.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].path, "/ok");
}

TEST_F(InstanceTest, StaleSocketFromACrashedRunIsReplaced) {
    const std::string path = HostInstanceSocketPath("t3");
    ASSERT_FALSE(path.empty());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    // Closing a bound Unix socket does not remove its file, and a new bind to that path fails
    // while the file exists. The claim therefore has to clear it away.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd); // the socket file stays, nobody listens
    HostInstance first;
    EXPECT_EQ(first.Claim("t3", Collect()), HostInstanceRole::kFirst);
    ASSERT_TRUE(HostInstance::Send("t3", {true, "/again"}));
    EXPECT_TRUE(WaitFor(1));
}

TEST_F(InstanceTest, FolderOpenToOthersIsRefused) {
    ASSERT_FALSE(HostInstanceSocketPath("t4").empty());
    // The call above must come first, because it is what guarantees that the folder is there to be
    // changed.
    ASSERT_EQ(::chmod(runtime.File("quelvaris").c_str(), 0777), 0);
    EXPECT_TRUE(HostInstanceSocketPath("t4").empty());
    HostInstance first;
    // A refused folder is an error of its own, not the role of a second start, which would send
    // its path to nobody.
    EXPECT_EQ(first.Claim("t4", nullptr), HostInstanceRole::kError);
}

namespace {
// A client of the same user that connects and then stalls: one byte, or nothing at all.
int StallingClient(const std::string& path, const std::string& bytes) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    if (!bytes.empty() && ::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size())) {
        ::close(fd);
        return -1;
    }
    // The caller owns the open descriptor and closes it; leaving it open is what makes the client
    // stall. Failures give -1.
    return fd;
}
} // namespace

TEST_F(InstanceTest, StalledClientsDoNotHoldUpTheHandOver) {
    HostInstance first;
    ASSERT_EQ(first.Claim("t5", Collect()), HostInstanceRole::kFirst);
    const std::string path = HostInstanceSocketPath("t5");
    // Many stalled peers at once: one byte of the magic, half a header, nothing; more than the
    // listener keeps open together.
    std::vector<int> stalled;
    for (int i = 0; i < 24; ++i) {
        // Eight clients of each kind. The middle one sends five of the header's seven bytes.
        const int fd = StallingClient(path, i % 3 == 0 ? "Q" : i % 3 == 1 ? "QVI1\x01" : "");
        ASSERT_GE(fd, 0);
        stalled.push_back(fd);
    }
    // A second start still hands over its path while they hang on.
    HostInstance second;
    EXPECT_EQ(second.Claim("t5", nullptr), HostInstanceRole::kSecond);
    ASSERT_TRUE(HostInstance::Send("t5", {true, "/docs/scene.cmf"}));
    ASSERT_TRUE(WaitFor(1));
    EXPECT_EQ(got[0].path, "/docs/scene.cmf");
    // A message sent a byte at a time, within its deadline, is served too.
    const std::string slow = HostEncodeInstanceMessage({false, "/slow"});
    const int fd = StallingClient(path, slow.substr(0, 1));
    ASSERT_GE(fd, 0);
    // The helper has sent byte 0 already, so the loop starts at 1.
    for (size_t i = 1; i < slow.size(); ++i)
        ASSERT_EQ(::write(fd, slow.data() + i, 1), 1);
    // Starts at 0, so that only a byte really received can pass as the acknowledgement, which is
    // 1.
    uint8_t ack = 0;
    EXPECT_EQ(::read(fd, &ack, 1), 1);
    EXPECT_EQ(ack, 1);
    ::close(fd);
    ASSERT_TRUE(WaitFor(2));
    EXPECT_EQ(got[1].path, "/slow");
    // Closed only now, so that the clients were still connected from this side during both
    // deliveries.
    for (int s : stalled)
        ::close(s);
    // The stalled peers never delivered anything.
    EXPECT_EQ(got.size(), 2u);
}

TEST_F(InstanceTest, RuntimeFolderTooDeepForASocketFallsBackToTheShortOne) {
    // The 120 letters alone are more than the 108 bytes that a Unix socket address holds on Linux.
    const std::string deep = dir.SystemFolder() + "/" + std::string(120, 'd');
    ASSERT_EQ(::mkdir(deep.c_str(), 0700), 0);
    // Replaces the folder set by the fixture, and must come before the path is asked for.
    setenv("XDG_RUNTIME_DIR", deep.c_str(), 1);
    // A name of this process: the short folder is shared with other runs.
    const std::string name = "t6-" + std::to_string(::getpid());
    const std::string path = HostInstanceSocketPath(name);
    EXPECT_EQ(path, "/tmp/quelvaris-" + std::to_string(::getuid()) + "/" + name + ".sock");
    HostInstance first;
    ASSERT_EQ(first.Claim(name, Collect()), HostInstanceRole::kFirst);
    ASSERT_TRUE(HostInstance::Send(name, {true, "/deep"}));
    ASSERT_TRUE(WaitFor(1));
    EXPECT_EQ(got[0].path, "/deep");
}
