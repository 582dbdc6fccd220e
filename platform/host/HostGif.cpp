// GIF decoding through giflib from memory: one record walk serves the scan of the whole file
// and the frame-by-frame decoding; the composition keeps the screen between frames.
#include "platform/host/HostGif.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {
constexpr int kExtGraphicsControl = 0xF9;
constexpr int kExtApplication = 0xFF;

// The rows of an interlaced frame in the order they are stored.
int InterlacedRow(int index, int height) {
    // Pass p holds the rows kStart[p], kStart[p] + kStep[p] and so on. With height 10 the passes
    // hold 2, 1, 2 and 5 rows; index 3 passes the first two (3 - 2 - 1 = 0) and is row 2, the
    // first of the third pass.
    static constexpr int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        const int rows =
            height > kStart[pass] ? (height - kStart[pass] + kStep[pass] - 1) / kStep[pass] : 0;
        if (index < rows) return kStart[pass] + index * kStep[pass];
        index -= rows;
    }
    // Reached when index is not below height, since the four passes together hold exactly height
    // rows.
    return -1;
}

// The part of a frame on the screen: [x0, x1) x [y0, y1), empty when x0 >= x1 or y0 >= y1.
struct Clip {
    int x0, y0, x1, y1;
    bool Empty() const { return x0 >= x1 || y0 >= y1; }
};
// Only the right and bottom edges need clipping: GIF stores left and top as unsigned values, so
// they are not negative. A frame wholly to the right gets x0 == x1 == width and is empty.
Clip OnScreen(const HostGifFrame& f, int width, int height) {
    return {std::min(f.left, width), std::min(f.top, height), std::min(f.left + f.width, width),
            std::min(f.top + f.height, height)};
}
} // namespace

// One pass over the file's records with giflib.
struct HostGif::Reader {
    enum class Step { kImage, kEnd, kError };

    // DGifOpen reads the header at once through Input, so bytes_ and at_ must be initialised
    // before it runs; that is why it stands in the body. gif stays null when the header is not a
    // GIF's, and callers test it before use. The vector is held by reference and must outlive the
    // reader.
    explicit Reader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {
        int error = 0;
        gif = DGifOpen(this, &Reader::Input, &error);
    }
    ~Reader() {
        int error = 0;
        if (gif) DGifCloseFile(gif, &error);
    }

    // Reads up to the next image descriptor (gif->Image), taking the graphic control block and
    // the repeat count on the way; the frame gets its place and control values.
    Step NextImage(HostGifFrame* frame, int* loops) {
        // Control values gather here until an image descriptor arrives, then go into that frame. A
        // fresh set for each call keeps one frame's delay or transparency from passing to the
        // next.
        HostGifFrame control;
        for (;;) {
            GifRecordType type;
            if (DGifGetRecordType(gif, &type) == GIF_ERROR) return Step::kError;
            if (type == TERMINATE_RECORD_TYPE) return Step::kEnd;
            if (type == EXTENSION_RECORD_TYPE) {
                if (!ReadExtension(&control, loops)) return Step::kError;
                continue;
            }
            if (type != IMAGE_DESC_RECORD_TYPE) return Step::kError;
            if (DGifGetImageDesc(gif) == GIF_ERROR) return Step::kError;
            const GifImageDesc& d = gif->Image;
            *frame = control;
            frame->left = d.Left;
            frame->top = d.Top;
            frame->width = d.Width;
            frame->height = d.Height;
            frame->interlaced = d.Interlace;
            return Step::kImage;
        }
    }

    // Passes over the current image's data without decoding it.
    bool SkipImage() {
        // The compressed data is a chain of blocks ended by a null block. Walking it to the end
        // leaves giflib at the next record, but it does not check the compressed codes, so damage
        // inside them first shows in DecodeInto.
        int codeSize = 0;
        GifByteType* block = nullptr;
        if (DGifGetCode(gif, &codeSize, &block) == GIF_ERROR) return false;
        while (block)
            if (DGifGetCodeNext(gif, &block) == GIF_ERROR) return false;
        return true;
    }

