// Writes the document of the volume tools' smoke test through the program's document writer: a
// camera, a light, a ball of wax (40 samples a side over 200 units, radius 50) and a BioSphere
// of one blob (named "Wax" and "Blob"), each with a key at time 0.
//   volumedoc <path>
#include <cmath>
#include <cstdio>

#include "geometry/blob/BioSphere.h"
#include "geometry/volume/Wax.h"
#include "platform/host/kernel/HostFileNames.h"
#include "scene/camera/Camera.h"
#include "scene/document/Document.h"
#include "scene/light/LightKinds.h"

namespace {
bool Keyed(Object* o) {
    return o && o->SetKeyFrameAt(0.0f, kKeyPartsAll) == kOSINoErr;
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: volumedoc <path>\n");
        return 2;
    }
    // The command line holds the system's bytes; the program's calls take its text.
    OSIFile file;
    if (file.SetPath(HostProgramName(argv[1])) || file.Create(kDocumentFileType) ||
        ResetProject(file)) {
        std::fprintf(stderr, "volumedoc: cannot make %s\n", argv[1]);
        return 1;
    }
    Wax* wax = Wax::Create(40, 40, 40);
    if (!Keyed(Camera::Create()) || !Keyed(LightParallel::Create()) || !wax) return 1;
    wax->size = {200, 200, 200};
    const float c = 19.5f, r = 50.0f * 39.0f / 200.0f; // in samples
    FieldGrid& g = *wax->grid;
    for (int y = 0; y < g.ny; ++y)
        for (int z = 0; z < g.nz; ++z)
            for (int x = 0; x < g.nx; ++x) {
                const bool outer =
                    x == 0 || y == 0 || z == 0 || x == g.nx - 1 || y == g.ny - 1 || z == g.nz - 1;
                const float d = std::sqrt((x - c) * (x - c) + (y - c) * (y - c) + (z - c) * (z - c));
                g.Values()[g.Index(x, y, z)] = outer ? -1.0f : std::fmax(-1.0f, std::fmin(1.0f, r - d));
            }
    wax->Regenerate();
    wax->name = "Wax";
    BioSphere* blob = BioSphere::Create();
    if (!blob) return 1;
    blob->name = "Blob";
    if (!Keyed(wax) || !Keyed(blob)) return 1;
    if (OSIErr err = SaveSceneCMF2(file)) {
        std::fprintf(stderr, "volumedoc: writing %s failed (%d)\n", argv[1], int(err));
        return 1;
    }
    return 0;
}
