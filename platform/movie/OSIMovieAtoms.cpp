/*
 * Walks the nested atoms of a movie atom held in memory and turns the first usable video track
 * into flat per-frame lists. OSIParseMovieAtom tries the trak atoms in order through ReadTrack,
 * which takes the handler, time scale, description, durations and samples in turn and stops at the
 * first error. Spans only point into the caller's buffer, so it must stay in place during the
 * parse. A missing atom becomes an empty Span, which the readers turn into an error through Has or
 * Table.
 */
#include "platform/movie/OSIMovieAtoms.h"

#include <algorithm>

#include "platform/movie/OSIMovieSource.h"

namespace {

// Packs the letters in file order, so the result compares directly with Be32 of an atom's type
// field: Tag("trak") is 0x7472616B.
constexpr uint32_t Tag(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 |
           uint32_t(uint8_t(s[2])) << 8 | uint8_t(s[3]);
}

uint32_t Be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
uint16_t Be16(const uint8_t* p) {
    return uint16_t(p[0] << 8 | p[1]);
}
uint64_t Be64(const uint8_t* p) {
    return uint64_t(Be32(p)) << 32 | Be32(p + 4);
}

// A payload in the moov buffer.
struct Span {
    const uint8_t* data = nullptr;
    size_t size = 0;
    // Testing data as well makes a missing atom fail whatever n is.
    bool Has(size_t n) const { return data && size >= n; }
};

// The atom's payload is an offset, so base must be the buffer in which the atom was found.
Span Payload(const uint8_t* base, const OSIMovAtom& a) {
    return {base + a.payload, a.length};
}

// The first child of that type; empty when missing.
Span Child(Span parent, uint32_t type) {
    size_t at = 0;
    OSIMovAtom a;
    // An empty parent ends the loop at once, so nested Child calls need no check between them.
    while (OSINextMovAtom(parent.data, parent.size, at, &a))
        if (a.type == type) return Payload(parent.data, a);
    return {};
}

// A full atom's table: version and flags, a count, then count entries of `entry` bytes, all
// within the payload. False when the count claims more than the payload holds.
bool Table(Span s, size_t header, size_t entry, uint32_t* count) {
    // header is the number of bytes before the count. This test also keeps the subtraction below
    // from wrapping.
    if (!s.Has(header + 4)) return false;
    *count = Be32(s.data + header);
    // The product is taken in 64 bits: 0x20000000 entries of 8 bytes would come to 0 in 32 bits
    // and pass. With entry 0 any count passes, so such callers must bound it themselves.
    return uint64_t(*count) * entry <= s.size - header - 4;
}

struct SampleSizes {
    uint32_t uniform = 0;
    uint32_t count = 0;
    const uint8_t* table = nullptr;
    // i must be below count. The table is read only when uniform is 0, the one case in which
    // ReadTrack has checked its length.
    uint32_t At(uint32_t i) const { return uniform ? uniform : Be32(table + size_t(i) * 4); }
};

OSIErr ReadMediaHeader(Span mdhd, int32_t* timeScale) {
    if (!mdhd.Has(4)) return kOSIErrOpen;
    // Version 1 stores two 64-bit times before the scale, 4 + 8 + 8 = 20; otherwise they take 32
    // bits each, 4 + 4 + 4 = 12.
    const size_t at = mdhd.data[0] == 1 ? 20 : 12;
    if (!mdhd.Has(at + 4)) return kOSIErrOpen;
    const uint32_t scale = Be32(mdhd.data + at);
    // The upper bound keeps the cast to int32_t positive.
    if (scale == 0 || scale > uint32_t(INT32_MAX)) return kOSIErrOpen;
    *timeScale = int32_t(scale);
    return kOSINoErr;
}

OSIErr ReadDescription(Span stsd, int64_t maxPixels, OSIMovTrack* t) {
    uint32_t count = 0;
    // Descriptions vary in size, so entry 0 has Table check the count field alone; Has then makes
    // sure of the first entry, the only one read.
    if (!Table(stsd, 4, 0, &count) || count < 1 || !stsd.Has(8 + kOSIMovVideoEntrySize))
        return kOSIErrOpen;
    const uint8_t* e = stsd.data + 8;
    const uint32_t entrySize = Be32(e);
    if (entrySize < kOSIMovVideoEntrySize || entrySize > stsd.size - 8) return kOSIErrOpen;
    t->codec = Be32(e + kOSIMovEntryCodec);
    t->width = Be16(e + kOSIMovEntryWidth);
    t->height = Be16(e + kOSIMovEntryHeight);
    t->depth = Be16(e + kOSIMovEntryDepth);
    if (t->codec != Tag("jpeg") && t->codec != Tag("raw ")) return kOSIErrOpen;
    // A refused size with both sides at least 1 counts as too large, a zero side as damage.
    if (!OSIMovieSource::SizeAccepted(t->width, t->height, maxPixels))
        return t->width >= 1 && t->height >= 1 ? kOSIErrMemory : kOSIErrOpen;
    return kOSINoErr;
}

OSIErr ReadDurations(Span stts, uint32_t samples, std::vector<int64_t>* durations) {
    uint32_t runs = 0;
    if (!Table(stts, 4, 8, &runs)) return kOSIErrOpen;
    // Summed in 64 bits, since a 32-bit sum could wrap round to the expected number.
    uint64_t total = 0;
    for (uint32_t i = 0; i < runs; ++i)
        total += Be32(stts.data + 8 + size_t(i) * 8);
    if (total != samples) return kOSIErrOpen;
    // Must come before the reserve and the inserts, which grow with samples.
    if (samples > uint32_t(OSIMovieSource::kMaxFrames)) return kOSIErrMemory;
    durations->reserve(samples);
    // Expands the runs: (3, 100) then (1, 50) gives 100, 100, 100, 50.
    for (uint32_t i = 0; i < runs; ++i) {
        const uint8_t* r = stts.data + 8 + size_t(i) * 8;
        durations->insert(durations->end(), Be32(r), int64_t(Be32(r + 4)));
    }
    return kOSINoErr;
}

// Chunks to samples: each stsc run gives the samples per chunk from its first chunk on.
OSIErr ReadSamples(Span stsc, Span stco, bool wide, const SampleSizes& sizes, int64_t fileLength,
                   std::vector<OSIMovSample>* samples) {
    uint32_t runs = 0, chunks = 0;
    if (!Table(stsc, 4, 12, &runs) || runs == 0) return kOSIErrOpen;
    if (!Table(stco, 4, wide ? 8 : 4, &chunks)) return kOSIErrOpen;
    // ReadDurations has already held this count to kMaxFrames, which bounds the allocation.
    samples->reserve(sizes.count);
    uint32_t run = 0, s = 0;
    // Runs (first chunk 1, 3 per chunk) and (first chunk 3, 1 per chunk) with 7 samples put
    // samples 0 to 2 in chunk 1, 3 to 5 in chunk 2 and 6 in chunk 3. Chunks left over after the
    // last sample are ignored.
    for (uint32_t c = 1; c <= chunks && s < sizes.count; ++c) {
        // Chunk numbers only grow, so run moves forward and the table is walked once.
        while (run + 1 < runs && Be32(stsc.data + 8 + size_t(run + 1) * 12) <= c)
            ++run;
        const uint8_t* r = stsc.data + 8 + size_t(run) * 12;
        if (Be32(r) > c) return kOSIErrOpen; // the first run must start at chunk 1
        const uint32_t perChunk = Be32(r + 4);
        const uint8_t* o = stco.data + 8 + size_t(c - 1) * (wide ? 8 : 4);
        const uint64_t start = wide ? Be64(o) : Be32(o);
        // Compared unsigned before the cast, so a huge 64-bit offset cannot turn negative.
        if (start > uint64_t(fileLength)) return kOSIErrOpen;
        int64_t offset = int64_t(start);
        // k starts again with each chunk while s runs on through the track.
        for (uint32_t k = 0; k < perChunk && s < sizes.count; ++k, ++s) {
            const uint32_t size = sizes.At(s);
            // Comparing with the bytes left avoids an addition that could overflow, and keeps
            // offset within the file for the next sample.
            if (size > fileLength - offset) return kOSIErrOpen;
            samples->push_back({offset, size});
            offset += size;
        }
    }
    // Fails when the chunks run out before the samples do.
    return s == sizes.count ? kOSINoErr : kOSIErrOpen;
}

OSIErr ReadTrack(Span trak, int64_t fileLength, int64_t maxPixels, OSIMovTrack* t) {
    const Span mdia = Child(trak, Tag("mdia"));
    const Span hdlr = Child(mdia, Tag("hdlr"));
    // The handler type follows the version and flags and another 4-byte field. Checking it first
    // turns sound tracks away before their tables are looked at.
    if (!hdlr.Has(12) || Be32(hdlr.data + 8) != Tag("vide")) return kOSIErrOpen;
    if (OSIErr err = ReadMediaHeader(Child(mdia, Tag("mdhd")), &t->timeScale)) return err;
    const Span stbl = Child(Child(mdia, Tag("minf")), Tag("stbl"));
    if (OSIErr err = ReadDescription(Child(stbl, Tag("stsd")), maxPixels, t)) return err;

    const Span stsz = Child(stbl, Tag("stsz"));
    SampleSizes sizes;
    if (!stsz.Has(12)) return kOSIErrOpen;
    sizes.uniform = Be32(stsz.data + 4);
    uint32_t count = 0;
    // With a uniform size no table follows, hence entry size 0.
    if (!Table(stsz, 8, sizes.uniform ? 0 : 4, &count) || count == 0) return kOSIErrOpen;
    sizes.count = count;
    sizes.table = stsz.data + 12;

    // A uniform sample size leaves the count unbounded by its table: the time table, which
    // holds its runs in the file, must agree with it before anything is sized.
    if (OSIErr err = ReadDurations(Child(stbl, Tag("stts")), count, &t->durations)) return err;
    Span stco = Child(stbl, Tag("stco"));
    // The 64-bit co64 table is consulted only when stco is absent. With neither, stco stays empty
    // and ReadSamples fails.
    const bool wide = !stco.data;
    if (wide) stco = Child(stbl, Tag("co64"));
    return ReadSamples(Child(stbl, Tag("stsc")), stco, wide, sizes, fileLength, &t->samples);
}

} // namespace

