// The temporary file beside a target and its rename over the target.
#include "platform/io/OSIReplaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {
std::string gTestStreamPath;
bool gSync = true;

// Makes the file from a mkstemp pattern; returns the path, empty on failure.
std::string MakeTemp(const std::string& pattern) {
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back(0);
    const int fd = ::mkstemp(buf.data());
    if (fd < 0) return {};
    ::close(fd);
    return std::string(buf.data());
}

bool SyncFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}
} // namespace

void OSIReplaceFile::SetTestStreamPath(const std::string& path) {
    gTestStreamPath = path;
}

void OSIReplaceFile::SetSyncForBenchmarks(bool on) {
    gSync = on;
}

OSIReplaceFile::~OSIReplaceFile() {
    Abandon();
}

OSIErr OSIReplaceFile::Begin(const OSIFileSpec& target) {
    Abandon();
    if (!target.IsValid()) return kOSIErrOpen;
    target_ = target.PathStd();
    if (!gTestStreamPath.empty()) {
        ownsTemp_ = false;
        if (stream_.SetPath(gTestStreamPath)) return kOSIErrOpen;
        return stream_.Open(1);
    }
    const size_t slash = target_.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target_.substr(0, slash + 1);
    std::string pattern = target_ + ".tmp-XXXXXX";
    if (pattern.size() > size_t(OSIString::kMax)) pattern = folder + ".tmp-XXXXXX";
    if (pattern.size() > size_t(OSIString::kMax)) return kOSIErrOpen;
    temp_ = MakeTemp(pattern);
    if (temp_.empty()) return kOSIErrIO;
    ownsTemp_ = true;
    OSIErr err = stream_.SetPath(temp_);
    if (!err) err = stream_.Open(1);
    if (err) Abandon();
    return err;
}

OSIErr OSIReplaceFile::Commit() {
    if (!stream_.IsOpen()) {
        Abandon();
        return kOSIErrOpen;
    }
    OSIErr err = stream_.Truncate();
    if (!err)
        err = stream_.Close();
    else if (stream_.IsOpen())
        (void)stream_.Close(); // the temporary is abandoned: the first failure is reported
    if (err || !ownsTemp_) {
        Abandon();
        return err ? err : kOSIErrIO;
    }
    // The new file takes the old one's permissions (mkstemp makes it private).
    struct stat st {};
    const mode_t mode = ::stat(target_.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    if (::chmod(temp_.c_str(), mode) != 0 || (gSync && !SyncFile(temp_)) ||
        ::rename(temp_.c_str(), target_.c_str()) != 0) {
        Abandon();
        return kOSIErrIO;
    }
    ownsTemp_ = false;
    temp_.clear();
    stream_.Reset();
    return kOSINoErr;
}

void OSIReplaceFile::Abandon() {
    if (stream_.IsOpen()) (void)stream_.Close(); // the temporary goes: nothing to keep
    if (ownsTemp_ && !temp_.empty()) ::unlink(temp_.c_str());
    ownsTemp_ = false;
    temp_.clear();
    stream_.Reset();
}

OSIErr OSIReplaceFile::Pause() {
    if (!stream_.IsOpen()) return kOSIErrOpen;
    OSIErr err = stream_.Truncate();
    if (stream_.IsOpen()) {
        const OSIErr closeErr = stream_.Close();
        if (!err) err = closeErr;
    }
    return err;
}

OSIErr OSIReplaceFile::Resume() {
    if (stream_.IsOpen()) return kOSINoErr;
    return stream_.Open(3); // the stream keeps its path while paused
}
