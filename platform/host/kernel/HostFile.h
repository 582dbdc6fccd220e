// Files of the operating system as the platform's file stream and its replace-file use them:
// descriptors of regular files, positioned reads and writes, flushing to the disk, and the
// temporary file, link resolution and durable rename of a save. Paths, given and returned,
// are program text (HostFileNames.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

enum class HostFileStatus { kOk, kMissing, kNotRegular, kFailed };

// Opens a regular file without ever blocking (a FIFO or a device path is refused, not waited
// on); `write` opens it for reading and writing and creates it (0644) when missing. The size
// goes to *size. `allowDevice` lets a test open a device such as /dev/full.
HostFileStatus HostFileOpen(const std::string& path, bool write, int* fd, int64_t* size,
                            bool allowDevice = false);
// Opens an anonymous file held in memory for reading and writing; gone when closed.
bool HostFileOpenScratch(int* fd);
// Reads up to n bytes at `at`; fewer only at the end of the file. False on a system error.
bool HostFileRead(int fd, void* dst, size_t n, int64_t at, size_t* got);
// Writes all n bytes at `at`; false on any failure.
bool HostFileWrite(int fd, const void* src, size_t n, int64_t at);
bool HostFileTruncate(int fd, int64_t length);
bool HostFileSync(int fd);
bool HostFileClose(int fd);
// True for an existing regular file (links followed); never opens it.
bool HostIsRegularFile(const std::string& path);
// Creates an empty regular file when missing (never blocks); false when it cannot.
bool HostFileCreate(const std::string& path);
bool HostFileRemove(const std::string& path);

// The file a save of `path` replaces: symbolic links are followed to the file they name (which
// may not exist yet), so the link stays a link. Empty when the links loop or cannot be read.
std::string HostSaveTarget(const std::string& path);

// True when something other than a regular file (a FIFO, a device, a folder, a socket) stands
// at the path; the path itself is looked at, not what a link there names.
bool HostIsNonRegularNode(const std::string& path);

// A temporary file made from a pattern ending in "XXXXXX", created private and kept locked
// while its descriptor stays open, so a later save can tell it from one a killed save left.
struct HostTempFile {
    std::string path;
    int lockFd = -1;
};
bool HostMakeTempFile(const std::string& pattern, HostTempFile* out);
// Closes the lock descriptor (the file stays).
void HostReleaseTempFile(HostTempFile* temp);
// Removes the files "<prefix>" + six characters in `folder` that no live save holds: the
// temporaries that killed saves of the same target left behind.
void HostRemoveStaleTemps(const std::string& folder, const std::string& prefix);

// Gives `path` the permission bits of `like` (0644 when `like` does not exist).
bool HostCopyPermissions(const std::string& like, const std::string& path);
// Flushes the file to the disk, renames it over `to`, then flushes the folder so the rename
// itself survives a power loss. Without `sync` (benchmarks) only the rename is done.
bool HostCommitRename(const std::string& from, const std::string& to, bool sync);
