// Large imports as the import command runs them: generated EPS files of 10,000 and 100,000
// separate filled triangles, of 10,000 and 100,000 triangles each a hair right of the last, of
// one closed path of 30,000 points, of 10,000 nested squares, of
// 30,000 triangles fanned about one corner and of one path of 300,000 points in rows whose steps
// back cross the row before (extruded outlines), and OBJ
// files of one polygon of 300,000 corners (a unit circle, its corners closer than the
// triangulation's nearness tolerance reaches), of 10,000 groups of one triangle and of one
// polygon of 1,000,000 corners repeating a triangle's three (a loop closes at each), and of a
// height grid of 2,100 x 2,100 vertices (8.8 M triangles, past any fixed count). Each import
// runs in a process of its own with the program's plug-in libraries (skorvi, wumbric) and
// materials: ImportWithPlugIns, from the importer reading the file to the meshes in the scene
// with their hierarchy and the undo step (the polygon import dialog is not shown: nothing would
// answer it). Before it, the importer's reading alone is timed. Prints seconds, processor time,
// peak resident memory and the faces and vertices made (median of three runs) and, last, the
// ratio of each goal to its time (above 1: met). An argument picks the inputs whose description
// contains it ("EPS", "groups", ...).
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/common/BenchProgram.h"
#include "io/import/Import3D.h"
#include "io/import/ImportNodes.h"
#include "io/plugins/PlugInHost.h"
#include "materials/shader/Shader.h"
#include "platform/io/PlugInRecord.h"
#include "plugins/eps/EPSImport.h"
#include "plugins/obj/ObjImport.h"
#include "scene/document/Undo.h"
#include "scene/object/Object.h"

