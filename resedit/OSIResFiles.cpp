/*
 * Lets the body fill a replacement stream, then commits it, or abandons it on an error.
 */
#include "resedit/OSIResFiles.h"

#include "platform/io/OSIReplaceFile.h"

namespace {
int gFailCountdown = 0;
}

void OSIResFailWriteForTesting(int n) {
    gFailCountdown = n;
}

OSIErr OSIResWriteFile(const std::string& path, const std::function<OSIErr(OSIFile&)>& body) {
    OSIFileSpec spec;
    if (OSIErr err = spec.SetPath(path)) return err;
    OSIReplaceFile out;
    if (OSIErr err = out.Begin(spec)) return err;
    OSIErr err = body(out.Stream());
    // Only bodies that succeeded count down: with 2 set, the second such write fails just before
    // its commit.
    if (err == kOSINoErr && gFailCountdown > 0 && --gFailCountdown == 0) err = kOSIErrIO;
    if (err != kOSINoErr) {
        out.Abandon();
        return err;
    }
    return out.Commit();
}
