// GIF pictures through giflib: the logical screen and every frame composed onto it as a viewer
// shows it, frame by frame, with its delay and the previous frame's disposal applied
// (none and keep leave it, background clears its rectangle to transparent, previous restores
// what was under it). The still picture reader takes the first frame; the animated-GIF player
// steps through all of them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/host/HostImageDecode.h"

struct HostGifFrame {
    int left = 0, top = 0, width = 0, height = 0; // on the screen, not clipped
    int delay = 0;        // hundredths of a second, as stored (0 when the file gives none)
    int disposal = 0;     // 0 none, 1 keep, 2 background, 3 previous (others count as 0)
    int transparent = -1; // colour index drawn as transparent, or -1
    bool interlaced = false;
};

class HostGif {
public:
    // Scans the whole file (no pixel is decoded yet): the screen size and each frame's place,
    // delay and disposal. kDamaged when it is not a GIF, has no frame or a frame is damaged
    // before its end (frames after the last whole one of a truncated file are dropped);
    // kRefused when the screen or a frame has more than maxPixels pixels, or memory runs out.
    // The bytes are copied.
    static HostDecodeStatus Open(const uint8_t* data, size_t size, int64_t maxPixels,
                                 std::unique_ptr<HostGif>* out);
    ~HostGif();
    HostGif(const HostGif&) = delete;
    HostGif& operator=(const HostGif&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    int FrameCount() const { return int(frames_.size()); }
    const HostGifFrame& Frame(int index) const { return frames_[size_t(index)]; }
    // The NETSCAPE2.0 repeat count: 0 loops for ever; -1 when the file has none (play once).
    int LoopCount() const { return loops_; }

    // Composes the next frame (0 after Open or Rewind, which start from a transparent screen)
    // onto the screen; kDamaged when its pixel data is damaged, and after the last frame.
    HostDecodeStatus NextFrame();
    // The index of the frame the screen shows, -1 before the first.
    int Current() const { return current_; }
    void Rewind();
    // The composed screen, Width() x Height() pixels 0xAARRGGBB, stride Width().
    const uint32_t* Screen() const { return screen_.data(); }

private:
    HostGif() = default;
    struct Reader;
    HostDecodeStatus Scan(int64_t maxPixels);
    HostDecodeStatus DecodeInto(const HostGifFrame& frame);

    std::vector<uint8_t> bytes_;
    std::unique_ptr<Reader> reader_; // the decoding pass, positioned after the current frame
    std::vector<HostGifFrame> frames_;
    std::vector<uint32_t> screen_;
    std::vector<uint32_t> saved_; // under the current frame, for disposal 3
    int width_ = 0, height_ = 0;
    int loops_ = -1;
    int current_ = -1;
};
