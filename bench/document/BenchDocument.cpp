// Document write and read speed for scenes holding one grid mesh of the vertex counts given as
// arguments (90000, 360000, 1000000 and 4410000, a grid of 2,100 x 2,100, when none; twice as
// many faces, one key): SaveDocument through its temporary file and rename, with and without
// the flush to the disk, next to fwrite
// of the same bytes with and without fsync; ReadDocument into a fresh scene next to fread of the
// same file. Then OpenMesh writing and reading the same grid as binary PLY and as its own .om
// (its connectivity built on read), next to the document's write without the flush and its
// read. Prints MB/s and milliseconds (median of three runs) and, last, the ratio lines.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "geometry/mesh/Mesh.h"
#include "platform/io/OSIReplaceFile.h"
#include "scene/camera/Camera.h"
#include "scene/document/Document.h"
#include "scene/document/Project.h"
#include "scene/light/Light.h"
#include "scene/world/World.h"

#ifdef QV_HAVE_OPENMESH
#include <OpenMesh/Core/IO/MeshIO.hh>
#include <OpenMesh/Core/Mesh/TriMesh_ArrayKernelT.hh>
#include <OpenMesh/Core/System/omstream.hh>
#endif

namespace {
void Fail(const char* what, int err) {
    std::fprintf(stderr, "bench_document: %s failed: %d\n", what, err);
    std::exit(1);
}

// A new project at path holding a side x side grid mesh with one key.
void MakeScene(const OSIFileSpec& path, int32_t side) {
    if (OSIErr err = ResetProject(path)) Fail("reset", err);
    Mesh* mesh = Mesh::Create(side * side, 2 * (side - 1) * (side - 1));
    if (!mesh) Fail("mesh", 257);
    int32_t i = 0;
    for (MeshVertex* v = mesh->vertices; v; v = v->next, ++i)
        v->position = {float(i % side), float(i / side), 0.0f};
    MeshFace* f = mesh->faces;
    for (int32_t y = 0; y + 1 < side; ++y) {
        for (int32_t x = 0; x + 1 < side; ++x) {
            const intptr_t a = y * side + x, b = a + 1, c = a + side, d = c + 1;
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
}

double Save(bool sync) {
    OSIReplaceFile::SetSyncForBenchmarks(sync);
    Project::Instance()->documentModified = 1;
    const auto t0 = bench::Clock::now();
    if (OSIErr err = SaveDocument()) Fail("save", err);
    const double s = bench::Seconds(t0);
    OSIReplaceFile::SetSyncForBenchmarks(true);
    return s;
}

double Read(const OSIFileSpec& path) {
    const auto t0 = bench::Clock::now();
    if (OSIErr err = ReadDocument(path)) Fail("read", err);
    const double s = bench::Seconds(t0);
    return s;
}

std::vector<char> Contents(const std::string& path) {
    std::vector<char> bytes(std::filesystem::file_size(path));
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f || std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) Fail("load", 1);
    std::fclose(f);
    return bytes;
}

// fwrite of the bytes to a new file, with fsync or without, then the rename over the target.
double PeerWrite(const std::vector<char>& bytes, const std::string& path, bool sync) {
    const std::string temp = path + ".peer";
    const auto t0 = bench::Clock::now();
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) Fail("fwrite", 1);
    if (std::fflush(f) != 0 || (sync && fsync(fileno(f)) != 0)) Fail("fsync", 1);
    std::fclose(f);
    if (std::rename(temp.c_str(), path.c_str()) != 0) Fail("rename", 1);
    return bench::Seconds(t0);
}

double PeerRead(const std::string& path, std::vector<char>* into) {
    const auto t0 = bench::Clock::now();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f || std::fread(into->data(), 1, into->size(), f) != into->size()) Fail("fread", 1);
    std::fclose(f);
    return bench::Seconds(t0);
}

#ifdef QV_HAVE_OPENMESH
using OMesh = OpenMesh::TriMesh_ArrayKernelT<>;

// The grid of MakeScene as OpenMesh's mesh: the same positions and triangles.
void MakePeerGrid(OMesh* m, int32_t side) {
    std::vector<OMesh::VertexHandle> v;
    v.reserve(size_t(side) * size_t(side));
    for (int32_t i = 0; i < side * side; ++i)
        v.push_back(m->add_vertex(OMesh::Point(float(i % side), float(i / side), 0.0f)));
    for (int32_t y = 0; y + 1 < side; ++y) {
        for (int32_t x = 0; x + 1 < side; ++x) {
            const size_t a = size_t(y) * side + x, b = a + 1, c = a + side, d = c + 1;
            m->add_face(v[a], v[b], v[d]);
            m->add_face(v[a], v[d], v[c]);
        }
    }
}

