// Chunk header writing.
#include "scene/object/ChunkIO.h"

OSIErr WriteChunkHeader(OSIFile* f, uint32_t tag, int32_t payloadSize) {
    if (OSIErr err = f->WriteLong(int32_t(tag))) return err;
    return f->WriteLong(payloadSize);
}
