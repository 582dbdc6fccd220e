// Files of the operating system: regular-file descriptors and the pieces of a durable save.
#include "platform/host/kernel/HostFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <memory>
#include <vector>

#include "platform/host/kernel/HostFileNames.h"

namespace {
// Ends the walk in HostSaveTarget when links point at each other.
constexpr int kMaxLinkHops = 40;

// "a.txt" gives ".", "/a.txt" gives "/" and "/x/a.txt" gives "/x".
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A rename changes the folder's entries, not the file, so the folder needs an fsync of its own.
bool SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}
} // namespace

HostFileStatus HostFileOpen(const std::string& path, bool write, int* fd, int64_t* size,
                            bool allowDevice) {
    *fd = -1;
    *size = 0;
    // Non-blocking, so that opening a FIFO without a writer or a device returns at once.
    const int flags = (write ? (O_RDWR | O_CREAT) : O_RDONLY) | O_CLOEXEC | O_NONBLOCK;
    // There is no O_TRUNC, so an existing file keeps its contents when opened for writing.
    const int f = ::open(HostSystemName(path).c_str(), flags, 0644);
    if (f < 0) return errno == ENOENT ? HostFileStatus::kMissing : HostFileStatus::kFailed;
    struct stat st {};
    // The type is read from the open descriptor, not the path, so it describes the very file that
    // was opened.
    if (::fstat(f, &st) != 0) {
        ::close(f);
        return HostFileStatus::kFailed;
    }
    // Only character devices are let through; a FIFO is refused even with allowDevice.
    const bool device = S_ISCHR(st.st_mode) && allowDevice;
    if (!S_ISREG(st.st_mode) && !device) {
        ::close(f);
        return HostFileStatus::kNotRegular;
    }
    // Regular files never block; the flag is dropped so later calls behave as usual.
    (void)::fcntl(f, F_SETFL, ::fcntl(f, F_GETFL) & ~O_NONBLOCK);
    *fd = f;
    *size = int64_t(st.st_size);
    return HostFileStatus::kOk;
}

bool HostFileOpenScratch(int* fd) {
    *fd = ::memfd_create("scratch", MFD_CLOEXEC);
    return *fd >= 0;
}

