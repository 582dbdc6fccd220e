// The stored form of the preferences: big-endian records of tag, size and value, ending with
// `END `. Records may come in any order and repeat (the last wins); unknown tags are skipped by
// their size.
#include <cstring>

#include "app/desk/AppDeskWindow.h"
#include "app/prefs/Preferences.h"
#include "platform/draw/OSIContext.h"
#include "platform/events/OSIToolTip.h"
#include "platform/io/OSIReplaceFile.h"
#include "scene/document/Project.h"

namespace {
constexpr OSIType kEnd = "END "_4cc;
constexpr int32_t kPathSize = 256;
constexpr int32_t kColoursSize = 36;

// The 32-bit field a tag names, or null for the tags of another width and unknown tags.
void* IntegerField(Preferences& p, OSIType tag) {
    switch (tag) {
    case "ONST"_4cc:
        return &p.ONST;
    case "IWSP"_4cc:
        return &p.IWSP;
    case "NEWP"_4cc:
        return &p.NEWP;
    case "WALL"_4cc:
        return &p.WALL;
    case "GRAD"_4cc:
        return &p.GRAD;
    case "IDCM"_4cc:
        return &p.IDCM;
    case "IDCC"_4cc:
        return &p.IDCC;
    case "UOCW"_4cc:
        return &p.UOCW;
    case "BPRW"_4cc:
        return &p.BPRW;
    case "SNAP"_4cc:
        return &p.SNAP;
    case "WMEN"_4cc:
        return &p.WMEN;
    case "TTIP"_4cc:
        return &p.TTIP;
    case "EN3D"_4cc:
        return &p.EN3D;
    case "TIME"_4cc:
        return &p.TIME;
    case "TICS"_4cc:
        return &p.TICS;
    default:
        return nullptr;
    }
}

// The value's width for a known tag, -1 for an unknown one.
int32_t ValueSize(Preferences& p, OSIType tag) {
    if (tag == "COLS"_4cc) return kColoursSize;
    if (tag == "PROJ"_4cc) return kPathSize;
    if (tag == kEnd) return 0;
    return IntegerField(p, tag) ? 4 : -1;
}

// Reads one known record's value of the right size into the record.
OSIErr ReadValue(OSIFile& f, Preferences& p, OSIType tag) {
    if (tag == "COLS"_4cc) {
        float colours[9];
        if (OSIErr err = f.ReadLongs(colours, 9)) return err;
        std::memcpy(p.COLS, colours, sizeof colours);
        return kOSINoErr;
    }
    if (tag == "PROJ"_4cc) {
        OSIString path;
        if (OSIErr err = f.Read(path.Raw(), kPathSize)) return err;
        // A stored path that is too long to name a file leaves none.
        (void)p.PROJ.SetPath(path);
        return kOSINoErr;
    }
    int32_t value = 0;
    if (OSIErr err = f.ReadLong(&value)) return err;
    // A renderer this run cannot provide falls back to the software one.
    if (tag == "EN3D"_4cc && (value < 0 || value >= OSIContext::CountRenderers())) value = 0;
    std::memcpy(IntegerField(p, tag), &value, 4);
    return kOSINoErr;
}

OSIErr WriteRecord(OSIFile& f, OSIType tag, int32_t size, const void* data) {
    if (OSIErr err = f.WriteLong(int32_t(tag))) return err;
    if (OSIErr err = f.WriteLong(size)) return err;
    if (size == 0) return kOSINoErr;
    if (size == kPathSize) return f.Write(data, size);
    return f.WriteLongs(data, size / 4);
}

OSIErr WriteRecords(OSIFile& f, Preferences& p) {
    for (OSIType tag : {"ONST"_4cc, "IWSP"_4cc, "NEWP"_4cc})
        if (OSIErr err = WriteRecord(f, tag, 4, IntegerField(p, tag))) return err;
    if (gAppDesk) {
        p.WALL = gAppDesk->GetBackground();
        p.GRAD = gAppDesk->GetGradient();
    }
    for (OSIType tag : {"WALL"_4cc, "GRAD"_4cc})
        if (OSIErr err = WriteRecord(f, tag, 4, IntegerField(p, tag))) return err;
    if (OSIErr err = WriteRecord(f, "COLS"_4cc, kColoursSize, p.COLS)) return err;
    for (OSIType tag : {"IDCM"_4cc, "IDCC"_4cc, "UOCW"_4cc, "BPRW"_4cc, "SNAP"_4cc, "WMEN"_4cc})
        if (OSIErr err = WriteRecord(f, tag, 4, IntegerField(p, tag))) return err;
    const int32_t toolTips = OSIToolTipsEnabled();
    if (OSIErr err = WriteRecord(f, "TTIP"_4cc, 4, &toolTips)) return err;
    for (OSIType tag : {"EN3D"_4cc, "TIME"_4cc, "TICS"_4cc})
        if (OSIErr err = WriteRecord(f, tag, 4, IntegerField(p, tag))) return err;
    if (const Project* project = Project::Instance()) {
        // The counted string with nothing but zeros behind its characters.
        uint8_t path[kPathSize] = {};
        const OSIString& text = project->documentFile.GetPath();
        std::memcpy(path, text.Raw(), size_t(text.Length()) + 1);
        if (OSIErr err = WriteRecord(f, "PROJ"_4cc, kPathSize, path)) return err;
    }
    return WriteRecord(f, kEnd, 0, nullptr);
}

// The record walk of Load: the first failure is the one answered; the walk goes on past a
// record it can step over and stops at one it cannot.
OSIErr ReadRecords(OSIFile& f, Preferences& p) {
    OSIErr first = kOSINoErr;
    auto fail = [&first](OSIErr err) {
        if (first == kOSINoErr) first = err;
        return first;
    };
    for (;;) {
        OSIType tag = 0;
        int32_t size = 0;
        if (OSIErr err = f.ReadLong(&tag)) return fail(err);
        if (OSIErr err = f.ReadLong(&size)) return fail(err);
        if (size < 0) return fail(kOSIErrOpen);
        if (size > f.Length() - f.Position()) return fail(kOSIErrEOF);
        if (tag == kEnd) return first;
        const int32_t expected = ValueSize(p, tag);
        if (expected == size) {
            if (OSIErr err = ReadValue(f, p, tag)) return fail(err);
            continue;
        }
        // An unknown tag, or a known one whose size is not its value's: the field keeps what it
        // held and the record is stepped over.
        if (expected >= 0) fail(kOSIErrOpen);
        if (OSIErr err = f.Seek(1, size)) return fail(err);
    }
}
} // namespace

OSIErr Preferences::Load() {
    OSIFile f;
    OSIErr status = f.SetToResource(kResourceType, kResourceNumber);
    if (status == kOSINoErr) status = f.Open(0);
    if (status == kOSINoErr) status = ReadRecords(f, *this);
    Apply();
    if (f.IsOpen()) {
        const OSIErr closed = f.Close();
        if (status == kOSINoErr) status = closed;
    }
    return status;
}

OSIErr Preferences::Save() {
    OSIFileSpec target;
    if (OSIErr err = target.SetToUserResource(kResourceType, kResourceNumber)) return err;
    OSIReplaceFile file;
    if (OSIErr err = file.Begin(target)) return err;
    if (OSIErr err = WriteRecords(file.Stream(), *this)) {
        file.Abandon();
        return err;
    }
    return file.Commit();
}
