/*
 * Reads QuickTime movies from a file that stays open, one sample at a time. Load finds the movie
 * atom, lets OSIParseMovieAtom resolve it into offsets and sizes, sets the timing and checks the
 * first sample. DecodeFrame then fetches a frame's bytes through ReadSample and decodes them as
 * JPEG or raw rows, as the track's codec says. sample_ holds the bytes read last and sampleIndex_
 * tells whose they are, so the two must change together.
 */
#include "platform/movie/OSIMovieMov.h"

#include <algorithm>

#include "platform/host/HostJpeg.h"
#include "platform/image/OSIImage.h"

namespace {

constexpr uint32_t Tag(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 |
           uint32_t(uint8_t(s[2])) << 8 | uint8_t(s[3]);
}

uint32_t Be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The largest sample a frame within the limits can need: 32-bit raw rows with some padding.
constexpr int64_t kMaxSampleBytes = OSIMovieSource::kMaxPixels * 4 + (int64_t(1) << 20);

// Keeps a picture past the limits apart from a damaged one; other failures count as damage.
OSIErr FromJpeg(HostJpegStatus s) {
    switch (s) {
    case HostJpegStatus::kOk:
        return kOSINoErr;
    case HostJpegStatus::kTooLarge:
        return kOSIErrMemory;
    default:
        return kOSIErrOpen;
    }
}

} // namespace

// Bytes 4 to 7 hold the type of the first atom, so the file may open with any of these and have
// its moov further on.
bool OSIMovieMov::LooksLikeMov(const uint8_t* head, size_t size) {
    if (size < 8) return false;
    const uint32_t type = Be32(head + 4);
    for (const uint32_t known : {Tag("ftyp"), Tag("moov"), Tag("mdat"), Tag("wide"), Tag("free"),
                                 Tag("skip"), Tag("pnot")})
        if (type == known) return true;
    return false;
}

OSIErr OSIMovieMov::FindMovieAtom(std::vector<uint8_t>* moov) {
    const int64_t length = file_.Length();
    int64_t at = 0;
    // Visits the top-level atoms by their headers alone, so large media data is skipped without
    // being read.
    while (length - at >= 8) {
        uint8_t head[16];
        if (file_.Seek(0, int32_t(at)) || file_.Read(head, 8)) return kOSIErrIO;
        int64_t size = Be32(head);
        int64_t header = 8;
        if (size == 1) {
            // The first read left the file just behind the type, where the 64-bit size lies.
            if (length - at < 16 || file_.Read(head + 8, 8)) return kOSIErrOpen;
            const uint64_t wide = uint64_t(Be32(head + 8)) << 32 | Be32(head + 12);
            // Checked while unsigned, as a huge size would turn negative in the cast.
            if (wide > uint64_t(length)) return kOSIErrOpen;
            size = int64_t(wide);
            header = 16;
        } else if (size == 0) {
            size = length - at;
        }
        // A size below its header is damage, and a size of 0 here would keep the loop on one spot.
        if (size < header || size > length - at) return kOSIErrOpen;
        if (Be32(head + 4) == Tag("moov")) {
            const int64_t payload = size - header;
            if (payload > kMaxMovieAtom) return kOSIErrMemory;
            try {
                moov->resize(size_t(payload));
            } catch (...) {
                return kOSIErrMemory;
            }
            // No seek is needed: with either header length, the reads so far end where the payload
            // starts.
            return file_.Read(moov->data(), int32_t(payload)) ? kOSIErrIO : kOSINoErr;
        }
        at += size;
    }
    return kOSIErrOpen;
}

OSIErr OSIMovieMov::Load(const std::string& path, int64_t maxPixels) {
    if (file_.SetPath(path) || file_.Open(0)) return kOSIErrOpen;
    uint8_t head[8] = {};
    if (file_.Length() < 8 || file_.Read(head, 8) || !LooksLikeMov(head, 8)) return kOSIErrOpen;
    std::vector<uint8_t> moov;
    if (OSIErr err = FindMovieAtom(&moov)) return err;
    OSIMovTrack track;
    if (OSIErr err = OSIParseMovieAtom(moov.data(), moov.size(), file_.Length(), maxPixels, &track))
        return err;
    // Bounds what ReadSample will allocate later, before any sample is read.
    for (const OSIMovSample& s : track.samples)
        if (s.size > kMaxSampleBytes) return kOSIErrMemory;
    // DecodeRaw handles just these three depths.
    if (track.codec == Tag("raw ") && track.depth != 16 && track.depth != 24 && track.depth != 32)
        return kOSIErrOpen;
    if (!SetTiming(track.timeScale, track.durations)) return kOSIErrOpen;
    size_.Set(int16_t(track.width), int16_t(track.height));
    // The durations have served their purpose in SetTiming and are not kept with the track.
    track.durations.clear();
    track_ = std::move(track);
    // Must follow the move, since the check works on track_ and, for JPEG, reads through
    // ReadSample.
    return CheckFirstSample();
}

