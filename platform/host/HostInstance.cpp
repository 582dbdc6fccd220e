#include "platform/host/HostInstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {
constexpr char kMagic[4] = {'Q', 'V', 'I', '1'};
constexpr size_t kHeader = 7;
constexpr int kReadTimeoutMs = 2000;

bool MakePrivateFolder(const std::string& folder) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    if (st.st_uid != ::getuid() || (st.st_mode & 0077)) return false;
    return true;
}

bool FillAddress(const std::string& path, sockaddr_un* addr) {
    std::memset(addr, 0, sizeof *addr);
    addr->sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof addr->sun_path) return false;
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
    ucred cred {};
    socklen_t len = sizeof cred;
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
}  // namespace

std::string HostEncodeInstanceMessage(const HostInstanceMessage& m) {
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
    if (bytes[4] & ~1u) return false;
    const size_t n = (size_t(bytes[5]) << 8) | bytes[6];
    if (n > kHostInstanceMaxPath || size != kHeader + n) return false;
    out->raise = bytes[4] & 1;
    out->path.assign(reinterpret_cast<const char*>(bytes + kHeader), n);
    return true;
}

std::string HostInstanceSocketPath(const std::string& name) {
    std::string folder;
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run)
        folder = std::string(run) + "/quelvaris";
    else
        folder = "/tmp/quelvaris-" + std::to_string(::getuid());
    if (!MakePrivateFolder(folder)) return {};
    return folder + "/" + name + ".sock";
}

HostInstanceRole HostInstance::Claim(const std::string& name, Receiver receiver) {
    Release();
    const std::string path = HostInstanceSocketPath(name);
    sockaddr_un addr;
    if (!FillAddress(path, &addr)) return HostInstanceRole::kError;
    // Two starts at once: the lock lets one of them claim, the other then finds it.
    const std::string lockPath = path + ".lock";
    const int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0) return HostInstanceRole::kError;
    ::flock(lock, LOCK_EX);
    const HostInstanceRole role = ClaimLocked(path, addr, std::move(receiver));
    ::close(lock);
    return role;
}

HostInstanceRole HostInstance::ClaimLocked(const std::string& path, const sockaddr_un& addr,
                                           Receiver receiver) {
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
        ::listen(listenFd_, 4) != 0 || ::pipe2(wakeFd_, O_CLOEXEC) != 0) {
        Release();
        return HostInstanceRole::kError;
    }
    path_ = path;
    receiver_ = std::move(receiver);
    thread_ = std::thread([this] { Serve(); });
    return HostInstanceRole::kFirst;
}

void HostInstance::Serve() {
    for (;;) {
        pollfd p[2] = {{listenFd_, POLLIN, 0}, {wakeFd_[0], POLLIN, 0}};
        if (::poll(p, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (p[1].revents) return;
        if (!(p[0].revents & POLLIN)) continue;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        uint8_t buf[kHeader + kHostInstanceMaxPath];
        HostInstanceMessage message;
        bool ok = PeerIsUs(fd) && ReadFully(fd, buf, kHeader);
        if (ok) {
            const size_t n = (size_t(buf[5]) << 8) | buf[6];
            ok = n <= kHostInstanceMaxPath && ReadFully(fd, buf + kHeader, n) &&
                 HostDecodeInstanceMessage(buf, kHeader + n, &message);
        }
        if (ok) {
            const uint8_t ack = 1;
            (void)!::write(fd, &ack, 1);
        }
        ::close(fd);
        if (ok && receiver_) receiver_(message);
    }
}

bool HostInstance::Send(const std::string& name, const HostInstanceMessage& message) {
    const int fd = Connect(HostInstanceSocketPath(name));
    if (fd < 0) return false;
    bool ok = PeerIsUs(fd);
    const std::string bytes = HostEncodeInstanceMessage(message);
    size_t sent = 0;
    while (ok && sent < bytes.size()) {
        const ssize_t w = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR) continue;
        ok = w > 0;
        if (ok) sent += size_t(w);
    }
    uint8_t ack = 0;
    ok = ok && ReadFully(fd, &ack, 1) && ack == 1;
    ::close(fd);
    return ok;
}

void HostInstance::Release() {
    if (thread_.joinable()) {
        const uint8_t stop = 1;
        (void)!::write(wakeFd_[1], &stop, 1);
        thread_.join();
    }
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