    GifFileType* gif = nullptr;

private:
    // At the end of the bytes this returns fewer than n, which giflib takes as a read error; a
    // truncated file thus ends in GIF_ERROR and not in a read past the vector.
    static int Input(GifFileType* g, GifByteType* buffer, int n) {
        auto* self = static_cast<Reader*>(g->UserData);
        const size_t left = self->bytes_.size() - self->at_;
        const size_t take = std::min(left, size_t(std::max(n, 0)));
        std::memcpy(buffer, self->bytes_.data() + self->at_, take);
        self->at_ += take;
        return int(take);
    }

    bool ReadExtension(HostGifFrame* control, int* loops) {
        int code = 0;
        GifByteType* ext = nullptr;
        if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) return false;
        // ext[0] is the block's length and its data starts at ext + 1. A control block of the
        // wrong length fails the conversion and leaves the defaults in place.
        if (ext && code == kExtGraphicsControl) {
            GraphicsControlBlock gcb;
            if (DGifExtensionToGCB(ext[0], ext + 1, &gcb) == GIF_OK) {
                control->delay = gcb.DelayTime;
                control->disposal =
                    gcb.DisposalMode >= 0 && gcb.DisposalMode <= 3 ? gcb.DisposalMode : 0;
                control->transparent = gcb.TransparentColor;
            }
        }
        // Worked out before the loop because ext moves on to the following blocks there, while the
        // application's name stands in the first one.
        const bool netscape = ext && code == kExtApplication && ext[0] == 11 &&
                              (std::memcmp(ext + 1, "NETSCAPE2.0", 11) == 0 ||
                               std::memcmp(ext + 1, "ANIMEXTS1.0", 11) == 0);
        bool first = true;
        while (ext) {
            // The repeat count is stored low byte first after a 1: the block 3, 1, 44, 1 gives 44
            // + 256 = 300. loops is null during decoding, as Scan has already taken the count.
            if (!first && netscape && loops && ext[0] >= 3 && ext[1] == 1)
                *loops = ext[2] | ext[3] << 8;
            first = false;
            if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) return false;
        }
        return true;
    }

    const std::vector<uint8_t>& bytes_;
    size_t at_ = 0;
};

// Defined here, where Reader is complete, because the unique_ptr member must be able to delete it.
HostGif::~HostGif() = default;

HostDecodeStatus HostGif::Open(const uint8_t* data, size_t size, int64_t maxPixels,
                               std::unique_ptr<HostGif>* out) {
    // *out stays null unless the scan succeeds, so a caller cannot get a half-scanned picture.
    out->reset();
    std::unique_ptr<HostGif> g(new (std::nothrow) HostGif);
    if (!g) return HostDecodeStatus::kRefused;
    try {
        g->bytes_.assign(data, data + size);
    } catch (const std::bad_alloc&) {
        return HostDecodeStatus::kRefused;
    }
    const HostDecodeStatus status = g->Scan(maxPixels);
    if (status == HostDecodeStatus::kOk) *out = std::move(g);
    return status;
}

HostDecodeStatus HostGif::Scan(int64_t maxPixels) {
    // A reader of its own for the scan: giflib goes forward only, so decoding needs a second one,
    // which Rewind makes.
    Reader scan(bytes_);
    if (!scan.gif) return HostDecodeStatus::kDamaged;
    width_ = scan.gif->SWidth;
    height_ = scan.gif->SHeight;
    if (width_ < 1 || height_ < 1) return HostDecodeStatus::kDamaged;
    // Checked before the screen is allocated, and in 64 bits so that the product cannot overflow
    // int.
    if (int64_t(width_) * height_ > maxPixels) return HostDecodeStatus::kRefused;
    for (;;) {
        HostGifFrame frame;
        const Reader::Step step = scan.NextImage(&frame, &loops_);
        if (step != Reader::Step::kImage) break; // the end, or a truncated tail
        // A frame may be larger than the screen, so its size is checked by itself.
        if (int64_t(frame.width) * frame.height > maxPixels) return HostDecodeStatus::kRefused;
        if (!scan.SkipImage()) break;
        try {
            frames_.push_back(frame);
        } catch (const std::bad_alloc&) {
            return HostDecodeStatus::kRefused;
        }
    }
    if (frames_.empty()) return HostDecodeStatus::kDamaged;
    try {
        screen_.resize(size_t(width_) * size_t(height_));
    } catch (const std::bad_alloc&) {
        return HostDecodeStatus::kRefused;
    }
    Rewind();
    return HostDecodeStatus::kOk;
}