namespace {
using Importer = int32_t (*)(int32_t, PIImport3DParams*);

struct Figures {
    double seconds = -1;
    double readSeconds = -1; // the importer reading alone
    double cpuSeconds = -1;  // every thread's
    long peakKiB = -1;
    long long faces = -1, vertices = -1;
    int undoSteps = -1;
};

void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// count filled triangles of side 1, offset on a grid of 200 columns two units apart.
std::string TrianglesEPS(int count) {
    std::string s = "%!PS-Adobe-3.0 EPSF-3.0\n";
    char line[96];
    for (int i = 0; i < count; ++i) {
        const int x = 2 * (i % 200), y = 2 * (i / 200);
        std::snprintf(line, sizeof line, "%d %d m %d %d L %d %d L f\n", x, y, x + 1, y, x + 1,
                      y + 1);
        s += line;
    }
    return s;
}

// One closed path of `points` points round a circle of radius 1000.
std::string PathEPS(int points) {
    std::string s = "%!PS-Adobe-3.0 EPSF-3.0\n";
    char line[64];
    for (int i = 0; i < points; ++i) {
        const double a = 2.0 * M_PI * i / points;
        std::snprintf(line, sizeof line, "%.3f %.3f %s\n", 1000.0 * std::cos(a),
                      1000.0 * std::sin(a), i == 0 ? "m" : "L");
        s += line;
    }
    return s + "f\n";
}

// Degenerate drawings, which once froze the import: count copies of one filled triangle, count
// triangles each 0.0001 right of the last or up and right of it, and one filled path of count
// identical curves.
const char kDrawingHead[] =
    "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 100\n%%EndProlog\n0 g\n";

std::string StackedEPS(int count) {
    std::string s = kDrawingHead;
    for (int i = 0; i < count; ++i)
        s += "0 0 m 1 0 L 1 1 L f\n";
    return s;
}

std::string OverlappingEPS(int count) {
    std::string s = kDrawingHead;
    char line[96];
    for (int k = 0; k < count; ++k) {
        std::snprintf(line, sizeof line, "%.4f 0 m %.4f 0 L %.4f 1 L f\n", k * 1e-4, 1 + k * 1e-4,
                      1 + k * 1e-4);
        s += line;
    }
    return s;
}

// count triangles each 0.0001 up and right of the last: their long sides all lie on one line.
std::string DiagonalEPS(int count) {
    std::string s = kDrawingHead;
    char line[96];
    for (int k = 0; k < count; ++k) {
        const double d = k * 1e-4;
        std::snprintf(line, sizeof line, "%.4f %.4f m %.4f %.4f L %.4f %.4f L f\n", d, d, 1 + d, d,
                      1 + d, 1 + d);
        s += line;
    }
    return s;
}

// count squares, each inside the last: every first corner lies inside all the larger squares.
std::string ConcentricEPS(int count) {
    std::string s = kDrawingHead;
    char line[128];
    for (int k = 0; k < count; ++k) {
        const int far = 2 * count - k;
        std::snprintf(line, sizeof line, "%d %d m %d %d L %d %d L %d %d L f\n", k, k, far, k, far,
                      far, k, far);
        s += line;
    }
    return s;
}

// count triangles sharing the corner (0, 0), their far corners at radius 50 and at the angles
// k / count and k / count + 0.5 (radians): each overlaps the many after it.
std::string FanEPS(int count) {
    std::string s = kDrawingHead;
    char line[128];
    for (int k = 0; k < count; ++k) {
        const double a = double(k) / count, b = a + 0.5;
        std::snprintf(line, sizeof line, "0 0 m %f %f L %f %f L f\n", 50 * std::cos(a),
                      50 * std::sin(a), 50 * std::cos(b), 50 * std::sin(b));
        s += line;
    }
    return s;
}

std::string CurvesEPS(int count) {
    std::string s = std::string(kDrawingHead) + "0 0 m\n";
    for (int i = 0; i < count; ++i)
        s += "1 2 3 4 5 6 c\n";
    return s + "f\n";
}

// One filled path of `points` points in rows of 1,000: each row runs left to right one unit up
// from the last, so the step back to the next row's start crosses the row before.
std::string RowsEPS(int points) {
    std::string s = std::string(kDrawingHead) + "0 0 m\n";
    char line[32];
    for (int k = 0; k < points; ++k) {
        std::snprintf(line, sizeof line, "%d %d L\n", k % 1000, k / 1000);
        s += line;
    }
    return s + "f\n";
}

std::string CircleOBJ(int corners) {
    std::string s;
    char line[64];
    for (int i = 0; i < corners; ++i) {
        const double a = 2.0 * M_PI * i / corners;
        std::snprintf(line, sizeof line, "v %.6f %.6f 0\n", std::cos(a), std::sin(a));
        s += line;
    }
    s += "f";
    for (int i = 1; i <= corners; ++i) {
        std::snprintf(line, sizeof line, " %d", i);
        s += line;
    }
    return s + "\n";
}

std::string RepeatedCornersOBJ(int corners) {
    std::string s = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf";
    for (int i = 0; i < corners / 3; ++i)
        s += " 1 2 3";
    return s + "\n";
}

std::string GroupsOBJ(int groups) {
    std::string s;
    char line[128];
    for (int g = 0; g < groups; ++g) {
        const int x = g % 100, y = g / 100;
        std::snprintf(line, sizeof line, "g part%d\nv %d %d 0\nv %d %d 0\nv %d %d 0\nf -3 -2 -1\n",
                      g, x, y, x + 1, y, x, y + 1);
        s += line;
    }
    return s;
}

// A height grid of side x side vertices, two triangles a cell, as a scan or a terrain comes.
std::string GridOBJ(int side) {
    std::string s = "g Terrain\n";
    char line[64];
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            std::snprintf(line, sizeof line, "v %d %d %d\n", x, y, (x * 7 + y * 3) % 11);
            s += line;
        }
    for (int y = 0; y + 1 < side; ++y)
        for (int x = 0; x + 1 < side; ++x) {
            const int a = y * side + x + 1, b = a + 1, c = a + side, d = c + 1;
            std::snprintf(line, sizeof line, "f %d %d %d\nf %d %d %d\n", a, b, d, a, d, c);
            s += line;
        }
    return s;
}

