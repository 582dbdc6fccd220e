// The GIF writer: palette, error diffusion, the LZW coder (a 5003-slot hash table with double
// hashing, codes growing from 9 to 12 bits, a clear code when the table is full) and the
// blocks of the file.
#include "platform/image/OSIGifWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/io/OSIFile.h"
#include "platform/io/OSIReplaceFile.h"

namespace {

// A prime above the number of strings the table can hold (4096 - 258 = 3838), so a probe sequence
// reaches every slot and there is a free one to end it.
constexpr int kHashSize = 5003;
constexpr int kClearCode = 256;
constexpr int kEndCode = 257;
constexpr int kFirstFree = 258;
constexpr int kCodeLimit = 4096;
constexpr uint8_t kTransparentIndex = 255;

// Turns one frame's palette indices into GIF code data, appended to the caller's vector as blocks
// that each start with their length. The bit accumulator, code width and table carry over from
// code to code and are not reset after the end code, so each frame needs a coder of its own.
class LZWCoder {
public:
    explicit LZWCoder(std::vector<uint8_t>* out) : out_(out) { ClearTable(); }

    void Encode(const uint8_t* in, size_t count) {
        if (count == 0) return;
        int32_t prefix = in[0];
        Emit(kClearCode);
        for (size_t i = 1; i < count; ++i) {
            const int32_t c = in[i];
            // The prefix is a code below 4096, so it fills the low 12 bits and each pair of prefix
            // and next byte has its own key. The first slot is at most 4095, within the table,
            // because c << 4 is at most 4080 and the prefix also fits 12 bits.
            const int32_t key = (c << 12) + prefix;
            int slot = (c << 4) ^ prefix;
            if (keys_[slot] == key) {
                prefix = codes_[slot];
                continue;
            }
            bool found = false;
            if (keys_[slot] >= 0) {
                // Second hash: stepping back by kHashSize - slot moves forward by the first slot's
                // number, modulo the table size. A first slot of 3 probes 6, 9, 12 and so on; slot
                // 0 would never move, hence the step of 1.
                const int step = slot == 0 ? 1 : kHashSize - slot;
                for (;;) {
                    slot -= step;
                    if (slot < 0) slot += kHashSize;
                    if (keys_[slot] == key) {
                        prefix = codes_[slot];
                        found = true;
                        break;
                    }
                    if (keys_[slot] <= 0) break;
                }
            }
            if (found) continue;
            Emit(prefix);
            if (nextFree_ < kCodeLimit) {
                // Stored only after Emit(prefix), so the width check in Emit sees a new code one
                // emit late. That matches the decoder, which can complete an entry only once it
                // has the following code.
                codes_[slot] = uint16_t(nextFree_++);
                keys_[slot] = key;
            } else {
                ClearTable();
                nextFree_ = kFirstFree;
                // Set before the clear code is emitted: Emit writes that code at the old 12-bit
                // width and only then goes back to 9 bits.
                clearPending_ = true;
                Emit(kClearCode);
            }
            prefix = c;
        }
        Emit(prefix);
        Emit(kEndCode);
    }

private:
    void ClearTable() {
        for (int32_t& k : keys_)
            k = -1;
    }
    void Emit(int code) {
        // Codes are packed from the low bit up. At most 7 bits are left from the last call and a
        // code adds at most 12, so 19 bits fit easily; the mask drops anything above the bits
        // still waiting.
        accumulator_ &= (uint32_t(1) << bits_) - 1;
        accumulator_ |= uint32_t(code) << bits_;
        bits_ += width_;
        while (bits_ >= 8) {
            Put(uint8_t(accumulator_));
            accumulator_ >>= 8;
            bits_ -= 8;
        }
        // The width changes only after the current code is written. With code 511 assigned, the
        // next code still goes out in 9 bits and the ones after it in 10. At 12 bits the limit is
        // 4096, which nextFree_ never exceeds, so there is no 13-bit step.
        if (nextFree_ > largest_ || clearPending_) {
            if (clearPending_) {
                width_ = 9;
                largest_ = 511;
                clearPending_ = false;
            } else {
                ++width_;
                largest_ = width_ == 12 ? kCodeLimit : (1 << width_) - 1;
            }
        }
        if (code == kEndCode) {
            // The last partial byte goes out padded with zero bits, then the short block is
            // written.
            while (bits_ > 0) {
                Put(uint8_t(accumulator_));
                accumulator_ >>= 8;
                bits_ -= 8;
            }
            WriteBlock();
        }
    }
    void Put(uint8_t b) {
        block_[blockLength_++] = b;
        if (blockLength_ == 254) WriteBlock();
    }
    void WriteBlock() {
        if (blockLength_ == 0) return;
        out_->push_back(uint8_t(blockLength_));
        out_->insert(out_->end(), block_, block_ + blockLength_);
        blockLength_ = 0;
    }

