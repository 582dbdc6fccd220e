// Object records read from bytes as a document body is read: top-level records made by the
// factory, chunk lists, keyframes, materials and nested children. Whatever is read must also
// write back with a size pass equal to the bytes written.
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "tests/scene/SceneTestObjects.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static scenetest::TestTypes types;
    const std::string path = FuzzWriteFile("records.bin", data, size);
    {
        OSIFile f;
        (void)f.SetPath(path);
        if (f.Open(0) != kOSINoErr) return 0;
        const OSIErr err = scenetest::ReadRecords(&f, int32_t(size));
        (void)f.Close();
        if (err == kOSINoErr) {
            OSIFile out;
            (void)out.SetPath(FuzzScratchFolder() + "/records.out");
            if (out.Open(1) == kOSINoErr) {
                for (Object* o = Object::RootList(); o; o = o->GetNextSibling()) {
                    int32_t expected = 0;
                    const int32_t start = out.Position();
                    if (o->Write(nullptr, &expected, 0xFFFFFFFF) != kOSINoErr) __builtin_trap();
                    if (o->Write(&out, nullptr, 0xFFFFFFFF) != kOSINoErr) __builtin_trap();
                    if (out.Position() - start != expected) __builtin_trap();
                }
                (void)out.Close();
            }
        }
    }
    Object::DeleteScene();
    return 0;
}
