// Mesh and subdivision-surface records read from bytes as a document body is read: counts,
// faces, mask weights, snap points, keyframes, the real material and nested children, at the
// production count limits. A record that reads must write back with a size pass equal to the
// bytes written, read again, and take the geometry services.
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "geometry/mesh/Mesh.h"
#include "geometry/tin/Tin.h"
#include "materials/shader/Shader.h"

namespace {
[[nodiscard]] OSIErr ReadMeshRecords(OSIFile* f, int32_t size) {
    int32_t left = size;
    while (left > 0) {
        if (left < kChunkHeaderSize) return kChunkErrDamaged;
        uint32_t type = 0;
        int32_t body = 0;
        if (OSIErr err = f->ReadLong(&type)) return err;
        if (OSIErr err = f->ReadLong(&body)) return err;
        left -= kChunkHeaderSize;
        if (body < 0 || body > left) return kChunkErrDamaged;
        left -= body;
        Object* o = Object::Create(type);
        if (!o) return kOSIErrMemory;
        // Only scene objects stand at the top, as in a document: a material there would live in
        // no list.
        if (!Object::IsInScene(o)) {
            delete o;
            return kChunkErrDamaged;
        }
        const int32_t end = f->Position() + body;
        if (OSIErr err = o->Read(f, body)) {
            delete o; // as the document reader does
            return err;
        }
        if (f->Position() != end) {
            if (OSIErr err = f->Seek(0, end)) return err;
        }
    }
    return kOSINoErr;
}

void Trap(bool failed) {
    if (failed) __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool setUp = [] {
        Mesh::RegisterType();
        Tin::RegisterType();
        Shader::RegisterType();
        return true;
    }();
    (void)setUp;
    const std::string path = FuzzWriteFile("mesh.bin", data, size);
    OSIFile f;
    (void)f.SetPath(path);
    if (f.Open(0) != kOSINoErr) return 0;
    const OSIErr err = ReadMeshRecords(&f, int32_t(size));
    (void)f.Close();
    if (err != kOSINoErr) {
        // A failed record leaves nothing of itself behind.
        Object::DeleteScene();
        return 0;
    }
    OSIFile out;
    (void)out.SetPath(FuzzScratchFolder() + "/mesh.out");
    Trap(out.Open(1) != kOSINoErr);
    int32_t total = 0;
    for (Object* o = Object::RootList(); o; o = o->GetNextSibling()) {
        o->Update();
        (void)o->SetTime(0.5f, 0xFFFFFFFF);
        Trap(o->BuildFaceTree(0) != kOSINoErr);
        o->FreeFaceTree();
        if (o->BuildEdgeList() == kOSINoErr) o->FreeEdgeList();
        int32_t expected = 0;
        const int32_t start = out.Position();
        Trap(o->Write(nullptr, &expected, 0xFFFFFFFF) != kOSINoErr);
        Trap(o->Write(&out, nullptr, 0xFFFFFFFF) != kOSINoErr);
        Trap(out.Position() - start != expected);
        total += expected;
    }
    (void)out.Truncate();
    (void)out.Close();
    Object::DeleteScene();
    // What was written reads back.
    OSIFile again;
    (void)again.SetPath(FuzzScratchFolder() + "/mesh.out");
    Trap(again.Open(0) != kOSINoErr);
    Trap(ReadMeshRecords(&again, total) != kOSINoErr);
    (void)again.Close();
    Object::DeleteScene();
    return 0;
}
