// Document write and read speed for a scene holding a 1M-vertex mesh (2M faces): SaveDocument
// through its temporary file and rename, then ReadDocument into a fresh scene. Prints MB/s.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/BenchCheck.h"
#include "geometry/mesh/Mesh.h"
#include "scene/camera/Camera.h"
#include "scene/document/Document.h"
#include "scene/document/Project.h"
#include "scene/light/Light.h"
#include "scene/world/World.h"

namespace {
double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}
} // namespace

int main() {
    Mesh::RegisterType();
    Camera::RegisterTypes();
    Light::RegisterTypes();
    Project::RegisterType();
    World::RegisterType();
    const std::string folder = std::filesystem::temp_directory_path() / "qv_bench_document";
    std::filesystem::create_directories(folder);
    OSISetUserResourceFolder(folder + "/user");
    OSIFileSpec path;
    Must(path.SetPath(folder + "/big.cmf"));

    constexpr int32_t kSide = 1000; // kSide x kSide grid: 1M vertices
    if (ResetProject(path)) return 1;
    Mesh* mesh = Mesh::Create(kSide * kSide, 2 * (kSide - 1) * (kSide - 1));
    if (!mesh) return 1;
    int32_t i = 0;
    for (MeshVertex* v = mesh->vertices; v; v = v->next, ++i)
        v->position = {float(i % kSide), float(i / kSide), 0.0f};
    MeshFace* f = mesh->faces;
    for (int32_t y = 0; y + 1 < kSide; ++y) {
        for (int32_t x = 0; x + 1 < kSide; ++x) {
            const intptr_t a = y * kSide + x, b = a + 1, c = a + kSide, d = c + 1;
            f->corner[0].index = a;
            f->corner[1].index = b;
            f->corner[2].index = d;
            f = f->next;
            f->corner[0].index = a;
            f->corner[1].index = d;
            f->corner[2].index = c;
            f = f->next;
        }
    }
    mesh->ResolveFaceVertices();
    mesh->SetKeyFrameAt(0.0f, kKeyPartsAll);
    Project::Instance()->documentModified = 1;

    auto start = std::chrono::steady_clock::now();
    if (OSIErr err = SaveDocument()) {
        std::printf("save failed: %d\n", err);
        return 1;
    }
    const double writeSeconds = Seconds(start);
    const double mb = double(std::filesystem::file_size(folder + "/big.cmf")) / 1e6;
    Must(CloseDocument());

    start = std::chrono::steady_clock::now();
    if (OSIErr err = ReadDocument(path)) {
        std::printf("read failed: %d\n", err);
        return 1;
    }
    const double readSeconds = Seconds(start);
    Must(CloseDocument());
    std::printf("document of %.1f MB (1M-vertex mesh, 2M faces, one key)\n", mb);
    std::printf("  write  %.3f s  %.1f MB/s\n", writeSeconds, mb / writeSeconds);
    std::printf("  read   %.3f s  %.1f MB/s\n", readSeconds, mb / readSeconds);
    std::filesystem::remove_all(folder);
    return 0;
}