    std::vector<uint8_t>* out_;
    int width_ = 9;
    int largest_ = 511;
    int nextFree_ = kFirstFree;
    bool clearPending_ = false;
    uint32_t accumulator_ = 0;
    int bits_ = 0;
    uint8_t block_[254];
    int blockLength_ = 0;
    int32_t keys_[kHashSize];
    uint16_t codes_[kHashSize] = {};
};

// Low byte first, as GIF wants: 320 becomes 0x40, 0x01.
void U16(std::vector<uint8_t>* out, int v) {
    out->push_back(uint8_t(v));
    out->push_back(uint8_t(v >> 8));
}

OSIErr Put(OSIFile& out, const std::vector<uint8_t>& bytes) {
    return out.Write(bytes.data(), int32_t(bytes.size())) ? kOSIErrOpen : kOSINoErr;
}

} // namespace

// Fills 6 x 7 x 6 = 252 colours, index r * 42 + g * 6 + b, the formula DitherFrame uses too. White
// (5, 6, 5) is 210 + 36 + 5 = 251; entries 252 to 255 stay black, which leaves 255 free for
// transparency.
void GIFWriter::BuildPalette(uint8_t rgb[768]) {
    std::memset(rgb, 0, 768);
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 7; ++g)
            for (int b = 0; b < 6; ++b) {
                uint8_t* e = rgb + 3 * (r * 42 + g * 6 + b);
                e[0] = uint8_t(51 * r);
                e[1] = uint8_t(255 * g / 6);
                e[2] = uint8_t(51 * b);
            }
}

// Floyd-Steinberg error diffusion on alpha, red, green and blue separately, in the order of the
// tables below. Alpha has just two levels, so soft edges turn into a pattern of opaque and
// transparent pixels. The frame needs at least one row, since row 0 is loaded before the loop.
void GIFWriter::DitherFrame(const OSIImage& frame, bool transparent, uint8_t* indices) {
    const int32_t width = frame.Width(), height = frame.Height();
    static constexpr float kStep[4] = {255.0f, 51.0f, 42.5f, 51.0f};
    static constexpr int kShift[4] = {24, 16, 8, 0};
    static constexpr int kMaxLevel[4] = {1, 5, 6, 5};
    // Current and next error rows of the four channels, as wide as the frame.
    std::vector<float> rows(size_t(width) * 8);
    float* current[4];
    float* next[4];
    for (int ch = 0; ch < 4; ++ch) {
        current[ch] = rows.data() + size_t(width) * size_t(ch);
        next[ch] = rows.data() + size_t(width) * size_t(4 + ch);
    }
    auto load = [&](int32_t y) {
        const uint32_t* p = frame.Row(y);
        for (int ch = 0; ch < 4; ++ch)
            for (int32_t x = 0; x < width; ++x)
                next[ch][x] = float((p[x] >> kShift[ch]) & 0xFF);
    };
    load(0);
    for (int32_t y = 0; y < height; ++y) {
        for (int ch = 0; ch < 4; ++ch)
            std::memcpy(current[ch], next[ch], size_t(width) * sizeof(float));
        // The row below must be loaded after its old contents, with the errors in them, moved to
        // current, and before this row adds new errors to it. On the last row nothing is loaded
        // and the errors sent down are not read.
        if (y + 1 < height) load(y + 1);
        uint8_t* out = indices + size_t(y) * size_t(width);
        for (int32_t x = 0; x < width; ++x) {
            int level[4];
            for (int ch = 0; ch < 4; ++ch) {
                const float s = kStep[ch];
                const float v = current[ch][x];
                // Rounds to the nearest level. A red of 130 truncates to 102; the rest, 28, is
                // over 25.5, so q becomes 153, level 3, and the error of -23 is spread over the
                // neighbours.
                float q = std::trunc(v / s) * s;
                if (v - q > s / 2.0f) q += s;
                const float e = v - q;
                next[ch][x] += e * 5.0f / 16.0f;
                if (x > 0) next[ch][x - 1] += e * 3.0f / 16.0f;
                if (x < width - 1) {
                    current[ch][x + 1] += e * 7.0f / 16.0f;
                    next[ch][x + 1] += e * 1.0f / 16.0f;
                }
                // Diffused errors keep q within the channel's range; the clamp only guards it.
                level[ch] = std::clamp(int(std::lround(q / s)), 0, kMaxLevel[ch]);
            }
            out[x] = transparent && level[0] == 0
                         ? kTransparentIndex
                         : uint8_t(level[1] * 42 + level[2] * 6 + level[3]);
        }
    }
}

