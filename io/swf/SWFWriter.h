// SWFWriter: the vector-movie file, a version-4 uncompressed SWF assembled in memory (header,
// background colours, DefineShape2 shapes of solid and radial fills, one line style and straight
// edges, PlaceObject2, RemoveObject, ShowFrame, End) and written out in one piece when finished.
// Coordinates are in twips relative to the frame's top-left corner.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/types/OSITypes.h"

class OSIFile;

// A value that the format's width fields cannot hold (a coordinate of 2^30 twips or more, an edge
// delta of 2^16 or more, a frame side of 2^30): refused, nothing written.
constexpr OSIErr kSWFErrRange = -50;

// Depths of a frame's two shapes: fills below, outlines over them.
constexpr uint16_t kSWFFillDepth = 1;
constexpr uint16_t kSWFOutlineDepth = 2;

class SWFWriter {
public:
    // One growable byte buffer with a bit accumulator, most significant bit first. It grows
    // geometrically, so a movie costs time linear in its size.
    struct BitBuffer {
        static constexpr int64_t kInitialCapacity = 256;
        // The file length field and the file stream both count in 31 bits.
        static constexpr int64_t kMaxBytes = INT32_MAX;

        int64_t capacity = 0;
        int64_t length = 0;
        std::unique_ptr<uint8_t[]> data;
        uint8_t accumulator = 0;
        int32_t freeBits = 8;
    };

    // Null when memory runs out.
    static SWFWriter* Create();
    SWFWriter(); // throws without memory for the buffers

    // The n (0..32) low bits of value, most significant first; 257 without memory.
    [[nodiscard]] static OSIErr PutBits(BitBuffer& buffer, uint32_t value, int32_t n);
    // RECT: width field, xmin, xmax, ymin, ymax, padded; bits -1 computes the width.
    [[nodiscard]] static OSIErr PutRect(BitBuffer& buffer, int32_t xmin, int32_t ymin, int32_t xmax,
                                        int32_t ymax, int32_t bits);
    static void FreeBuffer(BitBuffer& buffer);
    // Bits of a signed field holding every value (1 for all zero); up to 34 for 32-bit values.
    static int32_t SignedBits(std::initializer_list<int64_t> values);
    // Bits of an unsigned count (0 for 0).
    static int32_t CountBits(int64_t count);

    // Tag header into the file buffer, then the body's bytes (the body is emptied).
    [[nodiscard]] OSIErr PutTag(int32_t code, BitBuffer* body);

    [[nodiscard]] OSIErr WriteHeader(OSIFile* file, float width, float height,
                                     float framesPerSecond);
    [[nodiscard]] OSIErr SetBackgroundColor(int32_t red, int32_t green, int32_t blue);

    [[nodiscard]] OSIErr BeginShape();
    [[nodiscard]] OSIErr PutShapeBounds(int32_t xmin, int32_t ymin, int32_t xmax, int32_t ymax);
    [[nodiscard]] OSIErr PutFillStyleCount(int32_t count);
    [[nodiscard]] OSIErr PutSolidFill(int32_t red, int32_t green, int32_t blue);
    [[nodiscard]] OSIErr PutRadialFill(int32_t radius, int32_t centreX, int32_t centreY,
                                       int32_t innerRed, int32_t innerGreen, int32_t innerBlue,
                                       int32_t outerRed, int32_t outerGreen, int32_t outerBlue);
    [[nodiscard]] OSIErr PutLineStyleCount(int32_t count);
    [[nodiscard]] OSIErr PutLineStyle(int32_t width, int32_t red, int32_t green, int32_t blue);
    [[nodiscard]] OSIErr PutStyleBits();
    [[nodiscard]] OSIErr ChangeFills(int32_t fill0, int32_t fill1, int32_t x, int32_t y);
    [[nodiscard]] OSIErr SelectLineStyle(int32_t index);
    [[nodiscard]] OSIErr MoveTo(int32_t x, int32_t y);
    [[nodiscard]] OSIErr LineTo(int32_t x, int32_t y);
    // End of the shape, its DefineShape2 tag and its PlaceObject2 at that depth.
    [[nodiscard]] OSIErr EndShape(uint16_t depth);

    [[nodiscard]] OSIErr ShowFrame();
    // One RemoveObject per shape of the current frame, at the depth it was placed at.
    [[nodiscard]] OSIErr RemoveFrameShapes();
    // End tag, the buffer to the file (cut after it), then the length and frame count patched.
    [[nodiscard]] OSIErr Finish();

    // The two buffers, which the owner frees (FreeBuffer) before the writer.
    const BitBuffer& FileBuffer() const { return file_; }
    BitBuffer& FileBuffer() { return file_; }
    const BitBuffer& TagBuffer() const { return tag_; }
    BitBuffer& TagBuffer() { return tag_; }
    int32_t FrameCount() const { return frameCount_; }
    int32_t LastCharacterId() const { return lastId_; }
    // Where WriteHeader put the frame count (19 for frames up to 16383 twips a side).
    int64_t FrameCountOffset() const { return frameCountOffset_; }

private:
    [[nodiscard]] OSIErr PutByte(BitBuffer& b, int32_t v) { return PutBits(b, uint32_t(v), 8); }
    [[nodiscard]] OSIErr PutU16(BitBuffer& b, int32_t v);
    [[nodiscard]] static OSIErr Pad(BitBuffer& b);
    // A fill or line style count (a byte, or 0xFF and 16 bits), kept with its index width.
    [[nodiscard]] OSIErr PutStyleCount(int32_t count, int32_t* kept, int32_t* bits);
    [[nodiscard]] OSIErr PutColour(int32_t red, int32_t green, int32_t blue);

    OSIFile* output_ = nullptr;
    BitBuffer file_;
    BitBuffer tag_;
    uint16_t frameCount_ = 0;
    int32_t lastId_ = 0;
    int32_t removalMark_ = 0;
    int32_t fillCount_ = 0, fillBits_ = 0;
    int32_t lineCount_ = 0, lineBits_ = 0;
    int32_t penX_ = 0, penY_ = 0;
    int32_t fill0_ = 0, fill1_ = 0;
    int64_t frameCountOffset_ = 19;
    std::vector<uint16_t> depths_; // depth of each character id (index id - 1)
};
