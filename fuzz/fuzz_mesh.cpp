// Mesh and subdivision-surface records read from bytes as a document body is read: counts,
// faces, mask weights, snap points, keyframes, the real material and nested children, at the
// production count limits. A record that reads must write back with a size pass equal to the
// bytes written, read again, and take the geometry services.
#include <cstdint>
#include <string>

#include "fuzz/FuzzRecords.h"
#include "fuzz/FuzzSupport.h"
#include "geometry/mesh/Mesh.h"
#include "geometry/tin/Tin.h"
#include "materials/shader/Shader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool setUp = [] {
        Mesh::RegisterType();
        Tin::RegisterType();
        Shader::RegisterType();
        return true;
    }();
    (void)setUp;
    FuzzRecordRoundTrip(FuzzWriteFile("mesh.bin", data, size), "mesh", [](Object* o) {
        o->Update();
        (void)o->SetTime(0.5f, 0xFFFFFFFF);
        FuzzTrap(o->BuildFaceTree(0) != kOSINoErr);
        o->FreeFaceTree();
        if (o->BuildEdgeList() == kOSINoErr) o->FreeEdgeList();
    });
    return 0;
}
