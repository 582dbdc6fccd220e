/*
 * Writes a QuickTime movie with one video track in a single pass, apart from one size patched at
 * the end. Begin lays down the file type atom and the media data header, AddSample appends each
 * sample and records its size, offset and duration, and End patches the header and appends the
 * movie atom built from those lists. The calls must come in that order, on the same stream. Atoms
 * are composed in memory by a small big-endian buffer that fills in each size once the contents
 * are known.
 */
#include "platform/movie/OSIMovieWriter.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/io/OSIFile.h"
#include "platform/movie/OSIMovieAtoms.h"

namespace {

// Big-endian values and nested atoms in memory; each atom's size is set when it is closed.
class AtomBuffer {
public:
    explicit AtomBuffer(std::vector<uint8_t>* out) : out_(*out) {}
    void U8(uint8_t v) { out_.push_back(v); }
    void U16(uint16_t v) {
        U8(uint8_t(v >> 8));
        U8(uint8_t(v));
    }
    void U32(uint32_t v) {
        U16(uint16_t(v >> 16));
        U16(uint16_t(v));
    }
    void Zeros(size_t n) { out_.insert(out_.end(), n, 0); }
    // Returns where the atom starts; the zero is a placeholder until Close is given that position.
    // Positions, unlike pointers, stay good while the vector grows.
    size_t Open(uint32_t type) {
        const size_t at = out_.size();
        U32(0);
        U32(type);
        return at;
    }
    // Version 0 and no flags, or the flags given.
    size_t OpenFull(uint32_t type, uint32_t flags = 0) {
        const size_t at = Open(type);
        U32(flags);
        return at;
    }
    // Takes everything from `at` to the end as this atom, so close it after its children and
    // before any sibling. The size includes the 8-byte header.
    void Close(size_t at) {
        const uint32_t size = uint32_t(out_.size() - at);
        for (int i = 0; i < 4; ++i)
            out_[at + size_t(i)] = uint8_t(size >> (24 - 8 * i));
    }
    // The identity transform of movie and track headers: 16.16 fixed, w in 2.30.
    void Matrix() {
        for (uint32_t v : {0x10000u, 0u, 0u, 0u, 0x10000u, 0u, 0u, 0u, 0x40000000u})
            U32(v);
    }
    // A counted string in a field of `field` bytes (0 for just its length).
    void Counted(const char* text, size_t field) {
        // One byte of the field goes to the length, so a field of 32 holds 31 characters: a
        // 12-character name is written as 12, its text and 19 zeros. Longer text is cut.
        const size_t n = std::min(std::strlen(text), field ? field - 1 : size_t(255));
        U8(uint8_t(n));
        out_.insert(out_.end(), text, text + n);
        if (field) Zeros(field - 1 - n);
    }

private:
    std::vector<uint8_t>& out_;
};

constexpr uint32_t kTrackId = 1;
constexpr uint32_t kUnitRate = 0x10000; // 1.0 in 16.16

void MovieHeader(AtomBuffer& b, int32_t timeScale, uint32_t duration) {
    const size_t at = b.OpenFull("mvhd"_4cc);
    b.U32(0); // creation and modification times
    b.U32(0);
    b.U32(uint32_t(timeScale));
    b.U32(duration);
    b.U32(kUnitRate);
    b.U16(0x100); // full volume
    b.Zeros(10);
    b.Matrix();
    b.Zeros(6 * 4); // preview, poster, selection and current times
    b.U32(kTrackId + 1);
    b.Close(at);
}

void TrackHeader(AtomBuffer& b, const OSIMovieFormat& f, uint32_t duration) {
    const size_t at = b.OpenFull("tkhd"_4cc, 0xF); // enabled, in movie, preview and poster
    b.U32(0);
    b.U32(0);
    b.U32(kTrackId);
    b.U32(0);
    b.U32(duration);
    b.Zeros(8);
    b.U16(0); // layer
    b.U16(0); // alternate group
    b.U16(0); // volume: a video track has none
    b.U16(0);
    b.Matrix();
    // Pixels in 16.16; the limit of 65535 that Begin enforces keeps the shift within 32 bits.
    b.U32(uint32_t(f.width) << 16);
    b.U32(uint32_t(f.height) << 16);
    b.Close(at);
}

void Handler(AtomBuffer& b, uint32_t componentType, uint32_t subtype) {
    const size_t at = b.OpenFull("hdlr"_4cc);
    b.U32(componentType);
    b.U32(subtype);
    b.Zeros(12); // manufacturer, flags, flags mask
    b.Counted("", 0);
    b.Close(at);
}

void SampleDescription(AtomBuffer& b, const OSIMovieFormat& f) {
    const size_t at = b.OpenFull("stsd"_4cc);
    b.U32(1);
    // This size is written ahead of the entry instead of being patched, so the fields from here to
    // the colour table marker must add up to it; they take 86 bytes, this one included.
    b.U32(kOSIMovVideoEntrySize);
    b.U32(f.codec);
    b.Zeros(6);
    b.U16(1);       // data reference
    b.Zeros(4 + 4); // version, revision, vendor
    b.U32(0);       // temporal quality
    b.U32(uint32_t(std::clamp(f.quality, 0, 1024)));
    b.U16(uint16_t(f.width));
    b.U16(uint16_t(f.height));
    b.U32(72u << 16); // 72 dpi each way
    b.U32(72u << 16);
    b.U32(0); // data size
    b.U16(1); // frames per sample
    b.Counted(f.compressorName, 32);
    b.U16(uint16_t(f.depth));
    b.U16(0xFFFF); // no colour table
    b.Close(at);
}

void SampleTables(AtomBuffer& b, const OSIMovieFormat& f, const std::vector<uint32_t>& sizes,
                  const std::vector<uint32_t>& offsets, const std::vector<uint32_t>& durations) {
    const size_t stbl = b.Open("stbl"_4cc);
    SampleDescription(b, f);

    // Runs of equal durations.
    std::vector<std::pair<uint32_t, uint32_t>> runs;
    // Durations 20, 20, 30 become the runs (2, 20) and (1, 30).
    for (uint32_t d : durations) {
        if (!runs.empty() && runs.back().second == d)
            ++runs.back().first;
        else
            runs.push_back({1, d});
    }
    size_t at = b.OpenFull("stts"_4cc);
    b.U32(uint32_t(runs.size()));
    for (const auto& [count, duration] : runs) {
        b.U32(count);
        b.U32(duration);
    }
    b.Close(at);

    // Every sample is a chunk of its own.
    at = b.OpenFull("stsc"_4cc);
    b.U32(sizes.empty() ? 0 : 1);
    // One entry covers all chunks: from chunk 1 on, 1 sample each, described by entry 1. With no
    // samples the table is empty.
    if (!sizes.empty()) {
        b.U32(1);
        b.U32(1);
        b.U32(1);
    }
    b.Close(at);

    at = b.OpenFull("stsz"_4cc);
    b.U32(0); // sizes differ
    b.U32(uint32_t(sizes.size()));
    for (uint32_t s : sizes)
        b.U32(s);
    b.Close(at);

    at = b.OpenFull("stco"_4cc);
    b.U32(uint32_t(offsets.size()));
    for (uint32_t o : offsets)
        b.U32(o);
    b.Close(at);
    b.Close(stbl);
}

void MediaInformation(AtomBuffer& b, const OSIMovieFormat& f, const std::vector<uint32_t>& sizes,
                      const std::vector<uint32_t>& offsets,
                      const std::vector<uint32_t>& durations) {
    const size_t minf = b.Open("minf"_4cc);
    size_t at = b.OpenFull("vmhd"_4cc, 1);
    b.U16(0x40); // copy
    b.Zeros(6);
    b.Close(at);
    Handler(b, "dhlr"_4cc, "alis"_4cc);
    const size_t dinf = b.Open("dinf"_4cc);
    at = b.OpenFull("dref"_4cc);
    b.U32(1);
    b.Close(b.OpenFull("alis"_4cc, 1)); // the data is in this file
    b.Close(at);
    b.Close(dinf);
    SampleTables(b, f, sizes, offsets, durations);
    b.Close(minf);
}

// The bytes Begin writes for the file type atom: five 32-bit values. Adding a brand there means
// raising this too.
constexpr uint32_t kFileTypeSize = 20;

} // namespace

