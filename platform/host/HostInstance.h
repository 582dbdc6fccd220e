// Single instance per user: the first start listens on a Unix-domain socket in a folder only
// this user can reach; a second start connects, hands over its document path and a raise
// request, and exits. Peers of another user are refused (their credentials are checked).
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

// What a second start hands over.
struct HostInstanceMessage {
    bool raise = false;
    std::string path; // the document path as given, at most kHostInstanceMaxPath bytes
};

constexpr size_t kHostInstanceMaxPath = 255;

// Wire form: "QVI1", a flags byte (bit 0 raise), a 16-bit big-endian length, the path bytes.
std::string HostEncodeInstanceMessage(const HostInstanceMessage& message);
// False for anything but one whole, well-formed message (bad magic, unknown flags, a length
// over the limit or not matching the bytes).
bool HostDecodeInstanceMessage(const uint8_t* bytes, size_t size, HostInstanceMessage* out);

enum class HostInstanceRole { kFirst, kSecond, kError };

// The socket's folder: $XDG_RUNTIME_DIR/quelvaris, else (unset, or too deep for a socket
// address) /tmp/quelvaris-<uid>; created 0700 and refused when it belongs to another user or
// others can write to it.
std::string HostInstanceSocketPath(const std::string& name);

class HostInstance {
public:
    using Receiver = std::function<void(const HostInstanceMessage&)>;

    // Claims the name: kFirst when this process now listens (messages go to receiver, on a
    // thread of its own, which serves any number of connections at once, each with one
    // deadline for its whole message), kSecond when another instance answers, kError otherwise.
    HostInstanceRole Claim(const std::string& name, Receiver receiver);
    // From a second start: sends the message and waits for the first to acknowledge it.
    static bool Send(const std::string& name, const HostInstanceMessage& message);
    void Release();
    ~HostInstance() { Release(); }

private:
    HostInstanceRole ClaimLocked(const std::string& path, const struct sockaddr_un& addr,
                                 Receiver receiver);
    void Serve();
    int listenFd_ = -1;
    int wakeFd_[2] = {-1, -1};
    std::string path_;
    Receiver receiver_;
    std::thread thread_;
};
