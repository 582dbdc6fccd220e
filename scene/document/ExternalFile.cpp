// Bare names of the files that travel with a document, free names beside a destination, and
// the copies made there.
#include "scene/document/ExternalFile.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/io/OSIReplaceFile.h"
#include "platform/io/PlugInRecord.h"
#include "platform/windows/OSIFileDialog.h"
#include "scene/document/Project.h"

namespace {
// Highest numeric suffix tried. With the plain name first, up to 1000 candidates are probed before
// the search gives up.
constexpr int kMaxVariants = 999;

// True when both files can be read and hold the same bytes; compared in blocks.
bool SameContent(const OSIFileSpec& a, const OSIFileSpec& b) {
    OSIFile fa, fb;
    // A file that cannot be opened counts as different, so the name search moves on instead of
    // reusing it.
    if (fa.SetPath(a.GetPath()) || fa.Open(0) || fb.SetPath(b.GetPath()) || fb.Open(0))
        return false;
    // Equal lengths let one bound and one block size serve both files below; two empty files skip
    // the loop and match.
    if (fa.Length() != fb.Length()) return false;
    constexpr int32_t kBlock = 65536;
    std::vector<uint8_t> ba(static_cast<size_t>(kBlock)), bb(static_cast<size_t>(kBlock));
    for (int32_t at = 0; at < fa.Length(); at += kBlock) {
        // The last block may be short: 70000 bytes are read as 65536 and then 4464. Only the first
        // n bytes are compared, because the buffers still hold the previous block after them.
        const int32_t n = std::min(kBlock, fa.Length() - at);
        if (fa.Read(ba.data(), n) || fb.Read(bb.data(), n)) return false;
        if (!std::equal(ba.begin(), ba.begin() + n, bb.begin())) return false;
    }
    return true;
}

// A name is bare when reducing it changes nothing: "sky.png" passes, while "maps/sky.png" reduces
// to "sky.png" and fails.
bool IsBare(const OSIString& name) {
    OSIString base;
    return ExternalBaseName(name, &base) && base == name;
}
} // namespace

// The output is cleared before the stored name is read, so the two arguments must be different
// strings.
bool ExternalBaseName(const OSIString& stored, OSIString* base) {
    base->Clear();
    const std::string s = stored.Std();
    const bool absolute =
        !s.empty() && (s[0] == '/' || s[0] == '\\' || (s.size() > 1 && s[1] == ':'));
    // Both separators count on every platform, so "maps\sky.png" gives "sky.png"; a trailing
    // separator leaves an empty last element, which is refused.
    const size_t cut = s.find_last_of("/\\");
    const std::string last = cut == std::string::npos ? s : s.substr(cut + 1);
    if (absolute || last.empty() || last == "." || last == "..") return false;
    *base = OSIString(last.c_str());
    return true;
}

OSIErr ExternalFileInDocument(const OSIString& name, OSIFileSpec* file) {
    const Project* project = Project::Instance();
    if (!project || !IsBare(name)) return kOSIErrOpen;
    return file->SetInSameFolder(project->documentFile, name);
}

bool ReplaceExtensionForExporter(OSIString* name, PlugInRecord* exporter) {
    OSIString extension;
    exporter->GetDefaultExtension(&extension);
    std::string named;
    if (!OSIReplaceExtension(name->Std(), extension.Std(), &named)) return false;
    name->SetBytes(named.data(), int(named.size()));
    return true;
}

OSIErr FreeFileInFolder(const OSIFileSpec& beside, const OSIString& name, const OSIFileSpec* source,
                        OSIFileSpec* chosen, bool* same) {
    *same = false;
    const std::string n = name.Std();
    // Only the last dot splits the name: "sky.old.png" becomes "sky.old-1.png". Without a dot the
    // suffix goes at the end.
    const size_t dot = n.rfind('.');
    const std::string stem = dot == std::string::npos ? n : n.substr(0, dot);
    const std::string ext = dot == std::string::npos ? "" : n.substr(dot);
    for (int k = 0; k <= kMaxVariants; ++k) {
        const std::string candidate = k ? stem + "-" + std::to_string(k) + ext : n;
        // Later candidates are never shorter, so the first one that is too long ends the search.
        if (candidate.size() > size_t(OSIString::kMax)) return kOSIErrOpen;
        OSIFile probe;
        if (probe.SetInSameFolder(beside, OSIString(candidate.c_str()))) return kOSIErrOpen;
        if (!probe.Exists()) {
            return chosen->SetPath(probe.GetPath());
        }
        // Names are tried in order and the first free one wins, so an identical copy under "-2" is
        // not found while "-1" is free.
        if (source && SameContent(*source, probe)) {
            *same = true;
            return chosen->SetPath(probe.GetPath());
        }
    }
    return kOSIErrOpen;
}

OSIErr CopyWholeFile(const OSIFileSpec& source, const OSIFileSpec& target) {
    OSIFile in;
    if (OSIErr err = in.SetPath(source.GetPath())) return err;
    if (OSIErr err = in.Open(0)) return err;
    OSIReplaceFile out;
    OSIErr err = out.Begin(target);
    if (!err) err = out.Stream().CopyRestFrom(in);
    if (!err) err = out.Commit();
    (void)in.Close();
    return err;
}

OSIErr SaveExternalFile(const OSIString& name, const OSIFileSpec& destination,
                        PlugInRecord* exporter, ExternalConverter* converter,
                        OSIString* exportName) {
    exportName->Clear();
    OSIFileSpec source;
    if (OSIErr err = ExternalFileInDocument(name, &source)) return err;
    OSIString targetName = name;
    if (exporter && !ReplaceExtensionForExporter(&targetName, exporter)) return kOSIErrOpen;
    OSIFileSpec target;
    if (OSIErr err = target.SetInSameFolder(destination, targetName)) return err;
    // This returns before the source is opened, so a missing file does not fail a save into its
    // own folder.
    if (!exporter && source.GetPath() == target.GetPath()) {
        *exportName = name; // saved into its own folder: the file is already there
        return kOSINoErr;
    }
    if (!exporter) {
        // The source must be readable before any name beside the destination is taken.
        OSIFile in;
        if (OSIErr err = in.SetPath(source.GetPath())) return err;
        if (OSIErr err = in.Open(0)) return err;
        (void)in.Close();
    }
    OSIFileSpec chosen;
    bool same = false;
    // An exporter passes no source, since converted bytes are not comparable with it. Exporting
    // again beside an earlier "sky.png" therefore takes "sky-1.png".
    if (OSIErr err =
            FreeFileInFolder(destination, targetName, exporter ? nullptr : &source, &chosen, &same))
        return err;
    OSIErr err = kOSINoErr;
    if (!same) {
        if (exporter)
            err = converter ? converter->ConvertTo(chosen, exporter) : kOSIErrOpen;
        else
            err = CopyWholeFile(source, chosen);
    }
    // The name comes from the chosen path, which may carry a suffix or a new extension.
    if (!err) chosen.GetName(exportName);
    return err;
}
