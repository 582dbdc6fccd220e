// The LightWave object files of both generations: big-endian IFF chunks in a FORM of type
// "LWO2" or "LWOB". Their tags, the variable-width index (VX) and the padded name (S0), and
// the one chunk walk that the readers share.
#pragma once
#include <cstdint>

#include "plugins/sdk/PIFileRef.h"
#include "plugins/sdk/PIProtocol.h"

namespace lwo {

constexpr int32_t kFORM = PIFourCC("FORM");
constexpr int32_t kLWO2 = PIFourCC("LWO2");
constexpr int32_t kLWOB = PIFourCC("LWOB");
constexpr int32_t kTAGS = PIFourCC("TAGS");
constexpr int32_t kLAYR = PIFourCC("LAYR");
constexpr int32_t kPNTS = PIFourCC("PNTS");
constexpr int32_t kVMAP = PIFourCC("VMAP");
constexpr int32_t kPOLS = PIFourCC("POLS");
constexpr int32_t kPTAG = PIFourCC("PTAG");
constexpr int32_t kSURF = PIFourCC("SURF");
constexpr int32_t kSRFS = PIFourCC("SRFS");
constexpr int32_t kFACE = PIFourCC("FACE");
constexpr int32_t kRGBA = PIFourCC("RGBA");
constexpr int32_t kTXUV = PIFourCC("TXUV");
constexpr int32_t kCOLR = PIFourCC("COLR");
constexpr int32_t kDIFF = PIFourCC("DIFF");
constexpr int32_t kSMAN = PIFourCC("SMAN");
constexpr int32_t kFLAG = PIFourCC("FLAG");
constexpr int32_t kSPEC = PIFourCC("SPEC");
constexpr int32_t kGLOS = PIFourCC("GLOS");

// The exporters' file type (accepted and not used on this platform).
constexpr uint32_t kTextFileType = uint32_t(PIFourCC("TEXT"));

// VX: an index below 0xFF00 in two bytes, else four with the top byte 0xFF.
int32_t SaveIndex(PIFileRef* f, int32_t index);
// Reads a VX, taking its bytes from *remaining; 1 when they are not there.
int32_t LoadIndex(PIFileRef* f, int32_t* index, int64_t* remaining);

// Bytes of the S0 of a name of n bytes: n + 1 rounded up to even.
int32_t PaddedStringSize(int32_t length);
// Writes the name as S0; control bytes of the caller's string become spaces first.
int32_t SavePaddedString(PIFileRef* f, PIString* name);
// Reads an S0 in 2-byte steps within *remaining; at most 255 bytes are kept, the rest of a
// longer name is read and dropped. 1 when the name runs past the bytes given.
int32_t LoadPaddedString(PIFileRef* f, PIString* name, int64_t* remaining);

// Moves on n bytes.
int32_t Skip(PIFileRef* f, int64_t n);

// Walks the chunks of the FORM at the start of the file, whose type must be formType:
// visit(id, length) is called with the file at the chunk's body and may read any part of it;
// the walk then moves to the chunk's end and past the pad byte that follows a chunk of odd
// length. A chunk that runs past its FORM, or a FORM that is not of the type, gives 1; the
// first nonzero result of visit ends the walk with it.
template <class Visit> int32_t WalkForm(PIFileRef* f, int32_t formType, Visit visit);

// The walk without its template: visit is called through a plain function.
using ChunkVisitor = int32_t (*)(void* context, int32_t id, int64_t length);
int32_t WalkFormChunks(PIFileRef* f, int32_t formType, ChunkVisitor visit, void* context);

template <class Visit> int32_t WalkForm(PIFileRef* f, int32_t formType, Visit visit) {
    return WalkFormChunks(
        f, formType,
        [](void* context, int32_t id, int64_t length) {
            return (*static_cast<Visit*>(context))(id, length);
        },
        &visit);
}

} // namespace lwo
