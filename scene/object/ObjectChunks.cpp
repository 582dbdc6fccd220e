// The chunks every object shares (id, flags, name, keyframes, colour, material, children) and
// putting back the ids read from a record.
#include "scene/object/Object.h"

bool Object::sExportWrite = false;
bool Object::sReread = false;
int Object::sReadDepth = 0;

OSIErr Object::WriteIdChunk(OSIFile* f, int32_t* outSize, uint32_t mask) {
    if (outSize) *outSize = 0;
    if (!(mask & kChunkId) || !ChunkSizeOrWrite(outSize, 8)) return kOSINoErr;
    if (OSIErr err = WriteChunkHeader(f, kChunkId, 8)) return err;
    if (OSIErr err = f->WriteLong(id_)) return err;
    return f->WriteLong(parent_ ? parent_->id_ : -1);
}

OSIErr Object::WriteFlagsChunk(OSIFile* f, int32_t* outSize, uint32_t mask) {
    if (outSize) *outSize = 0;
    if (!(mask & kChunkFlags) || !ChunkSizeOrWrite(outSize, 4)) return kOSINoErr;
    if (OSIErr err = WriteChunkHeader(f, kChunkFlags, 4)) return err;
    return f->WriteLong(int32_t(flags));
}

OSIErr Object::WriteNameChunk(OSIFile* f, int32_t* outSize, uint32_t mask) {
    if (outSize) *outSize = 0;
    if (!(mask & kChunkName) || !ChunkSizeOrWrite(outSize, 256)) return kOSINoErr;
    if (OSIErr err = WriteChunkHeader(f, kChunkName, 256)) return err;
    return f->WriteStr255(name);
}

OSIErr Object::WriteColourChunk(OSIFile* f, int32_t* outSize, uint32_t mask) {
    if (outSize) *outSize = 0;
    if (!(mask & kChunkColour) || !ChunkSizeOrWrite(outSize, 4)) return kOSINoErr;
    if (OSIErr err = WriteChunkHeader(f, kChunkColour, 4)) return err;
    return f->WriteLong(int32_t(colour));
}

OSIErr Object::WriteKeyFrameChunks(OSIFile* f, int32_t* outSize, uint32_t mask) {
    if (outSize) *outSize = 0;
    if (!(mask & kChunkKeyFrame)) return kOSINoErr;
    // Each keyframe's own write includes its chunk header; the object's mask only decides
    // whether keyframes are written at all.
    for (ObjectKF* k = keyFrames_; k; k = k->next) {
        if (outSize) {
            int32_t size = 0;
            if (OSIErr err = k->Write(f, &size, 0xFFFFFFFF)) return err;
            if (OSIErr err = AddChunkBytes(outSize, size)) return err;
        } else if (OSIErr err = k->Write(f, nullptr, 0xFFFFFFFF)) {
            return err;
        }
    }
    return kOSINoErr;
}

OSIErr Object::WriteShaderChunk(OSIFile* f, int32_t* outSize, uint32_t mask) {
    if (outSize) *outSize = 0;
    Object* material = GetShader();
    if (!(mask & kChunkShader) || !material) return kOSINoErr;
    int32_t size = 0;
    if (OSIErr err = material->Write(f, &size, 0xFFFFFFFF)) return err;
    if (outSize) return AddChunkBytes(outSize, int64_t(kChunkHeaderSize) + size);
    if (OSIErr err = WriteChunkHeader(f, kChunkShader, size)) return err;
    return material->Write(f, nullptr, 0xFFFFFFFF);
}

OSIErr Object::WriteChildChunks(OSIFile* f, int32_t* outSize, uint32_t mask) {
    if (outSize) *outSize = 0;
    if (!(mask & kChunkChild)) return kOSINoErr;
    const bool exporting = sExportWrite;
    for (Object* c = exporting ? exportFirstChild : firstChild_; c;
         c = exporting ? c->exportNextSibling : c->nextSibling_) {
        int32_t size = 0;
        if (OSIErr err = c->Write(f, &size, mask)) return err;
        if (outSize) {
            if (OSIErr err = AddChunkBytes(outSize, int64_t(kChunkHeaderSize) + size)) return err;
            continue;
        }
        if (OSIErr err = WriteChunkHeader(f, kChunkChild, size)) return err;
        if (OSIErr err = c->Write(f, nullptr, mask)) return err;
    }
    return kOSINoErr;
}

