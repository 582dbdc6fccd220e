/*
 * Codes a picture of four-byte pixels to JPEG through libjpeg and passes the bytes to the caller's
 * sink. EncodeJpeg checks its input and allocates one Coding record; Code sets up the coder and
 * feeds it row by row. Start, Empty and Finish run as the coder's callbacks and move its output
 * through a fixed buffer. A coder error or a refusing sink ends in Fail, which jumps back into
 * Code, so the caller sees false.
 */
#include "plugins/sdk/os/PIJpegEncoder.h"

#include <csetjmp>
#include <cstdio>
#include <new>

#include <jpeglib.h>

namespace pios {
namespace {
constexpr size_t kOutBytes = 65536;

// The coder's error manager: a fatal error jumps back instead of ending the process.
struct ErrorExit {
    // Must stay the first member: Fail casts the coder's pointer to the manager back to the whole
    // record.
    jpeg_error_mgr manager;
    jmp_buf back;
};

// The coder's destination: a buffer handed to the sink whenever it is full.
struct Destination {
    // First for the same reason: the callbacks cast cinfo->dest to Destination.
    jpeg_destination_mgr manager;
    JpegSink sink;
    void* context;
    JOCTET bytes[kOutBytes];
};

void Fail(j_common_ptr cinfo) {
    longjmp(reinterpret_cast<ErrorExit*>(cinfo->err)->back, 1);
}

void Silent(j_common_ptr, int) {}

void Start(j_compress_ptr cinfo) {
    auto* d = reinterpret_cast<Destination*>(cinfo->dest);
    d->manager.next_output_byte = d->bytes;
    d->manager.free_in_buffer = kOutBytes;
}

boolean Empty(j_compress_ptr cinfo) {
    auto* d = reinterpret_cast<Destination*>(cinfo->dest);
    // The coder calls this with the buffer full, so the whole of it goes out, whatever
    // free_in_buffer says.
    if (!d->sink(d->context, d->bytes, kOutBytes)) Fail(reinterpret_cast<j_common_ptr>(cinfo));
    Start(cinfo);
    return TRUE;
}

void Finish(j_compress_ptr cinfo) {
    auto* d = reinterpret_cast<Destination*>(cinfo->dest);
    // Only the used part is left to send: with 60000 of 65536 bytes free, n is 5536.
    const size_t n = kOutBytes - d->manager.free_in_buffer;
    if (n > 0 && !d->sink(d->context, d->bytes, n)) Fail(reinterpret_cast<j_common_ptr>(cinfo));
}

// Everything the coder touches lives in one record, so nothing with a destructor stands
// between the setjmp and a jump back.
struct Coding {
    jpeg_compress_struct cinfo;
    ErrorExit error;
    Destination destination;
};

bool Code(Coding* c, const JpegPicture& picture, int32_t quality, bool fullChroma) {
    jpeg_compress_struct* cinfo = &c->cinfo;
    // The error manager and the jump target must be in place before jpeg_create_compress, which
    // can itself report a fatal error.
    cinfo->err = jpeg_std_error(&c->error.manager);
    c->error.manager.error_exit = Fail;
    c->error.manager.emit_message = Silent;
    if (setjmp(c->error.back)) {
        jpeg_destroy_compress(cinfo);
        return false;
    }
    jpeg_create_compress(cinfo);
    c->destination.manager.init_destination = Start;
    c->destination.manager.empty_output_buffer = Empty;
    c->destination.manager.term_destination = Finish;
    cinfo->dest = &c->destination.manager;
    cinfo->image_width = JDIMENSION(picture.width);
    cinfo->image_height = JDIMENSION(picture.height);
    cinfo->input_components = 4;
    // Must be set before jpeg_set_defaults, which chooses the file's colour space from it.
    cinfo->in_color_space = JCS_EXT_ARGB;
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, quality, TRUE);
    // The defaults halve the chroma in both directions; equal factors of 1 undo that, so this has
    // to follow jpeg_set_defaults.
    if (fullChroma)
        for (int i = 0; i < cinfo->num_components; ++i)
            cinfo->comp_info[i].h_samp_factor = cinfo->comp_info[i].v_samp_factor = 1;
    jpeg_start_compress(cinfo, TRUE);
    const size_t stride = size_t(picture.width) * 4;
    while (cinfo->next_scanline < cinfo->image_height) {
        JSAMPROW row = const_cast<JSAMPLE*>(picture.pixels + cinfo->next_scanline * stride);
        jpeg_write_scanlines(cinfo, &row, 1);
    }
    // Finish sends the last bytes from within this call, so a sink that refuses them still leads
    // to false.
    jpeg_finish_compress(cinfo);
    jpeg_destroy_compress(cinfo);
    return true;
}
} // namespace

bool EncodeJpeg(const JpegPicture& picture, int32_t quality, bool fullChroma, JpegSink sink,
                void* context) {
    if (!picture.pixels || picture.width <= 0 || picture.height <= 0 || !sink) return false;
    // The braces zero the record, so jpeg_destroy_compress finds a null memory manager if creation
    // fails early.
    auto* c = new (std::nothrow) Coding{};
    if (!c) return false;
    c->destination.sink = sink;
    c->destination.context = context;
    const bool coded = Code(c, picture, quality, fullChroma);
    delete c;
    return coded;
}

} // namespace pios