void HostGif::Rewind() {
    std::fill(screen_.begin(), screen_.end(), 0u);
    current_ = -1;
    // Going back means opening the bytes anew. The pointer is null when memory runs out, which
    // NextFrame reports. With current_ at -1 no disposal is applied to the cleared screen.
    reader_.reset(new (std::nothrow) Reader(bytes_));
}

HostDecodeStatus HostGif::NextFrame() {
    if (!reader_ || !reader_->gif || current_ + 1 >= FrameCount())
        return HostDecodeStatus::kDamaged;
    // The disposal of the frame shown so far.
    if (current_ >= 0) {
        // Disposal waits until the next frame is asked for, so that Screen() keeps showing the
        // current one. saved_ is read in the row order in which DecodeInto filled it, over the
        // same clip.
        const HostGifFrame& shown = frames_[size_t(current_)];
        const Clip c = OnScreen(shown, width_, height_);
        if (!c.Empty() && (shown.disposal == 2 || shown.disposal == 3)) {
            size_t k = 0;
            for (int y = c.y0; y < c.y1; ++y)
                for (int x = c.x0; x < c.x1; ++x)
                    screen_[size_t(y) * size_t(width_) + size_t(x)] =
                        shown.disposal == 2 ? 0u : saved_[k++];
        }
    }
    HostGifFrame frame;
    // NextImage moves giflib to the descriptor of frame current_ + 1; the place and control values
    // used are those the scan stored for it. After a failure the reader is gone, so further calls
    // give kDamaged until Rewind.
    if (reader_->NextImage(&frame, nullptr) != Reader::Step::kImage ||
        DecodeInto(frames_[size_t(current_ + 1)]) != HostDecodeStatus::kOk) {
        reader_.reset();
        return HostDecodeStatus::kDamaged;
    }
    ++current_;
    return HostDecodeStatus::kOk;
}

HostDecodeStatus HostGif::DecodeInto(const HostGifFrame& frame) {
    GifFileType* gif = reader_->gif;
    // A frame's own colour map goes before the one shared by the file.
    const ColorMapObject* map = gif->Image.ColorMap ? gif->Image.ColorMap : gif->SColorMap;
    const Clip c = OnScreen(frame, width_, height_);
    std::vector<GifPixelType> line;
    try {
        line.resize(size_t(std::max(frame.width, 1)));
        // The rectangle must be saved before a pixel is drawn, and after NextFrame has undone the
        // previous frame. Clearing first drops what an earlier frame left there.
        saved_.clear();
        if (frame.disposal == 3 && !c.Empty())
            for (int y = c.y0; y < c.y1; ++y)
                saved_.insert(saved_.end(), &screen_[size_t(y) * size_t(width_) + size_t(c.x0)],
                              &screen_[size_t(y) * size_t(width_) + size_t(c.x1)]);
    } catch (const std::bad_alloc&) {
        return HostDecodeStatus::kRefused;
    }
    // Nothing to draw, but the data must still be passed over or the next record would be read
    // from the middle of it.
    if (frame.width < 1 || frame.height < 1)
        return reader_->SkipImage() ? HostDecodeStatus::kOk : HostDecodeStatus::kDamaged;
    if (!map) return HostDecodeStatus::kDamaged;
    // Rows off the screen are decoded too, since the compressed stream can only be read in order;
    // they are then dropped by the clip test.
    for (int i = 0; i < frame.height; ++i) {
        if (DGifGetLine(gif, line.data(), frame.width) == GIF_ERROR)
            return HostDecodeStatus::kDamaged;
        const int y = frame.top + (frame.interlaced ? InterlacedRow(i, frame.height) : i);
        if (y < c.y0 || y >= c.y1) continue;
        uint32_t* row = &screen_[size_t(y) * size_t(width_)];
        for (int x = c.x0; x < c.x1; ++x) {
            const int index = line[size_t(x - frame.left)];
            // The transparent index and indexes past the colour map leave the screen as it is.
            if (index == frame.transparent || index >= map->ColorCount) continue;
            // Red 0x12, green 0x34 and blue 0x56 make 0xFF123456; what a frame draws is fully
            // opaque.
            const GifColorType& k = map->Colors[index];
            row[x] = 0xFF000000u | uint32_t(k.Red) << 16 | uint32_t(k.Green) << 8 | k.Blue;
        }
    }
    return HostDecodeStatus::kOk;
}
