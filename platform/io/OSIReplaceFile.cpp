// The temporary file beside a target and its rename over the target.
#include "platform/io/OSIReplaceFile.h"

#include <algorithm>

#include "platform/host/kernel/HostFile.h"

namespace {
std::string gTestStreamPath;
bool gSync = true;
} // namespace

void OSIReplaceFile::SetTestStreamPath(const std::string& path) {
    gTestStreamPath = path;
    OSIFile::AllowDeviceForTesting(path);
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
    if (!gTestStreamPath.empty()) {
        target_ = target.PathStd();
        if (stream_.SetPath(gTestStreamPath)) return kOSIErrOpen;
        return stream_.Open(1);
    }
    // A link is followed: the file it names is replaced and the link stays a link.
    target_ = HostSaveTarget(target.PathStd());
    if (target_.empty() || target_.size() > size_t(OSIString::kMax)) return kOSIErrOpen;
    // A FIFO or a device is never replaced by a regular file.
    if (HostIsNonRegularNode(target_)) return kOSIErrNotAFile;
    const size_t slash = target_.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target_.substr(0, slash + 1);
    const std::string name = target_.substr(folder.size());
    std::string prefix = name + ".tmp-";
    if ((folder + prefix).size() + 6 > size_t(OSIString::kMax)) prefix = ".tmp-";
    if ((folder + prefix).size() + 6 > size_t(OSIString::kMax)) return kOSIErrOpen;
    // What saves of this file that were killed half-way left behind goes first.
    HostRemoveStaleTemps(folder.empty() ? "." : folder.substr(0, std::max<size_t>(slash, 1)),
                         prefix);
    HostTempFile temp;
    if (!HostMakeTempFile(folder + prefix + "XXXXXX", &temp)) return kOSIErrIO;
    temp_ = temp.path;
    lockFd_ = temp.lockFd;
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
    // What stands at the target now, not only what stood there when the save began.
    if (HostIsNonRegularNode(target_)) {
        Abandon();
        return kOSIErrNotAFile;
    }
    // The new file takes the old one's permissions (the temporary file is made private).
    if (!HostCopyPermissions(target_, temp_) || !HostCommitRename(temp_, target_, gSync)) {
        Abandon();
        return kOSIErrIO;
    }
    ownsTemp_ = false;
    temp_.clear();
    ReleaseLock();
    stream_.Reset();
    return kOSINoErr;
}

void OSIReplaceFile::Abandon() {
    if (stream_.IsOpen()) (void)stream_.Close(); // the temporary goes: nothing to keep
    if (ownsTemp_ && !temp_.empty()) (void)HostFileRemove(temp_);
    ownsTemp_ = false;
    temp_.clear();
    ReleaseLock();
    stream_.Reset();
}

void OSIReplaceFile::ReleaseLock() {
    HostTempFile temp{temp_, lockFd_};
    HostReleaseTempFile(&temp);
    lockFd_ = -1;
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