// DecodeRaw checks the row length before it writes a pixel, whereas the JPEG decoder writes
// straight into the image and may fail partway.
bool OSIMovieMov::KeepsImageOnFailure() const {
    return track_.codec == Tag("raw ");
}

OSIErr OSIMovieMov::ReadSample(int32_t index) {
    if (index == sampleIndex_) return kOSINoErr;
    // Cleared before sample_ changes, so after a failed read the buffer is not taken for the old
    // frame.
    sampleIndex_ = -1;
    const OSIMovSample& s = track_.samples[size_t(index)];
    try {
        sample_.resize(s.size);
    } catch (...) {
        return kOSIErrMemory;
    }
    if (file_.Seek(0, int32_t(s.offset)) || file_.Read(sample_.data(), int32_t(s.size)))
        return kOSIErrIO;
    sampleIndex_ = index;
    return kOSINoErr;
}

// A description may claim any frame size within the limits over samples of another: the first
// sample must hold a picture of that size (a raw sample its rows, a JPEG stream a header of that
// size) before the player makes a frame of it.
OSIErr OSIMovieMov::CheckFirstSample() {
    // A raw sample is judged by its size alone, without reading it.
    if (track_.codec == Tag("raw "))
        return RawRowBytes(track_.samples[0].size) ? kOSINoErr : kOSIErrOpen;
    if (OSIErr err = ReadSample(0)) return err;
    HostJpegInfo info;
    if (HostJpegReadInfo(sample_.data(), sample_.size(), kMaxPixels, kMaxSide, &info) !=
            HostJpegStatus::kOk ||
        info.width != track_.width || info.height != track_.height)
        return kOSIErrOpen;
    return kOSINoErr;
}

OSIErr OSIMovieMov::DecodeFrame(int32_t index, OSIImage& into) {
    if (!FrameFits(index, into)) return kOSIErrOpen;
    if (OSIErr err = ReadSample(index)) return err;
    if (track_.codec == Tag("raw ")) return DecodeRaw(into);
    // Load looked at the first sample only, so the header of each JPEG frame is checked again
    // before decoding.
    HostJpegInfo info;
    if (OSIErr err =
            FromJpeg(HostJpegReadInfo(sample_.data(), sample_.size(), kMaxPixels, kMaxSide, &info)))
        return err;
    return FromJpeg(HostJpegDecode(sample_.data(), sample_.size(), into.GetPixels(), into.Width(),
                                   into.Height(), into.Stride()));
}

// Rows may be padded: the row length is what the sample holds per row, at least the pixels'
// bytes.
int64_t OSIMovieMov::RawRowBytes(int64_t sampleBytes) const {
    // Ten pixels of 24 bits need 30 bytes. With 4 rows, a sample of 128 bytes gives rows of 32,
    // two of them padding; 126 does not divide evenly and 100 gives only 25, so both return 0,
    // meaning unusable.
    const int64_t w = track_.width, h = track_.height, bytes = track_.depth / 8;
    const int64_t row = sampleBytes / h;
    return row < w * bytes || sampleBytes % h != 0 ? 0 : row;
}

// Rows of big-endian pixels: 16 bits x1555, 24 bits RGB, 32 bits ARGB (alpha dropped).
OSIErr OSIMovieMov::DecodeRaw(OSIImage& into) const {
    const int64_t w = track_.width, h = track_.height, bytes = track_.depth / 8;
    const int64_t row = RawRowBytes(int64_t(sample_.size()));
    if (!row) return kOSIErrOpen;
    for (int64_t y = 0; y < h; ++y) {
        // Starting from y * row steps over any padding, while src itself moves by whole pixels.
        const uint8_t* src = sample_.data() + y * row;
        uint32_t* dst = into.Row(int32_t(y));
        for (int64_t x = 0; x < w; ++x, src += bytes) {
            if (bytes == 2) {
                const uint32_t v = uint32_t(src[0]) << 8 | src[1];
                const uint32_t r = v >> 10 & 31, g = v >> 5 & 31, b = v & 31;
                // Repeating the top 3 bits below widens 5 bits to 8 over the full range: 31
                // becomes 255 and 16 becomes 132.
                dst[x] = (r << 3 | r >> 2) << 16 | (g << 3 | g >> 2) << 8 | (b << 3 | b >> 2);
            } else {
                // With 32 bits the first byte is alpha, so the colour starts one byte on.
                const uint8_t* p = bytes == 4 ? src + 1 : src;
                dst[x] = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
            }
        }
    }
    return kOSINoErr;
}
