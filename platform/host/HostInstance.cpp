/*
 * Lets one process per user and name hold a role, and lets later starts hand it a message through
 * a Unix socket. Claim takes a lock file and tries to connect: an answer means another process is
 * first, otherwise this one binds the socket and starts a thread. That thread runs Serve, which
 * reads messages, acknowledges them and calls the receiver, so the receiver runs on that thread.
 * Send is the other side: it connects, writes one message and waits for the acknowledgement.
 * Release stops the thread through a pipe and removes the socket.
 */
#include "platform/host/HostInstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
constexpr char kMagic[4] = {'Q', 'V', 'I', '1'};
// Four magic bytes, one flag byte and two length bytes.
constexpr size_t kHeader = 7;
// Applies to each wait for data in ReadFully, not to the read as a whole.
constexpr int kReadTimeoutMs = 2000;
// A connection has this long for its whole message; the listener serves many at once, so a
// peer that sends slowly or not at all holds up nobody else.
constexpr auto kMessageDeadline = std::chrono::milliseconds(2000);
constexpr size_t kMaxConnections = 16;

bool MakePrivateFolder(const std::string& folder) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    // An existing folder is accepted only after this check. lstat does not follow links, so a link
    // in the folder's place is refused.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    // Neither group nor others may have a right to it: mode 0755 leaves 0055 after the mask and is
    // refused.
    if (st.st_uid != ::getuid() || (st.st_mode & 0077)) return false;
    return true;
}

bool FitsSocketAddress(const std::string& path) {
    // The strict comparison leaves room for the null byte that ends the path.
    return !path.empty() && path.size() < sizeof(sockaddr_un::sun_path);
}

bool FillAddress(const std::string& path, sockaddr_un* addr) {
    std::memset(addr, 0, sizeof *addr);
    addr->sun_family = AF_UNIX;
    if (!FitsSocketAddress(path)) return false;
    std::memcpy(addr->sun_path, path.c_str(), path.size());
    return true;
}

// Reads exactly n bytes or fails on timeout, error or end of stream.
bool ReadFully(int fd, uint8_t* out, size_t n) {
    size_t got = 0;
    while (got < n) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, kReadTimeoutMs) <= 0) return false;
        const ssize_t r = ::read(fd, out + got, n - got);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        got += size_t(r);
    }
    return true;
}

bool PeerIsUs(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    // The kernel supplies the user id of the other end, so the peer cannot state a false one.
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::getuid();
}

int Connect(const std::string& path) {
    sockaddr_un addr;
    if (!FillAddress(path, &addr)) return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}
} // namespace

std::string HostEncodeInstanceMessage(const HostInstanceMessage& m) {
    // The length is stored high byte first: 300 becomes 1 and 44, since 256 + 44 = 300.
    const size_t n = std::min(m.path.size(), kHostInstanceMaxPath);
    std::string out(kMagic, 4);
    out += char(m.raise ? 1 : 0);
    out += char(n >> 8);
    out += char(n & 0xFF);
    out.append(m.path, 0, n);
    return out;
}

bool HostDecodeInstanceMessage(const uint8_t* bytes, size_t size, HostInstanceMessage* out) {
    if (size < kHeader || std::memcmp(bytes, kMagic, 4) != 0) return false;
    // Bits other than the lowest are refused, not ignored.
    if (bytes[4] & ~1u) return false;
    const size_t n = (size_t(bytes[5]) << 8) | bytes[6];
    // The length field must account for the whole input, so both a short message and one with
    // extra bytes fail.
    if (n > kHostInstanceMaxPath || size != kHeader + n) return false;
    out->raise = bytes[4] & 1;
    out->path.assign(reinterpret_cast<const char*>(bytes + kHeader), n);
    return true;
}

