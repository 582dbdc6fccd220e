// CMF 1.0 mesh files read from arbitrary bytes by the import handler's two passes (the undo step
// it then records is left out: it writes files). A file that reads gives one mesh tree whose
// every face corner is one of its own mesh's vertices.
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "geometry/mesh/Mesh.h"
#include "io/documents/CMF1File.h"

namespace {
bool CornersAreOwn(Object* o) {
    for (MeshFace* f = o->faces; f; f = f->next)
        for (const MeshCorner& c : f->corner) {
            bool found = false;
            for (MeshVertex* v = o->vertices; v && !found; v = v->next)
                found = v == c.vertex;
            if (!found) return false;
        }
    for (Object* c = o->GetFirstChild(); c; c = c->GetNextSibling())
        if (!CornersAreOwn(c)) return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = [] {
        Mesh::RegisterType();
        return true;
    }();
    (void)registered;
    OSIFile file;
    (void)file.SetPath(FuzzWriteFile("mesh.cmf", data, size));
    if (file.Open(0) != kOSINoErr) return 0;
    Mesh* mesh = Mesh::Create(0, 0);
    if (!mesh) return 0;
    OSIErr err = ReadCMF1Chunks(&file, mesh);
    if (!err) err = ReadCMF1Hierarchy(&file, mesh);
    (void)file.Close();
    FuzzTrap(!err && !CornersAreOwn(mesh));
    Object::DeleteScene();
    return 0;
}
