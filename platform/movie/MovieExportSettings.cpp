/*
 * Turns rendered frames into one animated GIF or movie file, built in a temporary file that
 * replaces the target only when the output is completed. The settings are filled in first; Begin
 * then opens the output and fixes its codec and frame size, AddFrame encodes and appends pictures,
 * and End lets the writer finish before the file is committed. Rate and quality are not fixed in
 * the same way: a movie takes its sample duration from the current rate at each frame, while a GIF
 * gets its delay once, in Begin.
 */
#include "platform/movie/MovieExportSettings.h"

#include <cmath>
#include <iterator>
#include <memory>
#include <vector>

#include "platform/host/HostJpeg.h"
#include "platform/image/OSIImage.h"
#include "platform/movie/OSIMovieWriter.h"
#include "platform/types/OSICreate.h"
#include "platform/types/OSIStringList.h"
#include "plugins/sdk/PIJpegQuality.h"

namespace {

// The compressors our movie writer has, in list order.
struct Compressor {
    const char* name;
    uint32_t type;
    int16_t depth;
};
// The order is part of the interface: the name list and MovieCodecTypeFromIndex both count through
// this table, so entry 0 is list position 2.
constexpr Compressor kCompressors[] = {
    {"Photo - JPEG", kMovieCodecJpeg, 24},
    {"None", kMovieCodecRaw, 32},
};
constexpr int kCompressorCount = int(std::size(kCompressors));

// Null for the GIF codecs and for unknown types, which BeginMovie refuses.
const Compressor* FindCompressor(uint32_t type) {
    for (const Compressor& c : kCompressors)
        if (c.type == type) return &c;
    return nullptr;
}

bool IsGif(uint32_t codec) {
    return codec == kMovieCodecGif || codec == kMovieCodecGifTransparent;
}

// trunc(units / rate) limited to 1..most; a rate of 0 gives the most, one that is no number 1.
int32_t UnitsPerFrame(double units, float rate, int32_t most) {
    const double v = std::trunc(units / double(rate));
    // Written as a negation so that NaN, for which every comparison is false, ends here too.
    if (!(v >= 1.0)) return 1;
    // Limited before the conversion, since a rate of 0 gives infinity, which no int32_t can hold.
    return v > double(most) ? most : int32_t(v);
}

// Rows of big-endian pixels A, R, G, B: the image's words as they stand.
void PackRaw(const OSIImage& frame, int32_t width, int32_t height, std::vector<uint8_t>* out) {
    // Widened before multiplying so that the product is not formed in 32 bits. The resize may
    // throw, which AddFrame catches.
    out->resize(size_t(width) * size_t(height) * 4);
    uint8_t* d = out->data();
    for (int32_t y = 0; y < height; ++y) {
        // Fetched row by row because the frame may be wider than the output; only the first width
        // pixels are taken.
        const uint32_t* row = frame.Row(y);
        for (int32_t x = 0; x < width; ++x, d += 4) {
            const uint32_t p = row[x];
            // Shifts give the same byte order on any host: 0xFF102030 is stored as FF 10 20 30.
            d[0] = uint8_t(p >> 24);
            d[1] = uint8_t(p >> 16);
            d[2] = uint8_t(p >> 8);
            d[3] = uint8_t(p);
        }
    }
}

} // namespace

MovieExportSettings::MovieExportSettings() = default;
// Defined here because the header only declares OSIMovieWriter, and unique_ptr needs the complete
// type to delete it.
MovieExportSettings::~MovieExportSettings() = default;

void MovieExportSettings::SetFrameSize(int width, int height) {
    frameRect.left = 0;
    frameRect.top = 0;
    // The sides are kept in 16 bits, so neither may exceed 32767.
    frameRect.right = int16_t(width);
    frameRect.bottom = int16_t(height);
}

void MovieExportSettings::SetFrameRate(float rate) {
    frameRate = rate;
}

void MovieExportSettings::SetCodecByIndex(int position) {
    codec = MovieCodecTypeFromIndex(position);
}

void MovieExportSettings::SetQualityByIndex(int position) {
    static constexpr int32_t kQualities[] = {0, 256, 512, 768, 1023, 1024};
    quality = position >= 0 && position < 6 ? kQualities[position] : 512;
}

// Rate 30 gives 3 (100 / 30 = 3.33); rate 200 gives 0.5, raised to 1; rate 0.5 gives 200, cut to
// 100.
int MovieExportSettings::GifDelay(float rate) {
    return UnitsPerFrame(100.0, rate, 100);
}

// Rate 24 gives 25 units; rate 1000 gives 0.6, raised to 1.
int32_t MovieExportSettings::SampleDuration(float rate) {
    return UnitsPerFrame(kMovieTimeScale, rate, kMovieTimeScale);
}