void CountMeshes(Object* o, Figures* f) {
    for (; o; o = o->GetNextSibling()) {
        f->faces += o->CountFaces(false);
        f->vertices += o->CountVertices(false);
        CountMeshes(o->GetFirstChild(), f);
    }
}

// The importer's reading alone: the file into import nodes, which are then freed.
double ReadOnce(const std::string& path, Importer importer) {
    PIFile file{};
    file.path.length = uint8_t(path.size());
    std::memcpy(file.path.text, path.data(), path.size());
    ClearImportRootList();
    PIImport3DParams block{PlugInHostCallback, &file};
    const bench::Clock::time_point from = bench::Clock::now();
    const int32_t result = importer(int32_t(sizeof block), &block);
    const double seconds = bench::Seconds(from);
    FreeImportedObjects(ImportRootList());
    ClearImportRootList();
    return result == 0 ? seconds : -1.0;
}

// The program's import plug-ins and materials, as the program registers them at start-up.
bool LoadImporters() {
    Shader::RegisterType();
    const std::filesystem::path folder =
        std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "Quelvaris" /
        "PlugIn";
    for (const char* name : {"skorvi.so", "wumbric.so"}) {
        OSIFileSpec library;
        if (library.SetPath((folder / name).string()) || !PlugInRecord::InitFromLibrary(library))
            return false;
    }
    for (PlugInRecord* r = PlugInsOfKind(0xFFFFFFFF); r; r = r->queryNext)
        if (r->fromLibrary) QueryPlugIn(r);
    return true;
}

// The whole import of one file, in the child process: the reading alone, then the import.
Figures ImportOnce(const std::string& path, Importer importer) {
    bench::ScratchProgram program("bench-import"); // a fresh folder for the undo levels
    Figures f;
    if (!LoadImporters()) return f;
    f.readSeconds = ReadOnce(path, importer);
    OSIFileSpec spec;
    if (f.readSeconds < 0 || spec.SetPath(path)) return Figures{};
    const UndoRing before = UndoGetRing();
    const bench::Clock::time_point from = bench::Clock::now();
    const double cpuFrom = bench::ProcessCpuSeconds();
    if (ImportWithPlugIns(spec) != 0) return Figures{};
    f.seconds = bench::Seconds(from);
    f.cpuSeconds = bench::ProcessCpuSeconds() - cpuFrom;
    f.peakKiB = bench::PeakResidentKiB();
    f.undoSteps = UndoGetRing().current != before.current ? 1 : 0;
    f.faces = f.vertices = 0;
    CountMeshes(Object::RootList(), &f);
    Object::DeleteScene();
    return f;
}

Figures ImportInChild(const std::string& path, Importer importer) {
    return bench::InChildProcess<Figures>([&] { return ImportOnce(path, importer); });
}

struct Input {
    const char* what;
    const char* name;
    std::function<std::string()> text;
    Importer importer;
    double goalSeconds;
    bool showPeak;
};
} // namespace

