// TGA pictures: colour-mapped, true-colour and grey images, plain or run-length coded, of 8, 15,
// 16, 24 and 32 bits, in any of the four row and column orders. The format has no signature:
// a header whose fields all hold values the format allows is taken for one.
#include <algorithm>
#include <vector>

#include "platform/image/OSIPictureDecoders.h"

namespace {

// Recognises TGA data by its header and decodes it into a new image of 0xAARRGGBB pixels.
// OSIDecodeTga repeats the test of OSILooksLikeTga, skips the identification field, loads the
// colour map if there is one, and checks the least possible data length before it allocates. One
// loop then reads plain pixels or packets, with convert turning stored bytes into a colour and
// place finding its position in the image.
constexpr size_t kHeaderBytes = 18;

struct Header {
    int idLength, mapType, type, mapFirst, mapLength, mapBits, width, height, bits, descriptor;
    // Coded types are the plain ones plus 8: type 10 gives 10 & 7 = 2, true colour, with the bit
    // for Rle set.
    int Base() const { return type & 7; } // 1 mapped, 2 true colour, 3 grey
    bool Rle() const { return type & 8; }
    int AlphaBits() const { return descriptor & 15; }
};

// Reads without a check, so the caller must first make sure that 18 bytes are there.
Header ReadHeader(const OSIPictureBytes& in) {
    return {in.data[0], in.data[1], in.data[2], in.U16(3),   in.U16(5),
            in.data[7], in.U16(12), in.U16(14), in.data[16], in.data[17]};
}

bool MapBitsValid(int bits) {
    return bits == 15 || bits == 16 || bits == 24 || bits == 32;
}

// With no signature to go by, one field out of range is enough to refuse the data.
bool Plausible(const Header& h) {
    if (h.mapType > 1 || (h.descriptor & 0xC0)) return false;
    if (h.width < 1 || h.height < 1) return false;
    if (h.mapType == 1 && !MapBitsValid(h.mapBits)) return false;
    switch (h.type) {
    case 1:
    case 9:
        return h.mapType == 1 && (h.bits == 8 || h.bits == 16) && h.mapLength > 0;
    case 2:
    case 10:
        return h.bits == 15 || h.bits == 16 || h.bits == 24 || h.bits == 32;
    case 3:
    case 11:
        return h.bits == 8 || h.bits == 16;
    }
    return false;
}

// A 15, 16, 24 or 32-bit colour value (true colour or a colour-map entry).
uint32_t Colour(const uint8_t* p, int bits, bool alpha) {
    // Five bits are scaled with rounding: 16 gives (16 * 255 + 15) / 31 = 132. The top bit counts
    // as alpha just for 16-bit values whose descriptor declares alpha bits.
    if (bits == 15 || bits == 16) {
        const uint32_t v = uint32_t(p[0] | p[1] << 8);
        const uint32_t r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
        const uint32_t a = bits == 16 && alpha ? ((v >> 15) ? 255 : 0) : 255;
        return a << 24 | (r * 255 + 15) / 31 << 16 | (g * 255 + 15) / 31 << 8 | (b * 255 + 15) / 31;
    }
    const uint32_t a = bits == 32 && alpha ? p[3] : 255;
    return a << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

} // namespace

bool OSILooksLikeTga(const OSIPictureBytes& in) {
    return in.Has(0, kHeaderBytes) && Plausible(ReadHeader(in));
}

OSIErr OSIDecodeTga(const OSIPictureBytes& in, int64_t maxPixels,
                    std::unique_ptr<OSIImage>* image) {
    image->reset();
    if (!OSILooksLikeTga(in)) return kOSIErrOpen;
    const Header h = ReadHeader(in);
    const int pixelBytes = (h.bits + 7) / 8;
    const int mapBytes = (h.mapBits + 7) / 8;
    size_t at = kHeaderBytes + size_t(h.idLength);
    std::vector<uint32_t> map;
    // A true-colour or grey picture may carry a map too; it is read here so that at moves past it
    // to the pixels.
    if (h.mapType == 1) {
        if (!in.Has(at, size_t(h.mapLength) * size_t(mapBytes))) return kOSIErrOpen;
        for (int i = 0; i < h.mapLength; ++i)
            map.push_back(
                Colour(in.data + at + size_t(i) * mapBytes, h.mapBits, h.AlphaBits() > 0));
        at += size_t(h.mapLength) * size_t(mapBytes);
    }
    const int64_t count = int64_t(h.width) * h.height;
    // Plain data must all be there; coded data needs at least two bytes per 128 pixels.
    const int64_t least = h.Rle() ? (count + 127) / 128 * (1 + pixelBytes) : count * pixelBytes;
    if (!in.Has(at, uint64_t(least))) return kOSIErrOpen;
    std::unique_ptr<OSIImage> read;
    if (OSIErr err = OSINewPictureImage(h.width, h.height, maxPixels, &read)) return err;

    auto convert = [&](const uint8_t* p) -> uint32_t {
        if (h.Base() == 2) return Colour(p, h.bits, h.AlphaBits() > 0);
        if (h.Base() == 3) {
            const uint32_t a = h.bits == 16 ? p[1] : 255;
            return a << 24 | uint32_t(p[0]) * 0x010101u;
        }
        // The map starts at pixel value mapFirst: with mapFirst 16, value 18 reads map[2]. Values
        // outside the map become opaque black.
        const int index = (h.bits == 16 ? p[0] | p[1] << 8 : p[0]) - h.mapFirst;
        return index >= 0 && index < int(map.size()) ? map[size_t(index)] : 0xFF000000u;
    };
    const bool rightToLeft = h.descriptor & 0x10, topDown = h.descriptor & 0x20;
    // i counts pixels in stored order. Without the top-down bit stored row 0 is the bottom one, so
    // in a picture 10 high it goes to Row(9).
    auto place = [&](int64_t i, uint32_t v) {
        const int64_t x = i % h.width, y = i / h.width;
        read->Row(int32_t(topDown ? y : h.height - 1 - y))[rightToLeft ? h.width - 1 - x : x] = v;
    };
    int64_t i = 0;
    while (i < count) {
        if (!h.Rle()) {
            place(i++, convert(in.data + at));
            at += size_t(pixelBytes);
            continue;
        }
        if (!in.Has(at, 1)) return kOSIErrOpen;
        const uint8_t packet = in.data[at++];
        // Packets may cross row ends, because i runs over the whole picture; only the picture's
        // end cuts one short.
        const int64_t n = std::min<int64_t>((packet & 0x7F) + 1, count - i);
        if (packet & 0x80) {
            if (!in.Has(at, size_t(pixelBytes))) return kOSIErrOpen;
            const uint32_t v = convert(in.data + at);
            at += size_t(pixelBytes);
            for (int64_t k = 0; k < n; ++k)
                place(i++, v);
        } else {
            // The full packet must be present even when its tail is cut.
            if (!in.Has(at, size_t((packet & 0x7F) + 1) * size_t(pixelBytes))) return kOSIErrOpen;
            for (int64_t k = 0; k < n; ++k) {
                place(i++, convert(in.data + at));
                at += size_t(pixelBytes);
            }
            // Steps over the pixels cut from the last packet; for the others this adds 0.
            at += size_t((packet & 0x7F) + 1 - n) * size_t(pixelBytes);
        }
    }
    *image = std::move(read);
    return kOSINoErr;
}