OSIErr MovieExportSettings::Begin(const OSIFileSpec& file) {
    if (open) return kOSINoErr;
    if (OSIErr err = outputFile_.SetPath(file.GetPath())) return err;
    // The output keeps the codec and size it was opened with, whatever the setters do later.
    openCodec_ = codec;
    openWidth_ = FrameWidth();
    openHeight_ = FrameHeight();
    const OSIErr err = IsGif(codec) ? BeginGif() : BeginMovie();
    if (err) {
        // Whatever was made of the file goes: the target is as it was before.
        output_.Abandon();
        movie_.reset();
        return err;
    }
    // Set only after the writer has started, so AddFrame and End do nothing after a failed Begin.
    open = 1;
    return kOSINoErr;
}

OSIErr MovieExportSettings::BeginGif() {
    const int delay = GifDelay(frameRate);
    if (OSIErr err = output_.Begin(outputFile_)) return err;
    // The writer takes the frame size and row stride from an image.
    std::unique_ptr<OSIImage> scratch(OSIImage::Create(FrameWidth(), FrameHeight()));
    // The temporary file already exists here; Begin removes it on this error.
    if (!scratch) return kOSIErrMemory;
    return gif_.Begin(output_.Stream(), *scratch, delay, codec == kMovieCodecGifTransparent);
}

OSIErr MovieExportSettings::BeginMovie() {
    const Compressor* c = FindCompressor(codec);
    // Checked before output_.Begin, so unusable settings create no temporary file.
    if (!c || FrameWidth() < 1 || FrameHeight() < 1) return kOSIErrOpen;
    movie_.reset(OSICreate<OSIMovieWriter>());
    if (!movie_) return kOSIErrMemory;
    if (OSIErr err = output_.Begin(outputFile_)) return err;
    OSIMovieFormat format;
    format.width = FrameWidth();
    format.height = FrameHeight();
    format.codec = c->type;
    format.depth = c->depth;
    format.quality = quality;
    format.compressorName = c->name;
    format.timeScale = kMovieTimeScale;
    return movie_->Begin(output_.Stream(), format);
}

OSIErr MovieExportSettings::AddFrame(OSIImage* frame) {
    if (!open || !frame) return kOSINoErr;
    if (IsGif(openCodec_)) return gif_.AddFrame(output_.Stream(), *frame);
    const int32_t width = openWidth_, height = openHeight_;
    // A larger frame is accepted and its top left part written. GIF frames have gone to their
    // writer above without this test.
    if (frame->Width() < width || frame->Height() < height) return kOSIErrOpen;
    try {
        if (openCodec_ == kMovieCodecJpeg) {
            if (!HostJpegEncode(frame->GetPixels(), width, height, frame->Stride(),
                                PIJpegQualityFromCodecQuality(quality), &sample_))
                return kOSIErrOpen;
        } else {
            // Raw is the one other codec that BeginMovie lets through.
            PackRaw(*frame, width, height, &sample_);
        }
    } catch (const std::bad_alloc&) {
        return kOSIErrMemory;
    }
    // Changing frameRate between frames changes the length of later samples only: 20 units at 30
    // frames a second, 40 at 15.
    return movie_->AddSample(output_.Stream(), sample_.data(), sample_.size(),
                             SampleDuration(frameRate));
}

OSIErr MovieExportSettings::End() {
    if (!open) return kOSINoErr;
    OSIErr err = IsGif(openCodec_) ? gif_.End(output_.Stream()) : movie_->End(output_.Stream());
    // Commit cuts the file at the stream's position, so the writer has to finish first and leave
    // the position at the end of its data.
    if (!err) err = output_.Commit();
    if (err) {
        // Open for a later End to finish, unless nothing is left to finish: the stream failed
        // and closed, so the record would stay open for good and take no other movie.
        if (!output_.Stream().IsOpen()) Close();
        return err;
    }
    Close();
    return kOSINoErr;
}

void MovieExportSettings::Close() {
    // After a successful Commit the temporary is no longer owned, so this removes nothing;
    // otherwise it deletes the unfinished file.
    output_.Abandon();
    movie_.reset();
    sample_.clear();
    // Clearing alone would keep the memory of the largest frame.
    sample_.shrink_to_fit();
    open = 0;
}

OSIStringList* BuildMovieCodecNameList() {
    OSIStringList* list = OSIStringList::Create(0);
    if (!list) return nullptr;
    list->Append(OSIString("Animated GIF"));
    list->Append(OSIString("Animated GIF Transparent"));
    for (const Compressor& c : kCompressors)
        list->Append(OSIString(c.name));
    // The results of Append are not looked at, so the count shows whether an entry is missing; a
    // short list would put names and codec positions out of step.
    if (list->Count() != 2 + kCompressorCount) {
        delete list;
        return nullptr;
    }
    return list;
}

uint32_t MovieCodecTypeFromIndex(int position) {
    if (position == 0) return kMovieCodecGif;
    if (position == 1) return kMovieCodecGifTransparent;
    // Position 3 gives n = 1, the raw entry; 9 is limited to the last entry, and -1 gives the
    // first compressor, not a GIF.
    const int n = position - 2;
    return kCompressors[n < 0 ? 0 : n >= kCompressorCount ? kCompressorCount - 1 : n].type;
}

OSIErr CheckQuickTimeInstalled() {
    return kOSINoErr;
}