bool OSINextMovAtom(const uint8_t* data, size_t size, size_t& at, OSIMovAtom* atom) {
    // at is compared with size first, so size - at cannot wrap.
    if (!data || at >= size || size - at < 8) {
        at = size;
        return false;
    }
    uint64_t length = Be32(data + at);
    size_t header = 8;
    // A 32-bit length of 1 means that the real one follows the type as 64 bits, making the header
    // 16 bytes.
    if (length == 1) {
        if (size - at < 16) {
            at = size;
            return false;
        }
        length = Be64(data + at + 8);
        header = 16;
    } else if (length == 0) {
        length = size - at; // to the end of the enclosing atom
    }
    // Lengths count the header, so a smaller one is damage. Refusing it also means that at moves
    // by at least 8 bytes on success, which ends the callers' loops.
    if (length < header || length > size - at) {
        at = size;
        return false;
    }
    atom->type = Be32(data + at + 4);
    atom->payload = at + header;
    atom->length = size_t(length) - header;
    at += size_t(length);
    return true;
}

OSIErr OSIParseMovieAtom(const uint8_t* moov, size_t size, int64_t fileLength, int64_t maxPixels,
                         OSIMovTrack* track) {
    // The first video track in a codec we play; others (sound, timecode) are passed over.
    OSIErr first = kOSIErrOpen;
    size_t at = 0;
    OSIMovAtom a;
    while (OSINextMovAtom(moov, size, at, &a)) {
        if (a.type != Tag("trak")) continue;
        // A fresh track for each attempt keeps values of a rejected one out of the result.
        OSIMovTrack t;
        const OSIErr err = ReadTrack(Payload(moov, a), fileLength, maxPixels, &t);
        if (!err) {
            *track = std::move(t);
            return kOSINoErr;
        }
        // A size-limit error outranks damage in the final answer, but a later track that parses
        // still wins.
        if (err == kOSIErrMemory) first = err;
    }
    return first;
}