int main(int argc, char** argv) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("bench-import-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const Input inputs[] = {
        {"EPS, 10,000 triangles", "triangles-10k.eps", [] { return TrianglesEPS(10000); },
         eps::OnImport3D, 2.0, true},
        {"EPS, 100,000 triangles", "triangles-100k.eps", [] { return TrianglesEPS(100000); },
         eps::OnImport3D, 15.0, false},
        {"EPS, one path of 30,000 points", "path-30k.eps", [] { return PathEPS(30000); },
         eps::OnImport3D, 1.0, false},
        {"EPS, 30,000 stacked triangles", "stacked-30k.eps", [] { return StackedEPS(30000); },
         eps::OnImport3D, 6.0, false},
        {"EPS, 10,000 overlapping triangles", "overlapping-10k.eps",
         [] { return OverlappingEPS(10000); }, eps::OnImport3D, 2.0, false},
        {"EPS, 100,000 overlapping triangles", "overlapping-100k.eps",
         [] { return OverlappingEPS(100000); }, eps::OnImport3D, 30.0, false},
        {"EPS, 10,000 diagonally overlapping triangles", "diagonal-10k.eps",
         [] { return DiagonalEPS(10000); }, eps::OnImport3D, 2.0, false},
        {"EPS, 10,000 concentric squares", "concentric-10k.eps",
         [] { return ConcentricEPS(10000); }, eps::OnImport3D, 2.0, false},
        {"EPS, 10,000 triangles fanned about one corner", "fan-10k.eps",
         [] { return FanEPS(10000); }, eps::OnImport3D, 2.0, false},
        {"EPS, 30,000 triangles fanned about one corner", "fan-30k.eps",
         [] { return FanEPS(30000); }, eps::OnImport3D, 6.0, false},
        {"EPS, one path of 30,000 identical curves", "curves-30k.eps",
         [] { return CurvesEPS(30000); }, eps::OnImport3D, 3.0, false},
        {"EPS, one path of 300,000 points in rows", "rows-300k.eps", [] { return RowsEPS(300000); },
         eps::OnImport3D, 10.0, false},
        {"OBJ, one polygon of 300,000 corners", "circle-300k.obj", [] { return CircleOBJ(300000); },
         obj::OnImport3D, 1.0, false},
        {"OBJ, 10,000 groups of a triangle", "groups-10k.obj", [] { return GroupsOBJ(10000); },
         obj::OnImport3D, 1.0, false},
        {"OBJ, one polygon of 1,000,000 repeated corners", "repeated-1m.obj",
         [] { return RepeatedCornersOBJ(1000000); }, obj::OnImport3D, 3.0, false},
        {"OBJ, a 2,100 x 2,100 grid", "grid-2100.obj", [] { return GridOBJ(2100); },
         obj::OnImport3D, 10.0, false},
    };
    bench::Ratios ratios;
    int failures = 0;
    for (const Input& in : inputs) {
        if (argc > 1 && !std::strstr(in.what, argv[1])) continue;
        const std::string path = (folder / in.name).string();
        Write(path, in.text());
        std::vector<Figures> runs;
        for (int round = 0; round < 3; ++round) {
            runs.push_back(ImportInChild(path, in.importer));
            const Figures& f = runs.back();
            if (f.seconds < 0) {
                std::fprintf(stderr, "bench_import: importing %s failed\n", in.name);
                ++failures;
                break;
            }
            std::printf("import, %-36s %8.3f s (processor %.3f s; reading alone %.3f s), peak "
                        "%7.1f MB, %lld faces, %lld vertices, %d undo step\n",
                        in.what, f.seconds, f.cpuSeconds, f.readSeconds, double(f.peakKiB) / 1024.0,
                        f.faces, f.vertices, f.undoSteps);
            std::fflush(stdout);
        }
        if (runs.back().seconds < 0) continue;
        std::vector<double> seconds, peaks;
        for (const Figures& f : runs) {
            seconds.push_back(f.seconds);
            peaks.push_back(double(f.peakKiB) / 1024.0);
        }
        std::sort(seconds.begin(), seconds.end());
        std::sort(peaks.begin(), peaks.end());
        std::printf("import, %s, median: %.3f s (goal: under %.0f s), %.2f MB of file", in.what,
                    seconds[1], in.goalSeconds, double(std::filesystem::file_size(path)) / 1e6);
        if (in.showPeak) std::printf(", peak %.1f MB (goal: under 500 MB)", peaks[1]);
        std::printf("\n");
        char goal[32];
        std::snprintf(goal, sizeof goal, "goal %.0f s", in.goalSeconds);
        ratios.AddTimes(std::string("import, ") + in.what, goal, seconds[1], in.goalSeconds);
        std::filesystem::remove(path);
    }
    std::filesystem::remove_all(folder);
    ratios.Print();
    return failures ? 1 : 0;
}
