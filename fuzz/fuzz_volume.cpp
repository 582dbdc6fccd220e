// Wax and BioSphere records read from bytes as a document body is read: grid counts and sizes,
// lattice sizes, keyframes with their field values or blob elements, a material and nested
// children. A record that reads must evaluate, take
// the mesh services and editing, write back with a size pass equal to the bytes written, and
// read again.
#include <cstdint>
#include <new>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "geometry/blob/BioSphere.h"
#include "geometry/volume/Wax.h"
#include "tests/scene/SceneTestObjects.h"

namespace {
OSIErr ReadRecords(OSIFile* f, int32_t size) {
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
        Wax::RegisterType();
        Wax::SetRecordLimit(1000);
        BioSphere::RegisterType();
        BioSphere::SetRecordLimit(1000);
        BioSphere::SetDefaultGridSize(8);
        Object::RegisterType(
            "SHDR"_4cc, []() -> Object* { return new (std::nothrow) scenetest::TestMaterial; });
        return true;
    }();
    (void)setUp;
    const std::string path = FuzzWriteFile("volume.bin", data, size);
    OSIFile f;
    (void)f.SetPath(path);
    if (f.Open(0) != kOSINoErr) return 0;
    const OSIErr err = ReadRecords(&f, int32_t(size));
    (void)f.Close();
    if (err != kOSINoErr) {
        Object::DeleteScene();
        return 0;
    }
    OSIFile out;
    (void)out.SetPath(FuzzScratchFolder() + "/volume.out");
    Trap(out.Open(1) != kOSINoErr);
    int32_t total = 0;
    for (Object* o = Object::RootList(); o; o = o->GetNextSibling()) {
        Trap(o->SetTime(0.5f, 0xFFFFFFFF) != kOSINoErr);
        Trap(o->BuildFaceTree(0) != kOSINoErr);
        o->FreeFaceTree();
        if (o->BuildEdgeList() == kOSINoErr) o->FreeEdgeList();
        if (o->BeginEditing() == kOSINoErr) {
            OSIBox3 box;
            o->GetBounds(nullptr, &box);
            o->ShadeVertices({0, 0, 1}, OSIMatrix().SetIdentity(), 0);
            Trap(o->EndEditing() != kOSINoErr);
        }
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
    OSIFile again;
    (void)again.SetPath(FuzzScratchFolder() + "/volume.out");
    Trap(again.Open(0) != kOSINoErr);
    Trap(ReadRecords(&again, total) != kOSINoErr);
    (void)again.Close();
    Object::DeleteScene();
    return 0;
}