// The coder's tables take about 30 KB, so it lives on the heap rather than the stack.
void GIFWriter::EncodeLZW(const uint8_t* indices, size_t count, std::vector<uint8_t>* out) {
    auto coder = std::make_unique<LZWCoder>(out);
    coder->Encode(indices, count);
}

// Must come before AddFrame: it sets the delay and transparency and sizes the index buffer, so
// later frames may have no more pixels than this image. A negative delay leaves out the looping
// block, as for a still picture.
OSIErr GIFWriter::Begin(OSIFile& out, const OSIImage& image, int delay, int transparent) {
    bufferPixels_ = size_t(image.Width()) * size_t(image.Height());
    buffer_.reset(new (std::nothrow) uint8_t[bufferPixels_]);
    if (!buffer_) {
        bufferPixels_ = 0;
        return kOSIErrOpen;
    }
    delay_ = delay;
    transparent_ = transparent;
    std::vector<uint8_t> head;
    const char* signature = transparent ? "GIF89a" : "GIF87a";
    head.insert(head.end(), signature, signature + 6);
    U16(&head, image.Width());
    U16(&head, image.Height());
    head.insert(head.end(), {0xE7, 0x00, 0x00});
    uint8_t palette[768];
    BuildPalette(palette);
    head.insert(head.end(), palette, palette + 768);
    if (delay >= 0) {
        head.insert(head.end(), {0x21, 0xFF, 0x0B});
        const char* app = "NETSCAPE2.0";
        head.insert(head.end(), app, app + 11);
        head.insert(head.end(), {0x03, 0x01, 0xFF, 0xFF, 0x00});
    }
    if (Put(out, head)) {
        buffer_.reset();
        return kOSIErrOpen;
    }
    return kOSINoErr;
}

OSIErr GIFWriter::AddFrame(OSIFile& out, const OSIImage& frame) {
    const size_t pixels = size_t(frame.Width()) * size_t(frame.Height());
    // Also refuses a frame after End or an earlier failure, since both release the buffer.
    if (!buffer_ || pixels > bufferPixels_) {
        buffer_.reset();
        return kOSIErrOpen;
    }
    // The transparent flag is set for every frame, which does no harm to opaque ones: DitherFrame
    // gives them no index above 251.
    std::vector<uint8_t> bytes = {0x21, 0xF9, 0x04, 0x09};
    U16(&bytes, delay_ < 0 ? 0 : delay_);
    bytes.insert(bytes.end(), {kTransparentIndex, 0x00, 0x2C, 0, 0, 0, 0});
    U16(&bytes, frame.Width());
    U16(&bytes, frame.Height());
    // The minimum code size of 8 bits has to agree with the coder's clear code 256 and first width
    // of 9.
    bytes.insert(bytes.end(), {0x00, 0x08});
    DitherFrame(frame, transparent_ != 0, buffer_.get());
    EncodeLZW(buffer_.get(), pixels, &bytes);
    // An empty block ends the frame's code data; the coder does not write it.
    bytes.push_back(0x00);
    if (Put(out, bytes)) {
        buffer_.reset();
        return kOSIErrOpen;
    }
    return kOSINoErr;
}

OSIErr GIFWriter::End(OSIFile& out) {
    buffer_.reset();
    bufferPixels_ = 0;
    const uint8_t trailer = 0x3B;
    return out.Write(&trailer, 1) ? kOSIErrOpen : kOSINoErr;
}

OSIErr WriteGIFImage(const OSIFileSpec& file, const OSIImage& image, int transparent) {
    OSIReplaceFile save;
    if (OSIErr err = save.Begin(file)) return err;
    GIFWriter gif;
    OSIErr err = gif.Begin(save.Stream(), image, -1, transparent);
    // Each step runs only if the ones before it succeeded, so Commit sees only a complete GIF.
    if (!err) err = gif.AddFrame(save.Stream(), image);
    if (!err) err = gif.End(save.Stream());
    if (!err) err = save.Commit();
    return err; // without a commit the temporary file goes and the old file stays
}