// The position is explicit, so the descriptor's own offset is neither used nor moved. For n = 100
// at 50 in a 120-byte file, the first read gives 70 bytes, the next gives 0, and *got is 70. On
// failure *got is not written.
bool HostFileRead(int fd, void* dst, size_t n, int64_t at, size_t* got) {
    auto* p = static_cast<uint8_t*>(dst);
    size_t done = 0;
    while (done < n) {
        const ssize_t r = ::pread(fd, p + done, n - done, off_t(at + int64_t(done)));
        if (r < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (r == 0) break;
        done += size_t(r);
    }
    *got = done;
    return true;
}

// A false result may follow a partial write: bytes stored before the error stay in the file.
bool HostFileWrite(int fd, const void* src, size_t n, int64_t at) {
    const auto* p = static_cast<const uint8_t*>(src);
    size_t done = 0;
    while (done < n) {
        const ssize_t r = ::pwrite(fd, p + done, n - done, off_t(at + int64_t(done)));
        if (r < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // Without this, a write that makes no progress would repeat forever.
        if (r == 0) return false;
        done += size_t(r);
    }
    return true;
}

bool HostFileTruncate(int fd, int64_t length) {
    return ::ftruncate(fd, off_t(length)) == 0;
}

bool HostFileSync(int fd) {
    return ::fsync(fd) == 0;
}

// Not retried on failure: Linux has released the descriptor even then, and the number may already
// belong to another file.
bool HostFileClose(int fd) {
    return ::close(fd) == 0;
}

bool HostIsRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(HostSystemName(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool HostFileCreate(const std::string& path) {
    int fd = -1;
    int64_t size = 0;
    if (HostFileOpen(path, true, &fd, &size) != HostFileStatus::kOk) return false;
    return ::close(fd) == 0;
}

bool HostFileRemove(const std::string& path) {
    return ::unlink(HostSystemName(path).c_str()) == 0;
}

// Follows one link per round. With "/d/link" naming "f", the next round looks at "/d/f".
std::string HostSaveTarget(const std::string& path) {
    std::string at = HostSystemName(path);
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat st {};
        // A name that lstat cannot find also ends the walk, which is how a new file or a dangling
        // link's target is returned.
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return HostProgramName(at);
        std::vector<char> buf(size_t(PATH_MAX) + 1);
        // readlink adds no terminating zero, so the string is built from the returned length.
        const ssize_t n = ::readlink(at.c_str(), buf.data(), buf.size() - 1);
        if (n <= 0) return {};
        std::string next(buf.data(), size_t(n));
        // A relative link names a file beside the link.
        if (next[0] != '/') next = FolderOf(at) + "/" + next;
        at = next;
    }
    return {};
}

// A symbolic link itself counts as non-regular here, so a path that may be one should go through
// HostSaveTarget first. A missing path gives false.
bool HostIsNonRegularNode(const std::string& path) {
    struct stat st {};
    return ::lstat(HostSystemName(path).c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

bool HostMakeTempFile(const std::string& pattern, HostTempFile* out) {
    const std::string system = HostSystemName(pattern);
    // mkostemp writes the chosen name over the X's, so it needs a writable, zero-terminated copy.
    std::vector<char> buf(system.begin(), system.end());
    buf.push_back(0);
    const int fd = ::mkostemp(buf.data(), O_CLOEXEC);
    if (fd < 0) return false;
    // The kernel drops this lock when the descriptor closes, even if the process is killed;
    // HostRemoveStaleTemps relies on that to recognise abandoned files.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::unlink(buf.data());
        ::close(fd);
        return false;
    }
    out->path = HostProgramName(buf.data());
    out->lockFd = fd;
    return true;
}

void HostReleaseTempFile(HostTempFile* temp) {
    if (temp->lockFd >= 0) ::close(temp->lockFd);
    // Marks the lock as released, so a second call does not close a number that is in use
    // elsewhere.
    temp->lockFd = -1;
}

// The prefix is a bare file name without a folder, as it is compared with directory entries.
void HostRemoveStaleTemps(const std::string& programFolder, const std::string& programPrefix) {
    const std::string folder = HostSystemName(programFolder);
    const std::string prefix = HostSystemName(programPrefix);
    // Closed also when a name cannot be stored (an allocation that throws).
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir) return;
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(dir.get())) {
        const std::string name = e->d_name;
        // The 6 matches the six characters mkostemp fills in, so longer or shorter names with the
        // same prefix are kept.
        if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0)
            names.push_back(name);
    }
    dir.reset();
    // Deleting starts only after the listing is complete, so the folder does not change while it
    // is read.
    for (const std::string& name : names) {
        const std::string path = (folder == "/" ? "" : folder) + "/" + name;
        // O_NOFOLLOW makes a symbolic link fail to open, and O_NONBLOCK keeps a FIFO from stalling
        // the cleanup.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        // Only our own regular files that no live save holds locked.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(path.c_str());
        ::close(fd);
    }
}

bool HostCopyPermissions(const std::string& like, const std::string& path) {
    struct stat st {};
    const mode_t mode =
        ::stat(HostSystemName(like).c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    // chmod sets the mode exactly, without the umask, and replaces the private mode mkostemp gave
    // the file.
    return ::chmod(HostSystemName(path).c_str(), mode) == 0;
}

// On false the target still has its old contents, since the rename is the last step that can fail.
bool HostCommitRename(const std::string& programFrom, const std::string& programTo, bool sync) {
    const std::string from = HostSystemName(programFrom), to = HostSystemName(programTo);
    if (sync) {
        const int fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        // The data must reach the disk before the rename; otherwise a power loss could leave the
        // target name on an incomplete file.
        const bool synced = ::fsync(fd) == 0;
        ::close(fd);
        if (!synced) return false;
    }
    if (::rename(from.c_str(), to.c_str()) != 0) return false;
    // The rename is done; a folder that cannot be flushed does not undo it.
    if (sync) (void)SyncFolder(FolderOf(to));
    return true;
}
