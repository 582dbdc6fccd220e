// OBJ import speed: a generated OBJ file of a grid of triangles (1M faces unless an argument
// gives another count) read by the plug-in wumbric's importer through the program's host
// callback (its two passes and the nodes' vertex lists), the host's mesh build from those nodes
// timed on its own, and assimp's OBJ importer reading the same file (no post-processing). Prints
// seconds and faces per second (median of three runs) and, last, the ratio lines.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include "bench/BenchSupport.h"
#include "geometry/mesh/Mesh.h"
#include "io/import/Import3D.h"
#include "io/import/ImportNodes.h"
#include "io/plugins/PlugInHost.h"
#include "plugins/obj/ObjImport.h"

namespace {
void Fail(const char* what) {
    std::fprintf(stderr, "bench_obj_import: %s failed\n", what);
    std::exit(1);
}

// A grid of columns x rows squares, two triangles each, with texture coordinates, in the
// exporter's layout (one group, relative references).
void WriteGrid(const std::string& path, int columns, int rows) {
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) Fail("writing the file");
    std::fprintf(f, "# grid\nmtllib grid.MTL\n\ng grid\n\nusemtl none\n\n");
    const int n = (columns + 1) * (rows + 1);
    for (int i = 0; i < n; ++i)
        std::fprintf(f, "v %.4f %.4f %.4f\n", (i % (columns + 1)) * 0.01,
                     (i / (columns + 1)) * 0.01, (i % 7) * 0.001);
    std::fprintf(f, "\n\n");
    for (int i = 0; i < n; ++i)
        std::fprintf(f, "vt %.4f %.4f\n", double(i % (columns + 1)) / columns,
                     double(i / (columns + 1)) / rows);
    std::fprintf(f, "\n\n");
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) {
            const int a = y * (columns + 1) + x + 1, b = a + 1, c = a + columns + 1, d = c + 1;
            std::fprintf(f, "f %d/%d %d/%d %d/%d\nf %d/%d %d/%d %d/%d\n", a, a, b, b, d, d, a, a, d,
                         d, c, c);
        }
    std::fclose(f);
}

int64_t Polygons(const PIObject* node) {
    int64_t n = 0;
    for (; node; node = node->next) {
        for (int32_t w = 0; w < node->wordCount; w += node->words[w] + 1)
            ++n;
        n += Polygons(node->child);
    }
    return n;
}
} // namespace

int main(int argc, char** argv) {
    const int64_t faces = argc > 1 ? std::atoll(argv[1]) : 1000000;
    const int columns = 1000, rows = int((faces / 2 + columns - 1) / columns);
    const int64_t made = int64_t(2) * columns * rows;
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("bench-obj-" + std::to_string(getpid()) + ".obj"))
                                 .string();
    WriteGrid(path, columns, rows);
    const double megabytes = double(std::filesystem::file_size(path)) / 1e6;
    std::printf("bench_obj_import: %lld faces, %d vertices, %.1f MB of OBJ\n", (long long)made,
                (columns + 1) * (rows + 1), megabytes);

    PIFile file{};
    file.path.length = uint8_t(path.size());
    std::memcpy(file.path.text, path.data(), path.size());

    double buildSeconds = 0;
    auto ours = [&]() {
        ClearImportRootList();
        PIImport3DParams block{PlugInHostCallback, &file};
        const auto from = bench::Clock::now();
        if (obj::OnImport3D(int32_t(sizeof block), &block) != 0) Fail("wumbric");
        const double s = bench::Seconds(from);
        PIObject* roots = ImportRootList();
        ClearImportRootList();
        if (Polygons(roots) != made) Fail("wumbric's face count");
        const auto build = bench::Clock::now();
        Mesh* mesh = MeshFromImportedObject(roots);
        buildSeconds = bench::Seconds(build);
        if (!mesh || mesh->CountFaces(false) != made) Fail("the host's mesh build");
        delete mesh;
        FreeImportedObjects(roots);
        return s;
    };
    double builds[3];
    int run = 0;
    auto oursWithBuild = [&]() {
        const double s = ours();
        builds[run++ % 3] = buildSeconds;
        return s;
    };
    auto theirs = [&]() {
        Assimp::Importer importer;
        const auto from = bench::Clock::now();
        const aiScene* scene = importer.ReadFile(path, 0);
        const double s = bench::Seconds(from);
        if (!scene) Fail("assimp");
        int64_t n = 0;
        for (unsigned m = 0; m < scene->mNumMeshes; ++m)
            n += scene->mMeshes[m]->mNumFaces;
        if (n != made) Fail("assimp's face count");
        return s;
    };
    const std::vector<double> medians = bench::Medians3({oursWithBuild, theirs});
    std::sort(builds, builds + 3);
    std::filesystem::remove(path);

    auto line = [&](const char* what, double s) {
        std::printf("%-40s %8.3f s %12.0f faces/s\n", what, s, double(made) / s);
    };
    line("wumbric: parse and nodes", medians[0]);
    line("host: mesh build from the nodes", builds[1]);
    line("wumbric and the host's mesh build", medians[0] + builds[1]);
    line("assimp: OBJ importer", medians[1]);
    bench::Ratios ratios;
    ratios.AddTimes("OBJ import: parse and nodes", "assimp ReadFile", medians[0], medians[1]);
    ratios.AddTimes("OBJ import: with the host's mesh build", "assimp ReadFile",
                    medians[0] + builds[1], medians[1]);
    ratios.Print();
    return 0;
}
