/*
 * Turns program-text paths into the system's bytes and runs POSIX calls on them, keeping no state
 * between calls. A safe save takes three steps in order: SaveTarget follows links to the real
 * file, CreateTemporaryBeside makes a file in that folder for the caller to fill through WriteAt,
 * and CommitTemporary renames it over the target. Remove drops a file by its path.
 */
#include "plugins/sdk/os/PIOSFile.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "plugins/sdk/PIFileNames.h"

namespace pios {
namespace {
// Bounds the walk in SaveTarget, so links that form a ring end in an empty result instead of an
// endless loop.
constexpr int kMaxLinkHops = 40;

// "/a/b" gives "/a", "/a" gives "/" and a bare "a" gives ".", so the result is never empty for an
// absolute path or a plain name.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string System(const std::string& path) {
    return pinames::SystemName(path);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace

int Open(const std::string& path, bool write, int64_t* length) {
    const int flags = (write ? O_RDWR | O_CREAT : O_RDONLY) | O_CLOEXEC | O_NONBLOCK;
    int fd;
    do {
        fd = ::open(System(path).c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    // The test runs on the open handle, not on the path, so the file checked is the file returned.
    // *length is set only on success.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    // Regular files never block; the flag only kept a FIFO from stalling the open.
    (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    *length = int64_t(st.st_size);
    return fd;
}

namespace {
// Repeats a positioned read or write until count bytes are through; false on an error or end.
template <class Transfer, class Byte>
bool Whole(Transfer transfer, int handle, int64_t offset, Byte* at, int32_t count) {
    // One call may move fewer bytes than asked: of 10 bytes, 6 may pass first and the loop then
    // asks for 4 at offset + 6. A count of 0 succeeds without a call.
    while (count > 0) {
        const ssize_t n = transfer(handle, at, size_t(count), off_t(offset));
        if (n < 0 && errno == EINTR) continue;
        // A read of 0 bytes means the end of the file, so a range that runs past it fails, with
        // the bytes before the end already stored.
        if (n <= 0) return false;
        at += n;
        offset += n;
        count -= int32_t(n);
    }
    return true;
}
} // namespace

bool ReadAt(int handle, int64_t offset, void* bytes, int32_t count) {
    return Whole(::pread, handle, offset, static_cast<char*>(bytes), count);
}

bool WriteAt(int handle, int64_t offset, const void* bytes, int32_t count) {
    return Whole(::pwrite, handle, offset, static_cast<const char*>(bytes), count);
}

bool Truncate(int handle, int64_t length) {
    return ::ftruncate(handle, off_t(length)) == 0;
}

bool Close(int handle) {
    return ::close(handle) == 0;
}

std::string SaveTarget(const std::string& path) {
    std::string at = System(path);
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat st {};
        // lstat looks at the link itself, where stat would follow it. A missing name is a valid
        // target: the save creates it, also when a link led there.
        if (::lstat(at.c_str(), &st) != 0)
            return errno == ENOENT ? pinames::ProgramName(at) : std::string();
        if (S_ISREG(st.st_mode)) return pinames::ProgramName(at);
        if (!S_ISLNK(st.st_mode)) return {};
        std::vector<char> buf(size_t(PATH_MAX) + 1);
        const ssize_t n = ::readlink(at.c_str(), buf.data(), buf.size() - 1);
        if (n <= 0) return {};
        // readlink writes no closing zero, so the length has to come from n.
        std::string next(buf.data(), size_t(n));
        // A relative link names a file beside the link.
        if (next[0] != '/') next = FolderOf(at) + "/" + next;
        at = next;
    }
    return {};
}

int CreateTemporaryBeside(const std::string& target, std::string* temporary) {
    const std::string system = System(target);
    // "/a/b.tif" gives "/a/.b.tif.XXXXXX". Sharing the folder keeps the later rename within one
    // file system, which rename needs.
    std::string pattern = FolderOf(system) + "/." + NameOf(system) + ".XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back(0);
    // mkostemp overwrites the X characters in place, hence the writable, zero-ended copy.
    const int fd = ::mkostemp(buf.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    *temporary = pinames::ProgramName(buf.data());
    return fd;
}

bool CommitTemporary(const std::string& programTemporary, const std::string& programTarget) {
    const std::string temporary = System(programTemporary), target = System(programTarget);
    const int fd = ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // The data must reach the disk before the rename; otherwise a crash could leave the target's
    // name on unwritten contents.
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    if (!synced) return false;
    struct stat st {};
    // mkostemp creates files readable by the owner alone, so a new target gets 0644 and an
    // existing one keeps its mode.
    const mode_t mode = ::stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    if (::chmod(temporary.c_str(), mode) != 0) return false;
    if (::rename(temporary.c_str(), target.c_str()) != 0) return false;
    // The rename is done; a folder that cannot be flushed does not undo it.
    const int folder = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        (void)::fsync(folder);
        ::close(folder);
    }
    return true;
}

void Remove(const std::string& path) {
    (void)::unlink(System(path).c_str());
}

} // namespace pios