OSIErr Object::ReadIdChunk(OSIFile* f, int32_t size) {
    if (size < 8) return kChunkErrDamaged;
    if (OSIErr err = f->ReadLong(&loadedId_)) return err;
    return f->ReadLong(&loadedParentId_);
}

OSIErr Object::ReadFlagsChunk(OSIFile* f, int32_t size) {
    if (size < 4) return kChunkErrDamaged;
    uint32_t word = 0;
    if (OSIErr err = f->ReadLong(&word)) return err;
    // A read object is never selected, whatever the selection list still says.
    flags = word & ~kObjectPickBits;
    return kOSINoErr;
}

OSIErr Object::ReadNameChunk(OSIFile* f, int32_t size) {
    if (size < 256) return kChunkErrDamaged;
    return f->ReadStr255(&name);
}

OSIErr Object::ReadColourChunk(OSIFile* f, int32_t size) {
    if (size < 4) return kChunkErrDamaged;
    return f->ReadLong(&colour);
}

OSIErr Object::ReadKeyFrameChunk(OSIFile* f, int32_t size) {
    if (size < KeyFrameMinBytes()) return kChunkErrDamaged;
    ObjectKF* k = nullptr;
    // A key the object refuses as too large is one no writer makes.
    if (OSIErr err = NewKeyFrame(&k))
        return err == kChunkErrTooLarge ? kChunkErrDamaged : kOSIErrMemory;
    if (!k) return kOSIErrMemory;
    if (OSIErr err = k->Read(f, size)) {
        DeleteKeyFrame(k);
        return err;
    }
    // New keys go to the head of the list; a record's keys keep the order they were written in,
    // so that a document read and written again is the same.
    if (keyFrames_ == k && k->next) {
        keyFrames_ = k->next;
        ObjectKF* tail = keyFrames_;
        while (tail->next)
            tail = tail->next;
        tail->next = k;
        k->next = nullptr;
    }
    return kOSINoErr;
}

OSIErr Object::ReadShaderChunk(OSIFile* f, int32_t size) {
    Object* material = GetShader();
    if (!material) return kOSINoErr; // the chunk list walk skips the payload
    return material->Read(f, size);
}

OSIErr Object::ReadChildChunk(OSIFile* f, int32_t size) {
    if (sReadDepth >= kMaxRecordDepth) return kChunkErrDamaged;
    if (size < kChunkHeaderSize) return kChunkErrDamaged;
    uint32_t type = 0;
    int32_t bodySize = 0;
    if (OSIErr err = f->ReadLong(&type)) return err;
    if (OSIErr err = f->ReadLong(&bodySize)) return err;
    if (bodySize < 0 || bodySize > size - kChunkHeaderSize) return kChunkErrDamaged;
    // The factory hands out the live singleton for these codes; it must never move under
    // another object.
    if (IsSingletonType(type)) return kChunkErrDamaged;
    Object* child = Create(type);
    if (!child) return kOSIErrMemory;
    child->Unlink();
    AddChild(child);
    ++sReadDepth;
    const OSIErr err = child->Read(f, bodySize);
    --sReadDepth;
    if (err) delete child;
    return err;
}

OSIErr Object::ReadBaseChunk(OSIFile* f, uint32_t tag, int32_t size, bool* known,
                             uint32_t accepted) {
    *known = false;
    if ((tag & accepted) != tag) return kOSINoErr; // a base chunk this record does not take
    *known = true;
    switch (tag) {
    case kChunkId:
        return ReadIdChunk(f, size);
    case kChunkFlags:
        return ReadFlagsChunk(f, size);
    case kChunkName:
        return ReadNameChunk(f, size);
    case kChunkKeyFrame:
        return ReadKeyFrameChunk(f, size);
    case kChunkColour:
        return ReadColourChunk(f, size);
    case kChunkShader:
        return ReadShaderChunk(f, size);
    case kChunkChild:
        return ReadChildChunk(f, size);
    default:
        *known = false;
        return kOSINoErr;
    }
}

void Object::AdoptLoadedIds() {
    id_ = loadedId_;
    for (ObjectKF* k = keyFrames_; k; k = k->next)
        k->id = k->loadedId;
    for (Object* c = firstChild_; c; c = c->nextSibling_)
        c->AdoptLoadedIds();
}
