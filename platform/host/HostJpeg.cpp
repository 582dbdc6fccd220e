// JPEG decoding and encoding on libjpeg-turbo's classic interface. Library errors leave through
// longjmp, so the functions that set the jump hold no object with a destructor between the
// setjmp and the library calls.
#include "platform/host/HostJpeg.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

namespace {

// Decodes JPEG held in memory and encodes pixels to it, turning library errors into status values.
// Decoding is meant as two passes: HostJpegReadInfo gives the size so the caller can allocate,
// then HostJpegDecode parses the header again and writes rows straight into that memory. Each
// operation keeps its library state on the stack beside an error trap, so calls share nothing. A
// fatal error jumps back to the function that armed the trap, which destroys the library object
// and reports failure.
struct ErrorTrap {
    // Must stay the first member: the callbacks get a pointer to this part and cast it to the
    // whole ErrorTrap.
    jpeg_error_mgr pub;
    jmp_buf jump;
    bool truncated = false;
};

[[noreturn]] void TrapError(j_common_ptr info) {
    longjmp(reinterpret_cast<ErrorTrap*>(info->err)->jump, 1);
}

// Warnings are quiet; a stream that ends early is remembered so the caller hears of it.
void TrapMessage(j_common_ptr info, int level) {
    auto* trap = reinterpret_cast<ErrorTrap*>(info->err);
    // A negative level marks a warning. The memory source supplies an artificial end marker when
    // data runs out, so decoding can reach the last row regardless; this flag is what tells a cut
    // stream from a whole one.
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) trap->truncated = true;
}

// Replaces the library's default, which prints to stderr.
void QuietOutput(j_common_ptr) {}

void InstallTrap(ErrorTrap& trap) {
    // Fills the whole handler table, so the overrides have to follow it. The default error_exit
    // would end the process.
    jpeg_std_error(&trap.pub);
    trap.pub.error_exit = TrapError;
    trap.pub.emit_message = TrapMessage;
    trap.pub.output_message = QuietOutput;
}

// Ends decoding of a stream with too many scans (each progressive scan rereads the image).
void LimitScans(j_common_ptr info) {
    if (!info->is_decompressor) return;
    // The limit itself passes: scan 500 is still decoded, and scan 501 takes the same jump as a
    // library error.
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kHostJpegMaxScans)
        TrapError(info);
}

// The library object holds pointers to the trap and the progress record beside it, so a Decoder
// must not be copied or moved once opened.
struct Decoder {
    ErrorTrap trap;
    jpeg_decompress_struct info;
    jpeg_progress_mgr progress;
};

void OpenDecoder(Decoder& d, const uint8_t* data, size_t size) {
    std::memset(&d.info, 0, sizeof d.info);
    InstallTrap(d.trap);
    d.info.err = &d.trap.pub;
    jpeg_create_decompress(&d.info);
    // Set after jpeg_create_decompress, which clears the structure apart from a few fields such as
    // err and would drop an earlier progress pointer.
    d.progress = {};
    d.progress.progress_monitor = LimitScans;
    d.info.progress = &d.progress;
    // The library reads the caller's bytes in place, so they must outlive the decoder.
    jpeg_mem_src(&d.info, data, static_cast<unsigned long>(size));
}

// Both sides are held to an int limit before the multiplication is reached, so the 64-bit product
// cannot overflow.
bool SizeAccepted(int64_t width, int64_t height, int64_t maxPixels, int maxSide) {
    return width >= 1 && height >= 1 && width <= maxSide && height <= maxSide &&
           width * height <= maxPixels;
}

// Product of two 0..255 fractions, rounded to nearest: 200 and 100 give (20000 + 127) / 255 = 78,
// and 255 leaves the other value unchanged.
uint8_t Mul255(unsigned a, unsigned b) {
    return uint8_t((a * b + 127) / 255);
}

// CMYK rows as the library gives them, converted in place to pixels. Adobe's files store the
// inks inverted (255 = no ink), which is what the library hands back for them.
void CmykRowToPixels(uint32_t* row, int width, bool inverted) {
    auto* bytes = reinterpret_cast<const uint8_t*>(row);
    for (int x = 0; x < width; ++x) {
        unsigned c = bytes[x * 4], m = bytes[x * 4 + 1], y = bytes[x * 4 + 2], k = bytes[x * 4 + 3];
        // From here on 255 means no ink for either kind of file.
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        // All four inks of a pixel are read before its word is overwritten, which is what permits
        // working in place. Full cyan alone is c=0, m=y=k=255 and gives 0x0000FFFF.
        row[x] = uint32_t(Mul255(c, k)) << 16 | uint32_t(Mul255(m, k)) << 8 | Mul255(y, k);
    }
}

} // namespace