// Both sides work the path out from the name and the environment, so they meet only if they see
// the same XDG_RUNTIME_DIR. An empty result means the folder is not private; FillAddress refuses
// it, and Claim and Send then fail.
std::string HostInstanceSocketPath(const std::string& name) {
    const std::string fallback = "/tmp/quelvaris-" + std::to_string(::getuid());
    std::string folder = fallback;
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) {
        // A runtime folder too deep for a socket address falls back to the short one.
        const std::string runtime = std::string(run) + "/quelvaris";
        if (FitsSocketAddress(runtime + "/" + name + ".sock")) folder = runtime;
    }
    if (!MakePrivateFolder(folder)) return {};
    return folder + "/" + name + ".sock";
}

HostInstanceRole HostInstance::Claim(const std::string& name, Receiver receiver) {
    // Gives up an earlier claim of this object first, so its thread and descriptors are not
    // overwritten.
    Release();
    const std::string path = HostInstanceSocketPath(name);
    sockaddr_un addr;
    if (!FillAddress(path, &addr)) return HostInstanceRole::kError;
    // Two starts at once: the lock lets one of them claim, the other then finds it.
    const std::string lockPath = path + ".lock";
    const int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0) return HostInstanceRole::kError;
    ::flock(lock, LOCK_EX);
    // The lock covers the whole test-and-bind; closing the descriptor lets it go. The lock file
    // itself stays.
    const HostInstanceRole role = ClaimLocked(path, addr, std::move(receiver));
    ::close(lock);
    return role;
}

HostInstanceRole HostInstance::ClaimLocked(const std::string& path, const sockaddr_un& addr,
                                           Receiver receiver) {
    // This connection is only a probe. The first process sees it close without a byte, and
    // ReadSome finishes it without a message.
    if (const int fd = Connect(path); fd >= 0) {
        const bool ours = PeerIsUs(fd);
        ::close(fd);
        return ours ? HostInstanceRole::kSecond : HostInstanceRole::kError;
    }
    // Nobody answers: a socket left by a crashed run is stale and goes.
    ::unlink(path.c_str());
    listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) return HostInstanceRole::kError;
    if (::bind(listenFd_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listenFd_, 16) != 0 || ::pipe2(wakeFd_, O_CLOEXEC) != 0) {
        Release();
        return HostInstanceRole::kError;
    }
    // path_ is set only after the socket is bound and listening, so Release removes no file on
    // behalf of a failed claim. The thread starts last, when the members it uses are filled.
    path_ = path;
    receiver_ = std::move(receiver);
    thread_ = std::thread([this] { Serve(); });
    return HostInstanceRole::kFirst;
}

namespace {
// One connection being read: the bytes so far and the time its message must be whole by.
struct Connection {
    int fd = -1;
    std::vector<uint8_t> bytes;
    std::chrono::steady_clock::time_point deadline;
};

// The bytes the message needs in all, once its header is in; 0 before.
size_t NeededBytes(const std::vector<uint8_t>& b) {
    // Until the header is in, the answer is kHeader, so ReadSome fetches 7 bytes first and learns
    // the length from them. Length bytes 1 and 44 then give 7 + 300 = 307.
    if (b.size() < kHeader) return kHeader;
    return kHeader + ((size_t(b[5]) << 8) | b[6]);
}

// Reads what the connection has. True when the connection is finished with: *message is then
// filled when it carried one whole, well-formed message.
bool ReadSome(Connection& c, HostInstanceMessage* message, bool* whole) {
    *whole = false;
    for (;;) {
        const size_t need = NeededBytes(c.bytes);
        if (need > kHeader + kHostInstanceMaxPath) return true;
        if (c.bytes.size() == need) {
            *whole = HostDecodeInstanceMessage(c.bytes.data(), c.bytes.size(), message);
            return true;
        }
        uint8_t buf[kHeader + kHostInstanceMaxPath];
        // Asks for no more than is missing. The descriptor is non-blocking, so a slow sender ends
        // in EAGAIN, and the bytes so far wait in the connection for the next round.
        const ssize_t r = ::read(c.fd, buf, need - c.bytes.size());
        if (r < 0 && errno == EINTR) continue;
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
        if (r <= 0) return true;
        c.bytes.insert(c.bytes.end(), buf, buf + r);
    }
}
} // namespace

