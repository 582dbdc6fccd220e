// The Composer's mesh tools as a press costs them: a press of the weld tool on an exploded
// bumpy sphere and of the decimation tool on the sphere, at 100k and 1M faces, next to the
// kernel called alone and to meshoptimizer (meshopt_generateVertexRemap with its remap applied,
// meshopt_simplify to the face count ours reaches); and a press of the union tool on the
// operands of the Boolean benchmark next to BooleanMeshes called alone. What the press adds to
// its kernel (the replacement in the scene and the undo records, written to the undo level on
// disk) is printed per case as press / kernel. Three runs each; the speed ratios of the runs'
// medians come last.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/BenchSupport.h"
#include "bench/common/BenchChild.h"
#include "bench/common/BenchMeshOpt.h"
#include "bench/common/BenchOperands.h"
#include "geometry/boolean/Boolean.h"
#include "geometry/kernels/MeshKernels.h"
#include "geometry/mesh/Mesh.h"
#include "geometry/mesh/ObjectDuplication.h"
#include "materials/shader/Shader.h"
#include "platform/io/OSIFile.h"
#include "tools/create/CTBoolean.h"
#include "tools/create/CTMeshMan.h"

namespace {
using bench::Clock;
using bench::Indexed;
using bench::Median;
using bench::Millis;

constexpr const char* kBench = "bench_meshman";

// One press of the tool with the object (or the two objects, in order) selected, as a press on
// empty space in a camera view makes it; the milliseconds it took.
double Press(Tool* tool, Object* first, Object* second = nullptr) {
    first->Select(nullptr);
    if (second) second->Select(nullptr);
    ToolContext c{};
    const auto t0 = Clock::now();
    (void)tool->MouseDown(&c);
    (void)tool->MouseUp(&c);
    return Millis(t0, Clock::now());
}

Object* LastRoot() {
    Object* last = Object::RootList();
    while (last && last->GetNextSibling())
        last = last->GetNextSibling();
    return last;
}

void PrintCost(const char* what, double press, double kernel) {
    std::printf("%s: the press adds %.1f ms to the kernel's %.1f ms (press / kernel %.3f)\n", what,
                press - kernel, kernel, kernel > 0 ? press / kernel : 0.0);
}

void MeshTools(int32_t rings, int32_t points, CTMeshManWeld* weld, CTMeshManDecimation* decimate,
               bench::Ratios* ratios) {
    Mesh* source = bench::BumpySphere(rings, points);
    const Indexed src = bench::IndexedOf(source);
    const size_t faces = src.indices.size() / 3;
    const std::string size = std::to_string(faces) + " faces";
    std::printf("\n== bumpy sphere: %zu vertices, %zu faces\n", src.positions.size() / 3, faces);

    // Weld: the exploded sphere, each face with vertices of its own.
    Mesh* loose = ExplodeMesh(source);
    if (!loose) bench::Fail(kBench, "the exploded mesh could not be made");
    const Indexed flat = bench::IndexedOf(loose);
    double kernel[3], press[3], peer[3];
    for (int run = 0; run < 3; ++run) {
        auto t0 = Clock::now();
        Mesh* w = WeldMesh(loose);
        kernel[run] = Millis(t0, Clock::now());
        if (!w) bench::Fail(kBench, "the weld kernel failed");
        const int32_t kept = w->CountVertices(false);
        delete w;
        Mesh* target = ExplodeMesh(source);
        if (!target) bench::Fail(kBench, "the exploded mesh could not be made");
        press[run] = Press(weld, target);
        const int32_t pressed = target->CountVertices(false);
        delete target;
        Indexed welded;
        t0 = Clock::now();
        const size_t unique = bench::PeerWeld(flat, &welded);
        peer[run] = Millis(t0, Clock::now());
        std::printf("run %d  weld %zu vertices: kernel %8.1f ms -> %d   press %8.1f ms -> %d   "
                    "meshopt remap %8.1f ms -> %zu\n",
                    run + 1, flat.positions.size() / 3, kernel[run], kept, press[run], pressed,
                    peer[run], unique);
        if (pressed != kept) bench::Fail(kBench, "the press welded otherwise than the kernel");
    }
    delete loose;
    PrintCost(("weld, " + size).c_str(), Median(press), Median(kernel));
    ratios->AddTimes("weld press, " + size, "weld kernel alone", Median(press), Median(kernel));
    ratios->AddTimes("weld press, " + size, "meshopt VertexRemap+remap", Median(press),
                     Median(peer));
    ratios->AddTimes("weld kernel, " + size, "meshopt VertexRemap+remap", Median(kernel),
                     Median(peer));

    // Decimation of the sphere itself, the peer brought to the same face count.
    for (int run = 0; run < 3; ++run) {
        auto t0 = Clock::now();
        Mesh* d = DecimateMesh(source, decimate->keepBorder);
        kernel[run] = Millis(t0, Clock::now());
        if (!d) bench::Fail(kBench, "the decimation kernel failed");
        const int32_t ours = d->CountFaces(false);
        delete d;
        Mesh* target = MeshDuplicate(source, false);
        if (!target) bench::Fail(kBench, "the copy could not be made");
        press[run] = Press(decimate, target);
        const int32_t pressed = target->CountFaces(false);
        delete target;
        std::vector<unsigned> simplified;
        t0 = Clock::now();
        const size_t theirs = bench::PeerSimplify(src, size_t(ours), &simplified);
        peer[run] = Millis(t0, Clock::now());
        std::printf("run %d  decimate: kernel %8.1f ms -> %d faces   press %8.1f ms -> %d faces   "
                    "meshopt_simplify %8.1f ms -> %zu faces\n",
                    run + 1, kernel[run], ours, press[run], pressed, peer[run], theirs);
        if (pressed != ours) bench::Fail(kBench, "the press decimated otherwise than the kernel");
    }
    delete source;
    PrintCost(("decimate, " + size).c_str(), Median(press), Median(kernel));
    ratios->AddTimes("decimate press, " + size, "decimate kernel alone", Median(press),
                     Median(kernel));
    ratios->AddTimes("decimate press, " + size, "meshopt_simplify", Median(press), Median(peer));
    ratios->AddTimes("decimate kernel, " + size, "meshopt_simplify", Median(kernel), Median(peer));
}

void Unions(CTBooleanAdd* add, bench::Ratios* ratios) {
    for (const bench::OperandSize& s : bench::kOperandSizes) {
        for (const bench::Operands& shape : bench::OperandsOf(s)) {
            const size_t faces = shape.a.indices.size() / 3;
            std::printf("\n== union, %s, %zu + %zu faces\n", shape.name, faces,
                        shape.b.indices.size() / 3);
            double kernel[3], press[3];
            for (int run = 0; run < 3; ++run) {
                Mesh* a = bench::MeshOf(shape.a);
                Mesh* b = bench::MeshOf(shape.b);
                auto t0 = Clock::now();
                Mesh* r = BooleanMeshes(a, b, kBooleanUnion);
                kernel[run] = Millis(t0, Clock::now());
                if (!r) bench::Fail(kBench, "the union kernel failed");
                const int32_t ours = r->CountFaces(false);
                delete r;
                delete a;
                delete b;
                a = bench::MeshOf(shape.a);
                b = bench::MeshOf(shape.b);
                press[run] = Press(add, a, b); // both operands go, the result stays
                Object* result = LastRoot();
                if (result == a || result == b || !result)
                    bench::Fail(kBench, "the union press made nothing");
                const int32_t pressed = result->CountFaces(false);
                delete result;
                std::printf("run %d  kernel %8.1f ms -> %d faces   press %8.1f ms -> %d faces\n",
                            run + 1, kernel[run], ours, press[run], pressed);
                if (pressed != ours) bench::Fail(kBench, "the press combined otherwise");
            }
            const std::string what =
                std::string("union press, ") + shape.name + " " + std::to_string(faces);
            PrintCost(what.c_str(), Median(press), Median(kernel));
            ratios->AddTimes(what, "BooleanMeshes alone", Median(press), Median(kernel));
        }
    }
}
} // namespace

int main() {
    // The tools' icons come from the built program folder beside the bench folder; the undo
    // levels go to a folder of this run's own.
    const std::filesystem::path exe = std::filesystem::canonical("/proc/self/exe");
    OSISetProgramFolder((exe.parent_path().parent_path() / "Quelvaris").string());
    char folder[] = "/tmp/bench_meshman-XXXXXX";
    if (!mkdtemp(folder)) bench::Fail(kBench, "no folder for the undo levels");
    OSISetUserResourceFolder(folder);
    Mesh::RegisterType();
    Shader::RegisterType(); // copies and results take over their source's material
    bench::Ratios ratios;
    {
        CTMeshManWeld weld;
        CTMeshManDecimation decimate;
        CTBooleanAdd add;
        MeshTools(250, 202, &weld, &decimate, &ratios);  // 100 000 faces
        MeshTools(1000, 502, &weld, &decimate, &ratios); // 1 000 000 faces
        Unions(&add, &ratios);
    }
    std::filesystem::remove_all(folder);
    ratios.Print();
    return 0;
}
