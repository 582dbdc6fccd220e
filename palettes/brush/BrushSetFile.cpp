// The brush set file (PREF 129), a plain run of records: read into the brush list when the
// palette is made and written back when it goes. Records that give no brush (another tag or
// size, a brush record its brush refuses) and the records past the set's limit are kept as
// they stand and written back in their places. A file that does not read whole (damaged, or
// without a brush that reads) is named once on the message line and is written again only
// when the brushes have been changed: what the list does not show stays in the file.
#include <cstring>
#include <vector>

#include "app/desk/ErrorReport.h"
#include "palettes/brush/Brush.h"
#include "palettes/brush/BrushPalette.h"
#include "platform/io/OSIFile.h"
#include "platform/io/OSIReplaceFile.h"
#include "platform/windows/OSIFolders.h"

namespace {

// Records of the file that gave no brush: each run stands before brush `before` of the list.
struct KeptRun {
    int32_t before = 0;
    std::vector<uint8_t> bytes;
};
std::vector<KeptRun> gKept;
size_t gKeptBytes = 0;
// A hostile file costs no more memory than this; records past it are not kept.
constexpr size_t kMaxKept = 64u * 1024 * 1024;

// What a brush writes of itself, to tell whether the set was changed since it was read.
struct BrushValues {
    float points[Brush::kPoints][2];
    int32_t segments;
    float noise;
    explicit BrushValues(const Brush& b) : segments(b.segments), noise(b.noise) {
        std::memcpy(points, b.points, sizeof points);
    }
    bool operator==(const BrushValues& o) const {
        return std::memcmp(points, o.points, sizeof points) == 0 && segments == o.segments &&
               std::memcmp(&noise, &o.noise, sizeof noise) == 0;
    }
};

std::vector<BrushValues> ListValues() {
    std::vector<BrushValues> values;
    for (const Brush* b = Brush::FirstBrush(); b; b = b->next)
        values.emplace_back(*b);
    return values;
}

// Set while the file holds what the list and the kept records cannot give back: the list as
// it was read, which the file is rewritten only to replace.
bool gFileKept = false;
std::vector<BrushValues> gAsRead;

void ForgetSetFile() {
    gKept.clear();
    gKeptBytes = 0;
    gFileKept = false;
    gAsRead.clear();
}

// The `n` bytes of the file from `at` kept before brush `before`, the file then just past
// them: true; false when the bound leaves no room for them (they are passed over) or the
// read fails.
bool KeepBytes(OSIFile& f, int32_t at, int32_t n, int32_t before) {
    if (gKeptBytes + size_t(n) > kMaxKept) {
        (void)f.Seek(0, at + n);
        return false;
    }
    if (gKept.empty() || gKept.back().before != before) gKept.push_back({before, {}});
    std::vector<uint8_t>& run = gKept.back().bytes;
    const size_t old = run.size();
    run.resize(old + size_t(n));
    if (f.Seek(0, at) != kOSINoErr || f.Read(run.data() + old, n) != kOSINoErr) {
        run.resize(old);
        return false;
    }
    gKeptBytes += size_t(n);
    return true;
}

// Writes the runs kept before brush `index` and past it (all that remain when `last`).
OSIErr WriteKept(OSIFile& f, size_t* next, int32_t index, bool last) {
    for (; *next < gKept.size() && (last || gKept[*next].before <= index); ++*next) {
        const std::vector<uint8_t>& run = gKept[*next].bytes;
        if (OSIErr err = f.Write(run.data(), int32_t(run.size()))) return err;
    }
    return kOSINoErr;
}

} // namespace

void BrushPalette::LoadBrushes() {
    // Without its pools a thumbnail is drawn in red and reported; the set is still read.
    (void)Brush::InitPreviewPools();
    ForgetSetFile();
    OSIFile f;
    const bool named = f.SetToResource(kSetType, kSetNumber) == kOSINoErr;
    const bool present = named && OSIPathKind(f.PathStd()) != 0;
    int32_t length = 0;
    bool reading = named && f.Open(0) == kOSINoErr && f.GetLength(&length) == kOSINoErr;
    bool whole = reading;
    int32_t read = 0;
    while (reading) {
        int32_t position = 0;
        if (f.GetPosition(&position) != kOSINoErr) {
            whole = false;
            break;
        }
        if (position == length) break;
        if (read == Brush::kSetLimit) { // the records past the limit, kept as they stand
            whole = KeepBytes(f, position, length - position, read);
            break;
        }
        int32_t tag = 0, bodySize = 0;
        // The declared size must fit in what is left.
        if (f.ReadLong(&tag) || f.ReadLong(&bodySize) || bodySize < 0 ||
            bodySize > length - position - 8) {
            whole = false;
            break;
        }
        const int32_t recordEnd = position + 8 + bodySize;
        if (OSIType(tag) != Brush::kRecordTag || bodySize != Brush::kBodySize) {
            // Not a brush record: kept in its place.
            if (!KeepBytes(f, position, recordEnd - position, read)) whole = false;
            continue;
        }
        Brush* b = Brush::Create();
        const OSIErr err = b ? b->Read(&f, bodySize) : kOSIErrMemory;
        if (err == kOSIErrOpen) { // a damaged record, read whole: kept, the file damaged
            delete b;
            (void)KeepBytes(f, position, recordEnd - position, read);
            whole = false;
            continue;
        }
        if (err != kOSINoErr) {
            delete b;
            whole = false;
            break;
        }
        ++read;
    }
    if (f.IsOpen() && f.Close() != kOSINoErr) whole = false;
    if (!Brush::FirstBrush()) {
        Brush::DeleteAll();
        (void)Brush::InitPreviewPools();
        Brush::CreateStockBrushes();
        // An empty file holds nothing the stock brushes would replace.
        whole = whole && length == 0;
    }
    if (!present || whole) {
        ClearMessageLine();
        return;
    }
    gFileKept = true;
    gAsRead = ListValues();
    ReportDamagedFile(f, read > 0 ? DamagedFile::kBrushSetPartly : DamagedFile::kBrushSetNoBrushes);
}

void BrushPalette::DiscardBrushes() {
    Brush::DeleteAll();
    ForgetSetFile();
}

void BrushPalette::SaveBrushes() {
    if (gFileKept && ListValues() == gAsRead) return;
    OSIFileSpec target;
    if (target.SetToUserResource(kSetType, kSetNumber) != kOSINoErr) return;
    OSIReplaceFile file;
    if (file.Begin(target) != kOSINoErr) return;
    OSIFile& out = file.Stream();
    size_t next = 0;
    int32_t index = 0;
    for (Brush* b = Brush::FirstBrush(); b; b = b->next, ++index)
        if (WriteKept(out, &next, index, false) != kOSINoErr ||
            b->Write(&out, nullptr, 0xFFFFFFFFu) != kOSINoErr) {
            file.Abandon(); // the old set stays
            return;
        }
    if (WriteKept(out, &next, index, true) != kOSINoErr) {
        file.Abandon();
        return;
    }
    if (file.Commit() == kOSINoErr) ClearMessageLine();
}
