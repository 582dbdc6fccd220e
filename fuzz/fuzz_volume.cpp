// Wax and BioSphere records read from bytes as a document body is read: grid counts and sizes,
// lattice sizes, keyframes with their field values or blob elements, a material and nested
// children. A record that reads must evaluate, take the mesh services and editing, write back
// with a size pass equal to the bytes written, and read again.
#include <cstdint>
#include <new>
#include <string>

#include "fuzz/FuzzRecords.h"
#include "fuzz/FuzzSupport.h"
#include "geometry/blob/BioSphere.h"
#include "geometry/volume/Wax.h"
#include "tests/scene/SceneTestObjects.h"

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
    FuzzRecordRoundTrip(FuzzWriteFile("volume.bin", data, size), "volume", [](Object* o) {
        FuzzTrap(o->SetTime(0.5f, 0xFFFFFFFF) != kOSINoErr);
        FuzzTrap(o->BuildFaceTree(0) != kOSINoErr);
        o->FreeFaceTree();
        if (o->BuildEdgeList() == kOSINoErr) o->FreeEdgeList();
        if (o->BeginEditing() == kOSINoErr) {
            OSIBox3 box;
            o->GetBounds(nullptr, &box);
            o->ShadeVertices({0, 0, 1}, OSIMatrix().SetIdentity(), 0);
            FuzzTrap(o->EndEditing() != kOSINoErr);
        }
    });
    return 0;
}
