// Record reading and round trip shared by the fuzz targets of object records.
#include "fuzz/FuzzRecords.h"

#include "fuzz/FuzzSupport.h"
#include "scene/object/ChunkIO.h"

// Each record's type picks the object to create, which then reads its own body. A failure deletes
// only the object at hand; those read before it stay in the scene until the caller deletes the
// scene.
OSIErr FuzzReadRecords(OSIFile* f, int32_t size) {
    return ReadChunkList(f, size, [f](uint32_t type, int32_t body, bool* known) -> OSIErr {
        *known = true;
        Object* o = Object::Create(type);
        if (!o) return kOSIErrMemory;
        if (!Object::IsInScene(o)) {
            delete o;
            return kChunkErrDamaged;
        }
        if (OSIErr err = o->Read(f, body)) {
            delete o; // as the document reader does
            return err;
        }
        return kOSINoErr;
    });
}

void FuzzRecordRoundTrip(const std::string& path, const std::string& name,
                         const std::function<void(Object*)>& exercise) {
    OSIFile f;
    (void)f.SetPath(path);
    if (f.Open(0) != kOSINoErr) return;
    const OSIErr err = FuzzReadRecords(&f, int32_t(f.Length()));
    (void)f.Close();
    if (err != kOSINoErr) {
        // A failed record leaves nothing of itself behind.
        Object::DeleteScene();
        return;
    }
    const std::string outPath = FuzzScratchFolder() + "/" + name + ".out";
    OSIFile out;
    (void)out.SetPath(outPath);
    FuzzTrap(out.Open(1) != kOSINoErr);
    int32_t total = 0;
    for (Object* o = Object::RootList(); o; o = o->GetNextSibling()) {
        exercise(o);
        int32_t expected = 0;
        const int32_t start = out.Position();
        // The pass with a null file only adds up the size, and the real write must advance the
        // file by exactly that: from position 40 with an expected 24, it must end at 64.
        FuzzTrap(o->Write(nullptr, &expected, 0xFFFFFFFF) != kOSINoErr);
        FuzzTrap(o->Write(&out, nullptr, 0xFFFFFFFF) != kOSINoErr);
        FuzzTrap(out.Position() - start != expected);
        // The sum becomes the body size for reading the file again.
        total += expected;
    }
    (void)out.Truncate();
    (void)out.Close();
    // Emptied before reading back, so the originals do not mix with the objects read again.
    Object::DeleteScene();
    // What was written reads back.
    OSIFile again;
    (void)again.SetPath(outPath);
    FuzzTrap(again.Open(0) != kOSINoErr);
    FuzzTrap(FuzzReadRecords(&again, total) != kOSINoErr);
    (void)again.Close();
    Object::DeleteScene();
}