bool HostIsJpeg(const uint8_t* data, size_t size) {
    return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

// Writes info only on kOk; a caller must not read it after any other status.
HostJpegStatus HostJpegReadInfo(const uint8_t* data, size_t size, int64_t maxPixels, int maxSide,
                                HostJpegInfo* info) {
    if (!HostIsJpeg(data, size)) return HostJpegStatus::kNotJpeg;
    Decoder d;
    OpenDecoder(d, data, size);
    // Library errors after this point resume here with a nonzero value, and the object is
    // destroyed before returning.
    if (setjmp(d.trap.jump)) {
        jpeg_destroy_decompress(&d.info);
        return HostJpegStatus::kDamaged;
    }
    if (jpeg_read_header(&d.info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&d.info);
        return HostJpegStatus::kDamaged;
    }
    // Copied out first, because the object is destroyed before the limits are checked.
    const int64_t width = d.info.image_width, height = d.info.image_height;
    const int components = d.info.num_components;
    jpeg_destroy_decompress(&d.info);
    if (!SizeAccepted(width, height, maxPixels, maxSide)) return HostJpegStatus::kTooLarge;
    *info = {int(width), int(height), components};
    return HostJpegStatus::kOk;
}

HostJpegStatus HostJpegDecode(const uint8_t* data, size_t size, uint32_t* pixels, int width,
                              int height, int stride) {
    if (!HostIsJpeg(data, size)) return HostJpegStatus::kNotJpeg;
    if (!pixels || width < 1 || height < 1 || stride < width) return HostJpegStatus::kDamaged;
    Decoder d;
    OpenDecoder(d, data, size);
    if (setjmp(d.trap.jump)) {
        jpeg_destroy_decompress(&d.info);
        return HostJpegStatus::kDamaged;
    }
    // The size is compared before any row is written, since the caller's buffer was allocated for
    // exactly these dimensions.
    if (jpeg_read_header(&d.info, TRUE) != JPEG_HEADER_OK ||
        d.info.image_width != JDIMENSION(width) || d.info.image_height != JDIMENSION(height)) {
        jpeg_destroy_decompress(&d.info);
        return HostJpegStatus::kDamaged;
    }
    // The library turns YCCK into CMYK but not CMYK into RGB, so both kinds are requested as CMYK
    // and converted row by row below.
    const bool cmyk = d.info.jpeg_color_space == JCS_CMYK || d.info.jpeg_color_space == JCS_YCCK;
    const bool inverted = cmyk && d.info.saw_Adobe_marker;
    d.info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
    jpeg_start_decompress(&d.info);
    // Four components per pixel make one output row exactly width 32-bit words, so a row fits the
    // caller's stride.
    if (d.info.output_width != JDIMENSION(width) || d.info.output_height != JDIMENSION(height) ||
        d.info.output_components != 4) {
        jpeg_destroy_decompress(&d.info);
        return HostJpegStatus::kDamaged;
    }
    while (d.info.output_scanline < d.info.output_height) {
        uint32_t* row = pixels + ptrdiff_t(d.info.output_scanline) * stride;
        JSAMPROW rows[1] = {reinterpret_cast<JSAMPROW>(row)};
        if (jpeg_read_scanlines(&d.info, rows, 1) != 1) break;
        // The fourth byte of a BGRX pixel has no defined value, so the other branch clears it; the
        // CMYK conversion already leaves it 0.
        if (cmyk)
            CmykRowToPixels(row, width, inverted);
        else
            for (int x = 0; x < width; ++x)
                row[x] &= 0x00FFFFFFu;
    }
    const bool complete = d.info.output_scanline == d.info.output_height;
    // Finishing before every row has been read would itself be a library error, so an incomplete
    // image goes directly to destruction.
    if (complete) jpeg_finish_decompress(&d.info);
    // Read after finishing, because the early end of the data may come to light only there.
    const bool truncated = d.trap.truncated;
    jpeg_destroy_decompress(&d.info);
    return complete && !truncated ? HostJpegStatus::kOk : HostJpegStatus::kDamaged;
}

namespace {

struct Encoder {
    ErrorTrap trap;
    jpeg_compress_struct info;
    // Allocated by the library with malloc and owned by this code, so destroying the compressor
    // does not release it; both the error path and the normal path free it.
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
};

} // namespace

bool HostJpegEncode(const uint32_t* pixels, int width, int height, int stride, int quality,
                    std::vector<uint8_t>* out) {
    if (!pixels || !out || width < 1 || height < 1 || width > JPEG_MAX_DIMENSION ||
        height > JPEG_MAX_DIMENSION || stride < width || quality < 1 || quality > 100)
        return false;
    Encoder e;
    std::memset(&e.info, 0, sizeof e.info);
    InstallTrap(e.trap);
    e.info.err = &e.trap.pub;
    jpeg_create_compress(&e.info);
    if (setjmp(e.trap.jump)) {
        jpeg_destroy_compress(&e.info);
        std::free(e.buffer);
        return false;
    }
    jpeg_mem_dest(&e.info, &e.buffer, &e.length);
    e.info.image_width = JDIMENSION(width);
    e.info.image_height = JDIMENSION(height);
    e.info.input_components = 4;
    // Set before jpeg_set_defaults, which picks the JPEG colour space from the input one.
    e.info.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&e.info);
    // TRUE limits the quantisation tables to 8-bit entries, which keeps low qualities within
    // baseline JPEG.
    jpeg_set_quality(&e.info, quality, TRUE);
    jpeg_start_compress(&e.info, TRUE);
    while (e.info.next_scanline < e.info.image_height) {
        // The library only reads the rows it is given.
        auto* row = const_cast<uint32_t*>(pixels + ptrdiff_t(e.info.next_scanline) * stride);
        JSAMPROW rows[1] = {reinterpret_cast<JSAMPROW>(row)};
        jpeg_write_scanlines(&e.info, rows, 1);
    }
    // Flushes the remaining data and stores the final buffer address and length, so neither is
    // used before this.
    jpeg_finish_compress(&e.info);
    jpeg_destroy_compress(&e.info);
    bool ok = true;
    // The vector may fail to allocate; catching that here lets the library's buffer still be freed
    // and the failure be returned as false.
    try {
        out->assign(e.buffer, e.buffer + e.length);
    } catch (...) {
        ok = false;
    }
    std::free(e.buffer);
    return ok;
}
