// The Project's movie output: frame size, rate, codec and quality of a movie render, and while a
// movie is being written its open output, an animated GIF through the GIF writer or a
// QuickTime movie of one video track through our own container writer. Also the codec list the
// render options show and the start-up check that stands where the movie library was loaded.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/image/OSIGifWriter.h"
#include "platform/io/OSIFile.h"
#include "platform/io/OSIReplaceFile.h"
#include "platform/types/OSIPoint.h"
#include "platform/types/OSITypes.h"

class OSIImage;
class OSIMovieWriter;
class OSIStringList;

// Codecs of the two animated-GIF outputs; any other codec is a QuickTime compressor type.
constexpr uint32_t kMovieCodecGif = "GIFf"_4cc;
constexpr uint32_t kMovieCodecGifTransparent = "GIFt"_4cc;
constexpr uint32_t kMovieCodecJpeg = "jpeg"_4cc;
constexpr uint32_t kMovieCodecRaw = "raw "_4cc;
// The time scale of every movie written: units per second.
constexpr int32_t kMovieTimeScale = 600;

class MovieExportSettings {
public:
    MovieExportSettings();
    // Closes the output file when it is open; an open movie is not completed.
    ~MovieExportSettings();
    MovieExportSettings(const MovieExportSettings&) = delete;
    MovieExportSettings& operator=(const MovieExportSettings&) = delete;

    // Frame rect (0, 0, width, height): the width is its right edge, the height its bottom.
    void SetFrameSize(int width, int height);
    void SetFrameRate(float rate);
    // codec = MovieCodecTypeFromIndex(position).
    void SetCodecByIndex(int position);
    // 0..5 give 0, 256, 512, 768, 1023, 1024; any other position 512.
    void SetQualityByIndex(int position);

    // Opens the output named by the file's path. While open: 0 and nothing changes. A GIF is
    // written with a frame delay of trunc(100 / rate) hundredths (1..100), a movie with samples
    // of trunc(600 / rate) units of 1/600 s (1..600). The file is written beside its target and
    // takes the target's place at End, so a failed Begin leaves no file and an older file of
    // that name stays until the new one is complete. 0; 1 for a frame size or codec the writers
    // cannot take or a failure inside the GIF writer; 257 without memory; 259 when the file
    // cannot be made; kOSIErrNotAFile when the target is no regular file.
    [[nodiscard]] OSIErr Begin(const OSIFileSpec& file);
    // Appends one frame: its (0, 0, width, height) pixels. Not open or a null frame: 0, nothing
    // written. A frame smaller than the frame size is refused (1). A failure leaves the output
    // open. Codec and frame size are those Begin opened the output with.
    [[nodiscard]] OSIErr AddFrame(OSIImage* frame);
    // Completes and closes the output. Not open: 0, nothing done. A failure is returned with
    // the output still open, unless the file can no longer be written: then it is dropped and
    // the record closed, ready for the next Begin.
    [[nodiscard]] OSIErr End();

    bool IsOpen() const { return open != 0; }
    int32_t FrameWidth() const { return frameRect.right; }
    int32_t FrameHeight() const { return frameRect.bottom; }

    // Frame delay of an animated GIF in hundredths of a second for that rate, 1..100.
    static int GifDelay(float rate);
    // Sample duration of a movie in units of 1/600 s for that rate, 1..600.
    static int32_t SampleDuration(float rate);

    uint8_t open = 0;
    OSIRect frameRect;
    float frameRate = 30.0f;
    uint32_t codec = kMovieCodecGif;
    int32_t quality = 512;

private:
    [[nodiscard]] OSIErr BeginGif();
    [[nodiscard]] OSIErr BeginMovie();
    void Close(); // drops the output and what it holds; closed

    OSIFileSpec outputFile_; // the path handed to Begin
    OSIReplaceFile output_;  // the file being written
    GIFWriter gif_;
    std::unique_ptr<OSIMovieWriter> movie_;
    std::vector<uint8_t> sample_; // one compressed frame, kept from frame to frame
    uint32_t openCodec_ = 0;
    int32_t openWidth_ = 0;
    int32_t openHeight_ = 0;
};

// "Animated GIF", "Animated GIF Transparent", then the name of every compressor in the
// compressor list; owned by the caller. Null without memory.
OSIStringList* BuildMovieCodecNameList();
// 0 GIFf, 1 GIFt; from 2 the compressor list's entry position - 2, limited to the list.
uint32_t MovieCodecTypeFromIndex(int position);
// The movie output needs no library loaded at run time: always 0.
[[nodiscard]] OSIErr CheckQuickTimeInstalled();