OSIErr OSIMovieWriter::Begin(OSIFile& out, const OSIMovieFormat& format) {
    if (format.width < 1 || format.width > 0xFFFF || format.height < 1 || format.height > 0xFFFF ||
        format.timeScale < 1)
        return kOSIErrOpen;
    // Copies the name pointer, not its text, so compressorName must stay valid until End. Clearing
    // the lists lets one writer be used again.
    format_ = format;
    sizes_.clear();
    offsets_.clear();
    durations_.clear();
    std::vector<uint8_t> head;
    AtomBuffer b(&head);
    const size_t ftyp = b.Open("ftyp"_4cc);
    b.U32("qt  "_4cc);
    b.U32(0x200);
    b.U32("qt  "_4cc);
    b.Close(ftyp);
    mediaStart_ = out.Position() + int32_t(kFileTypeSize);
    b.U32(8); // the media data's size, set at the end
    b.U32("mdat"_4cc);
    return out.Write(head.data(), int32_t(head.size()));
}

OSIErr OSIMovieWriter::AddSample(OSIFile& out, const uint8_t* data, size_t size, int32_t duration) {
    // The stream's positions are 32-bit: it refuses a file that would pass them (259).
    if (duration < 1 || size > size_t(INT32_MAX)) return kOSIErrOpen;
    // Taken before the write, which moves the position. The lists grow only after a successful
    // write, so a failed sample is never described.
    const uint32_t offset = uint32_t(out.Position());
    if (OSIErr err = out.Write(data, int32_t(size))) return err;
    sizes_.push_back(uint32_t(size));
    offsets_.push_back(offset);
    durations_.push_back(uint32_t(duration));
    return kOSINoErr;
}

