// Writing a file that replaces another: the new content goes to a temporary file beside the
// target, renamed over the target only once everything is written and flushed, so a failed
// write never loses the old file and never leaves a partial one. A target that is a symbolic
// link is followed: the file it names is replaced and the link stays. A target that exists and
// is not a regular file (a FIFO, a device, a folder) is never replaced: the save is refused.
#pragma once
#include <string>

#include "platform/io/OSIFile.h"

class OSIReplaceFile {
public:
    OSIReplaceFile() = default;
    ~OSIReplaceFile(); // an uncommitted temporary file is removed
    OSIReplaceFile(const OSIReplaceFile&) = delete;
    OSIReplaceFile& operator=(const OSIReplaceFile&) = delete;

    // Makes "<name>.tmp-XXXXXX" (or ".tmp-XXXXXX" when that name would not fit) in the target's
    // folder and opens Stream() on it for writing; temporaries of the same name that killed
    // saves left there are removed first. 1 when the target has no path or its link cannot be
    // followed, kOSIErrNotAFile when it (or the file its link names) exists and is not a
    // regular file, 259 when the temporary file cannot be made.
    [[nodiscard]] OSIErr Begin(const OSIFileSpec& target);
    OSIFile& Stream() { return stream_; }
    // Cuts the stream at its position, flushes it to the disk, and renames it over the target
    // (keeping the target's permissions), then flushes the folder. On any failure the temporary
    // file is removed, the target is untouched and the status (259 for a system failure,
    // kOSIErrNotAFile when something other than a regular file took the target's place) is
    // returned.
    [[nodiscard]] OSIErr Commit();
    // Closes and removes the temporary file; the target is untouched.
    void Abandon();
    // Cuts the stream at its position and closes it, keeping the temporary file for Resume.
    [[nodiscard]] OSIErr Pause();
    // Reopens the kept temporary file with the position at its end.
    [[nodiscard]] OSIErr Resume();
    bool IsActive() const { return ownsTemp_ || stream_.IsOpen(); }

    // Tests: open the stream on this path instead of a new file (e.g. "/dev/full" to see a full
    // disk); such a stream is never renamed or removed. Empty turns it off.
    static void SetTestStreamPath(const std::string& path);
    // Benchmarks: commit without flushing the temporary file to the disk first (on by default).
    static void SetSyncForBenchmarks(bool on);

private:
    void ReleaseLock();

    OSIFile stream_;
    std::string target_;
    std::string temp_;
    int lockFd_ = -1; // holds the temporary file locked while this save lives
    bool ownsTemp_ = false;
};