// OpenMesh's binary PLY and .om of the grid: write and read times (medians of three), the read
// into a fresh mesh with its halfedges built, next to the document's unflushed save and read.
void RunOpenMesh(const std::string& folder, int32_t side, double oursWrite, double oursRead,
                 bench::Ratios* ratios) {
    omlog().disable(); // the .om writer logs its byte count
    OMesh grid;
    MakePeerGrid(&grid, side);
    const int64_t faces = int64_t(grid.n_faces());
    for (const char* ext : {"ply", "om"}) {
        const std::string path = folder + "/peer." + ext;
        const OpenMesh::IO::Options binary = OpenMesh::IO::Options::Binary;
        const std::vector<double> t =
            bench::Medians3({[&] {
                                 const auto t0 = bench::Clock::now();
                                 if (!OpenMesh::IO::write_mesh(grid, path, binary))
                                     Fail("OpenMesh write", 1);
                                 return bench::Seconds(t0);
                             },
                             [&] {
                                 OMesh in;
                                 OpenMesh::IO::Options opt = binary;
                                 const auto t0 = bench::Clock::now();
                                 if (!OpenMesh::IO::read_mesh(in, path, opt))
                                     Fail("OpenMesh read", 1);
                                 const double s = bench::Seconds(t0);
                                 if (int64_t(in.n_faces()) != faces)
                                     Fail("OpenMesh read back another mesh", 1);
                                 return s;
                             }});
        const double mb = double(std::filesystem::file_size(path)) / 1e6;
        const std::string name = std::string(ext) == "ply" ? "binary PLY" : ".om";
        std::printf("  OpenMesh %-10s (%.1f MB)  write %8.1f ms   read %8.1f ms   (document: "
                    "write %8.1f ms, read %8.1f ms)\n",
                    name.c_str(), mb, 1e3 * t[0], 1e3 * t[1], 1e3 * oursWrite, 1e3 * oursRead);
        const std::string size = std::to_string(side * side) + " vertices";
        ratios->AddTimes("document write without fsync, " + size, "OpenMesh write " + name,
                         oursWrite, t[0]);
        ratios->AddTimes("document read, " + size, "OpenMesh read " + name, oursRead, t[1]);
        std::remove(path.c_str());
    }
}
#endif

void RunSize(const std::string& folder, int32_t vertices, bench::Ratios* ratios) {
    const int32_t side = std::max(2, int32_t(std::lround(std::sqrt(double(vertices)))));
    OSIFileSpec path;
    (void)path.SetPath(folder + "/doc.cmf");
    const std::string peerPath = folder + "/peer.cmf";
    MakeScene(path, side);
    Save(true);
    const std::vector<char> bytes = Contents(folder + "/doc.cmf");
    std::vector<char> readBack(bytes.size());
    const double mb = double(bytes.size()) / 1e6;
    // In turns: [0] save with flush, [1] fwrite + fsync, [2] save without, [3] fwrite alone.
    const std::vector<double> writes = bench::Medians3(
        {[&] { return Save(true); }, [&] { return PeerWrite(bytes, peerPath, true); },
         [&] { return Save(false); }, [&] { return PeerWrite(bytes, peerPath, false); }});
    if (Contents(folder + "/doc.cmf") != bytes)
        Fail("saving the same scene again gave other bytes", 1);
    if (OSIErr err = CloseDocument()) Fail("close", err);
    const std::vector<double> reads =
        bench::Medians3({[&] {
                             const double s = Read(path);
                             if (OSIErr err = CloseDocument()) Fail("close", err);
                             return s;
                         },
                         [&] { return PeerRead(folder + "/doc.cmf", &readBack); }});
    std::printf("\ndocument of %.1f MB (%d vertices, %d faces, one key), MB/s\n", mb, side * side,
                2 * (side - 1) * (side - 1));
    std::printf("  write, flushed    %9.1f   fwrite + fsync %9.1f\n", mb / writes[0],
                mb / writes[1]);
    std::printf("  write, unflushed  %9.1f   fwrite         %9.1f\n", mb / writes[2],
                mb / writes[3]);
    std::printf("  read              %9.1f   fread          %9.1f\n", mb / reads[0], mb / reads[1]);
    const std::string size = std::to_string(int(std::lround(mb))) + " MB";
    ratios->AddTimes("document write with fsync, " + size, "fwrite + fsync", writes[0], writes[1]);
    ratios->AddTimes("document write without fsync, " + size, "fwrite", writes[2], writes[3]);
    ratios->AddTimes("document read, " + size, "fread", reads[0], reads[1]);
    std::remove(peerPath.c_str());
#ifdef QV_HAVE_OPENMESH
    RunOpenMesh(folder, side, writes[2], reads[0], ratios);
#endif
}
} // namespace

int main(int argc, char** argv) {
    std::vector<int32_t> sizes;
    for (int i = 1; i < argc; ++i) {
        const long n = std::strtol(argv[i], nullptr, 10);
        if (n < 4 || n > 50000000) {
            std::fprintf(stderr, "usage: bench_document [vertices...]\n");
            return 2;
        }
        sizes.push_back(int32_t(n));
    }
    if (sizes.empty()) sizes = {90000, 360000, 1000000, 4410000};
    Mesh::RegisterType();
    Camera::RegisterTypes();
    Light::RegisterTypes();
    Project::RegisterType();
    World::RegisterType();
    const std::string folder =
        std::filesystem::temp_directory_path() / ("qv_bench_document_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    OSISetUserResourceFolder(folder + "/user");
    bench::Ratios ratios;
    for (int32_t n : sizes)
        RunSize(folder, n, &ratios);
    std::filesystem::remove_all(folder);
    ratios.Print();
    return 0;
}
