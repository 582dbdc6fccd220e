// Writing a file that replaces another: the new content goes to a temporary file beside the
// target, renamed over the target only once everything is written, so a failed write never
// loses the old file and never leaves a partial one.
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
    // folder and opens Stream() on it for writing. 1 when the target has no path, 259 when the
    // temporary file cannot be made.
    [[nodiscard]] OSIErr Begin(const OSIFileSpec& target);
    OSIFile& Stream() { return stream_; }
    // Cuts the stream at its position, writes it out, and renames it over the target (keeping
    // the target's permissions). On any failure the temporary file is removed, the target is
    // untouched and the status (259 for a system failure) is returned.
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
    OSIFile stream_;
    std::string target_;
    std::string temp_;
    bool ownsTemp_ = false;
};
