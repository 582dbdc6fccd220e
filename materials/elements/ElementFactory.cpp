// Making elements: by type id, by entry of the element pop-up menu, by reading a chunk and by
// deep copy.
#include <new>

#include "materials/elements/ArithmeticElements.h"
#include "materials/elements/BandElements.h"
#include "materials/elements/ConstantElements.h"
#include "materials/elements/PIPElement.h"
#include "materials/elements/ParquetElement.h"
#include "materials/elements/PatternElements.h"
#include "materials/elements/TextureElement.h"
#include "materials/elements/TileElements.h"
#include "materials/elements/TimeElement.h"

namespace {
// Where the reader stands in the element tree of the chunk being read, on this thread.
struct ReadState {
    // Number of ReadNewWithin calls now open, the current one included; it is back at 0 once the
    // outermost returns.
    int32_t depth = 0;
    // Elements met since the outermost read began, over all branches of the tree. Unlike `depth`
    // it does not fall when a branch ends, so it also limits wide, shallow trees.
    int32_t count = 0;
};
// One state per thread, so files read at the same time do not add to each other's depth or count.
thread_local ReadState gRead;

// Ties the depth to the scope of a call, so each early return of ReadNewWithin gives its level
// back.
struct DepthGuard {
    DepthGuard() {
        // Only the outermost read starts a new count. Nested reads find the depth above 0 and go
        // on adding to the same total.
        if (gRead.depth == 0) gRead.count = 0;
        ++gRead.depth;
    }
    ~DepthGuard() { --gRead.depth; }
};
} // namespace

// The ids are those stored in chunks, so an existing number must keep its class. An unknown id
// gives null, which ReadNewWithin and Clone treat as failure.
ShaderElement* ShaderElement::CreateByType(int32_t typeId) {
    switch (typeId) {
    case 0:
        return SEPaint::Create();
    case 1:
        return SEColor::Create();
    case 2:
        return SETexture::Create();
    case 3:
        return SECheckboard::Create();
    case 4:
        return SEClouds::Create();
    case 5:
        return SEMarble::Create();
    case 6:
        return SEDots::Create();
    case 7:
        return SENoise::Create();
    case 8:
        return SERough::Create();
    case 9:
        return SEBricks::Create();
    case 10:
        return SERust::Create();
    case 11:
        return SETurbulence::Create();
    case 12:
        return SETwirl::Create();
    case 13:
        return SEParquet::Create();
    case 14:
        return SEMixer::Create();
    case 15:
        return SEPIP::Create();
    case 16:
        return SEGradient::Create();
    case 17:
        return SEWood::Create();
    case 18:
        return SEValue::Create();
    case 19:
        return SENone::Create();
    case 20:
        return SEAdd::Create();
    case 21:
        return SESub::Create();
    case 22:
        return SEMul::Create();
    case 23:
        return SETime::Create();
    default:
        return nullptr;
    }
}

// These indices are not type ids: entry 0 is white, while type 0 is the paint element. Type 23,
// the time element, has no entry here. An index outside 0 to 26, plus 27, gives null.
ShaderElement* ShaderElement::CreateByMenuIndex(int32_t menuIndex) {
    switch (menuIndex) {
    case 0:
        return SEColor::CreateRGB(1.0f, 1.0f, 1.0f);
    case 1:
        return SEColor::CreateRGB(0.0f, 0.0f, 0.0f);
    case 2:
        return SEColor::CreateRGB(1.0f, 0.0f, 0.0f);
    case 3:
        return SEColor::CreateRGB(0.0f, 1.0f, 0.0f);
    case 4:
        return SEColor::CreateRGB(0.0f, 0.0f, 1.0f);
    case 5:
        // Starts as the same white as entry 0, so GetMenuIndex reports 0 until the colour is
        // changed.
        return SEColor::CreateRGB(1.0f, 1.0f, 1.0f);
    case 6:
        return SENone::Create();
    case 7:
        return SEValue::Create();
    case 8:
        return SEPaint::Create();
    case 9:
        // The one entry that does not use the plain Create or a preset colour; CreateByType uses
        // SETexture::Create, as the chunk then supplies the contents.
        return SETexture::CreateWithFile();
    case 10:
        return SEClouds::Create();
    case 11:
        return SERough::Create();
    case 12:
        return SENoise::Create();
    case 13:
        return SERust::Create();
    case 14:
        return SEDots::Create();
    case 15:
        return SEGradient::Create();
    case 16:
        return SECheckboard::Create();
    case 17:
        return SEBricks::Create();
    case 18:
        return SEMarble::Create();
    case 19:
        return SEWood::Create();
    case 20:
        return SEParquet::Create();
    case 21:
        return SEMixer::Create();
    case 22:
        return SEPIP::Create();
    case 23:
        return SEAdd::Create();
    case 24:
        return SESub::Create();
    case 25:
        return SEMul::Create();
    case 26:
        return SETurbulence::Create();
    case 27:
        return SETwirl::Create();
    default:
        return nullptr;
    }
}

ShaderElement* ShaderElement::ReadNew(OSIFile* f) {
    // At the top there is no enclosing chunk to limit the size, so only the file length does.
    return ReadNewWithin(f, INT32_MAX);
}

// `available` is the number of bytes the caller allows for the header and payload together. The
// caller owns the element returned; null stands for every kind of failure, and the file position
// is not restored.
ShaderElement* ShaderElement::ReadNewWithin(OSIFile* f, int32_t available) {
    DepthGuard guard;
    // The guard has already counted this call, so exactly kMaxElementDepth levels are accepted.
    // This bounds the recursion that nested chunks can cause.
    if (gRead.depth > kMaxElementDepth) return nullptr;
    if (available < kChunkHeaderSize) return nullptr;
    int32_t typeId = 0, payload = 0;
    if (f->ReadLong(&typeId) != kOSINoErr) return nullptr;
    if (f->ReadLong(&payload) != kOSINoErr) return nullptr;
    // The header is subtracted from `available` instead of added to `payload`, which could
    // overflow. The check above ensures that the difference is not negative.
    if (payload < 0 || payload > available - kChunkHeaderSize) return nullptr;
    // The sum is taken in 64 bits, since position plus payload may exceed the 32-bit range.
    if (int64_t(f->Position()) + payload > f->Length()) return nullptr;
    if (++gRead.count > kMaxElementsPerRead) return nullptr;
    ShaderElement* e = CreateByType(typeId);
    if (!e) return nullptr;
    // A failed read may leave the element half filled, so it is deleted and never handed out.
    if (e->Read(f, payload) != kOSINoErr) {
        delete e;
        return nullptr;
    }
    return e;
}

// The copy is made through the type id and CopyFrom, so a new class needs its case in CreateByType
// to be cloned. Null comes back both for a null source and for a failed copy.
ShaderElement* ShaderElement::Clone(const ShaderElement* element) {
    if (!element) return nullptr;
    ShaderElement* e = CreateByType(element->GetTypeId());
    if (!e) return nullptr;
    if (e->CopyFrom(element) != kOSINoErr) {
        delete e;
        return nullptr;
    }
    return e;
}