void HostInstance::Serve() {
    using Clock = std::chrono::steady_clock;
    std::vector<Connection> open;
    auto drop = [&](size_t i) {
        ::close(open[i].fd);
        open.erase(open.begin() + long(i));
    };
    for (;;) {
        // Rebuilt each round, so that slot 2 + i belongs to open[i].
        std::vector<pollfd> p = {{listenFd_, POLLIN, 0}, {wakeFd_[0], POLLIN, 0}};
        int timeout = -1;
        const Clock::time_point now = Clock::now();
        for (const Connection& c : open) {
            p.push_back({c.fd, POLLIN, 0});
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(c.deadline - now).count();
            const int ms = int(std::max<long long>(left, 0));
            // The nearest deadline sets the timeout; with no connection open it stays -1 and poll
            // sleeps until something happens.
            timeout = timeout < 0 ? ms : std::min(timeout, ms);
        }
        if (::poll(p.data(), nfds_t(p.size()), timeout) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // A byte from Release ends the loop.
        if (p[1].revents) break;
        // Connections first (their slots in p follow the two fixed ones), newest last.
        for (size_t i = open.size(); i-- > 0;) {
            const bool ready = p[2 + i].revents != 0;
            if (!ready && Clock::now() < open[i].deadline) continue;
            HostInstanceMessage message;
            bool whole = false;
            const bool done = ready && ReadSome(open[i], &message, &whole);
            // An unfinished connection is kept until its deadline; after that it falls through and
            // is dropped without a message.
            if (!done && Clock::now() < open[i].deadline) continue;
            if (whole) {
                const uint8_t ack = 1;
                (void)!::write(open[i].fd, &ack, 1);
            }
            drop(i);
            // Runs after the acknowledgement is written and the connection is closed, so the
            // sender does not wait for the receiver's work.
            if (whole && receiver_) receiver_(message);
        }
        // New connections come after the loop because they have no slot in p yet.
        if (p[0].revents & POLLIN) {
            const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0) continue;
            if (!PeerIsUs(fd)) {
                ::close(fd);
                continue;
            }
            // Too many at once: the one waiting longest gives way.
            if (open.size() >= kMaxConnections) drop(0);
            open.push_back({fd, {}, Clock::now() + kMessageDeadline});
        }
    }
    // Senders still connected get end of stream in place of the acknowledgement, and their Send
    // returns false.
    for (const Connection& c : open)
        ::close(c.fd);
}

bool HostInstance::Send(const std::string& name, const HostInstanceMessage& message) {
    const int fd = Connect(HostInstanceSocketPath(name));
    if (fd < 0) return false;
    bool ok = PeerIsUs(fd);
    const std::string bytes = HostEncodeInstanceMessage(message);
    size_t sent = 0;
    while (ok && sent < bytes.size()) {
        // MSG_NOSIGNAL turns a closed peer into an error return; otherwise SIGPIPE could end the
        // process.
        const ssize_t w = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR) continue;
        ok = w > 0;
        if (ok) sent += size_t(w);
    }
    uint8_t ack = 0;
    // True therefore means that the other process read the whole message and found it well formed.
    ok = ok && ReadFully(fd, &ack, 1) && ack == 1;
    ::close(fd);
    return ok;
}

// May be called again or without a claim. It must not be called from the receiver, which runs on
// the thread joined here.
void HostInstance::Release() {
    if (thread_.joinable()) {
        const uint8_t stop = 1;
        (void)!::write(wakeFd_[1], &stop, 1);
        thread_.join();
    }
    // The descriptors are closed after the join, since Serve polls them until it ends. A second
    // process has no listening socket and so leaves the first one's file alone.
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    for (int& fd : wakeFd_) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    listenFd_ = -1;
    path_.clear();
}