OSIErr OSIMovieWriter::End(OSIFile& out) {
    // Must be read before seeking back, as it gives both the size and the way back. With Begin at
    // 0 and 100 bytes of samples, the atom starts at 20, the end is 128 and the size 108, header
    // included.
    const int32_t end = out.Position();
    if (OSIErr err = out.Seek(0, mediaStart_)) return err;
    if (OSIErr err = out.WriteLong(end - mediaStart_)) return err;
    if (OSIErr err = out.Seek(0, end)) return err;
    std::vector<uint8_t> moov;
    BuildMovieAtom(format_, sizes_, offsets_, durations_, &moov);
    return out.Write(moov.data(), int32_t(moov.size()));
}

void OSIMovieWriter::BuildMovieAtom(const OSIMovieFormat& f, const std::vector<uint32_t>& sizes,
                                    const std::vector<uint32_t>& offsets,
                                    const std::vector<uint32_t>& durations,
                                    std::vector<uint8_t>* out) {
    uint64_t total = 0;
    for (uint32_t d : durations)
        total += d;
    // Summed in 64 bits and capped, so a very long movie shows the largest duration rather than a
    // wrapped one.
    const uint32_t duration = uint32_t(std::min<uint64_t>(total, 0xFFFFFFFFu));

    AtomBuffer b(out);
    const size_t moov = b.Open("moov"_4cc);
    MovieHeader(b, f.timeScale, duration);
    const size_t trak = b.Open("trak"_4cc);
    TrackHeader(b, f, duration);
    const size_t mdia = b.Open("mdia"_4cc);
    const size_t mdhd = b.OpenFull("mdhd"_4cc);
    b.U32(0);
    b.U32(0);
    b.U32(uint32_t(f.timeScale));
    // The media and the movie share one time scale, so the same duration serves all three headers.
    b.U32(duration);
    b.U16(0); // language
    b.U16(0); // quality
    b.Close(mdhd);
    Handler(b, "mhlr"_4cc, "vide"_4cc);
    MediaInformation(b, f, sizes, offsets, durations);
    b.Close(mdia);
    b.Close(trak);
    b.Close(moov);
}
