// Growth of the outline extrusion the polygon import runs on an EPS drawing (its points centred on
// their mean in floats, the import dialog's opening settings): drawings of many contours at
// 10,000, 30,000 and 100,000 contours, each as drawn, turned by 45 degrees and mirrored. The
// families are those of the import benchmark and the outline tests (triangles each a hair right
// of the last or up and right of it, nested squares, diamonds, triangles and crossed
// quadrilaterals, a fan about one corner) and a plate with square holes in a row, a column, two
// columns and along a diagonal. Prints the seconds, processor seconds and user processor seconds
// of each size (median of three) and, last, the growth of user processor time (a busy machine's
// zeroing of the pages given inflates the system's) from each size to the next as ours / peer
// ratios against a peer that grows four times: above 1 is under x4. Arguments: a word the family
// names must contain ("diamonds", "column", ...), and "full" for 10,000, 30,000 and 100,000 (by
// default 3,000, 10,000 and 30,000, which `make bench` runs) or one count alone.
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "geometry/outline/FlattenPresets.h"
#include "geometry/outline/Outline.h"
#include "geometry/outline/OutlineExtrusion.h"
#include "scene/object/MeshRecords.h"

namespace {
struct XY {
    double x, y;
};
using Drawing = std::vector<std::vector<XY>>; // closed polygons of lines

Drawing OverlappingTriangles(int n) {
    Drawing d;
    for (int k = 0; k < n; ++k) {
        const double x = k * 1e-4;
        d.push_back({{x, 0}, {1 + x, 0}, {1 + x, 1}});
    }
    return d;
}

Drawing DiagonalTriangles(int n) {
    Drawing d;
    for (int k = 0; k < n; ++k) {
        const double s = k * 1e-4;
        d.push_back({{s, s}, {1 + s, s}, {1 + s, 1 + s}});
    }
    return d;
}

Drawing ConcentricSquares(int n) {
    Drawing d;
    for (int k = 0; k < n; ++k) {
        const double a = k, b = 2.0 * n - k;
        d.push_back({{a, a}, {b, a}, {b, b}, {a, b}});
    }
    return d;
}

Drawing ConcentricDiamonds(int n) {
    Drawing d;
    for (int k = 0; k < n; ++k) {
        const double r = n - k;
        d.push_back({{-r, 0}, {0, -r}, {r, 0}, {0, r}});
    }
    return d;
}

// Each inside the last, scaled about a point inside them all.
Drawing NestedTriangles(int n) {
    Drawing d;
    for (int k = 0; k < n; ++k) {
        const double r = n - k;
        d.push_back({{-r, -r}, {r, -r}, {0, r}});
    }
    return d;
}

Drawing NestedBowTies(int n) {
    Drawing d;
    for (int k = 0; k < n; ++k) {
        const double a = k, b = 2.0 * n - k;
        d.push_back({{a, a}, {b, b}, {b, a}, {a, b}});
    }
    return d;
}

Drawing Fan(int n) {
    Drawing d;
    for (int k = 0; k < n; ++k) {
        const double a = double(k) / n, b = a + 0.5;
        d.push_back(
            {{0, 0}, {50 * std::cos(a), 50 * std::sin(a)}, {50 * std::cos(b), 50 * std::sin(b)}});
    }
    return d;
}

// A plate with n unit square holes two units apart, at the places `at` gives.
Drawing Plate(int n, const std::function<XY(int)>& at) {
    double x0 = 0, y0 = 0, x1 = 1, y1 = 1;
    Drawing holes;
    for (int k = 0; k < n; ++k) {
        const XY p = at(k);
        holes.push_back({{p.x, p.y}, {p.x + 1, p.y}, {p.x + 1, p.y + 1}, {p.x, p.y + 1}});
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x + 1), y1 = std::max(y1, p.y + 1);
    }
    Drawing d{{{x0 - 1, y0 - 1}, {x1 + 1, y0 - 1}, {x1 + 1, y1 + 1}, {x0 - 1, y1 + 1}}};
    d.insert(d.end(), holes.begin(), holes.end());
    return d;
}

struct Family {
    const char* name;
    std::function<Drawing(int)> make;
};

const Family kFamilies[] = {
    {"overlapping triangles", OverlappingTriangles},
    {"diagonally overlapping triangles", DiagonalTriangles},
    {"concentric squares", ConcentricSquares},
    {"concentric diamonds", ConcentricDiamonds},
    {"nested triangles", NestedTriangles},
    {"nested bow ties", NestedBowTies},
    {"triangles fanned about one corner", Fan},
    {"a plate with holes in a row",
     [](int n) { return Plate(n, [](int k) {
                     return XY{2.0 * k, 0};
                 }); }},
    {"a plate with holes in a column",
     [](int n) { return Plate(n, [](int k) {
                     return XY{0, 2.0 * k};
                 }); }},
    {"a plate with holes in two columns",
     [](int n) { return Plate(n, [](int k) {
                     return XY{2.0 * (k % 2), 2.0 * (k / 2)};
                 }); }},
    {"a plate with holes along a diagonal",
     [](int n) { return Plate(n, [](int k) {
                     return XY{2.0 * k, 2.0 * k};
                 }); }},
};

struct Variant {
    const char* name;
    XY (*map)(XY);
};
const Variant kVariants[] = {
    {"", [](XY p) { return p; }},
    {", turned 45 degrees",
     [](XY p) {
         return XY{(p.x - p.y) * M_SQRT1_2, (p.x + p.y) * M_SQRT1_2};
     }},
    {", mirrored",
     [](XY p) {
         return XY{-p.x, p.y};
     }},
};

struct Figures {
    double seconds = -1;
    double cpuSeconds = -1;  // every thread's, which a busy machine inflates less
    double userSeconds = -1; // of those, outside the system (which zeroes the pages given)
};

double UserSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec) + double(u.ru_utime.tv_usec) * 1e-6;
}

// The drawing as the EPS reader hands it over and the import extrudes it; seconds -1 on failure.
Figures Extrude(const Drawing& drawing, XY (*map)(XY)) {
    double sx = 0.0, sy = 0.0;
    size_t n = 0;
    for (const auto& poly : drawing)
        for (const XY& q : poly) {
            const XY m = map(q);
            sx += float(m.x), sy += float(m.y), ++n;
        }
    const auto centred = [&](const XY& q) {
        const XY m = map(q);
        return XY{double(float(float(m.x) - sx / double(n))),
                  double(float(float(m.y) - sy / double(n)))};
    };
    std::unique_ptr<Outline> o(Outline::Create());
    if (!o) return {};
    for (const auto& poly : drawing) {
        if (o->BeginContour()) return {};
        for (size_t i = 0; i < poly.size(); ++i) {
            const XY a = centred(poly[i]), b = centred(poly[(i + 1) % poly.size()]);
            o->SetSegmentKind(kSegmentLine);
            if (o->AddPoint(a.x, a.y) || o->AddPoint(b.x, b.y)) return {};
        }
        if (o->CloseContour()) return {};
    }
    OutlineExtrusion e;
    e.SetOrientationMode(2);
    e.SetBevelSize(2.0);
    e.SetDepth(50.0);
    e.SetFlattenAngle(double(kFlattenPresetAngle[2]) * 3.14159 * (1.0 / 180.0));
    e.SetFlattenTolerance(kFlattenPresetTolerance[2]);
    e.SetBevelKind(2);
    const bench::Clock::time_point from = bench::Clock::now();
    const double cpuFrom = bench::ProcessCpuSeconds(), userFrom = UserSeconds();
    if (e.Build(o.get())) return {};
    const Figures f{bench::Seconds(from), bench::ProcessCpuSeconds() - cpuFrom,
                    UserSeconds() - userFrom};
    MeshVertex* vertices = e.TakeVertices();
    MeshFace* faces = e.TakeFaces();
    VertexListFree(&vertices);
    FaceListFree(&faces);
    return f;
}
} // namespace

int main(int argc, char** argv) {
    const char* word = nullptr;
    std::vector<int> sizes{3000, 10000, 30000};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "full") == 0)
            sizes = {10000, 30000, 100000};
        else if (std::atoi(argv[i]) > 0)
            sizes = {std::atoi(argv[i])};
        else
            word = argv[i];
    }
    bench::Ratios ratios;
    int failures = 0;
    for (const Family& family : kFamilies) {
        for (const Variant& variant : kVariants) {
            std::string name = family.name;
            name.append(variant.name);
            if (word && name.find(word) == std::string::npos) continue;
            std::vector<double> user;
            for (const int n : sizes) {
                // Each in a process of its own, so that one's memory leaves the next as it was;
                // the median of three.
                std::vector<double> seconds, cpuSeconds, userSeconds;
                for (int round = 0; round < 3; ++round) {
                    const Figures f = bench::InChildProcess<Figures>(
                        [&] { return Extrude(family.make(n), variant.map); });
                    if (f.seconds < 0) break;
                    seconds.push_back(f.seconds);
                    cpuSeconds.push_back(f.cpuSeconds);
                    userSeconds.push_back(f.userSeconds);
                }
                if (seconds.size() < 3) {
                    std::fprintf(stderr, "bench_outline_growth: %s, %d failed\n", name.c_str(), n);
                    ++failures;
                    break;
                }
                std::sort(seconds.begin(), seconds.end());
                std::sort(cpuSeconds.begin(), cpuSeconds.end());
                std::sort(userSeconds.begin(), userSeconds.end());
                std::printf("outline, %s, %d: %.3f s (processor %.3f s, of it user %.3f s)\n",
                            name.c_str(), n, seconds[1], cpuSeconds[1], userSeconds[1]);
                std::fflush(stdout);
                user.push_back(userSeconds[1]);
            }
            for (size_t i = 1; i < user.size(); ++i) {
                char what[160];
                std::snprintf(what, sizeof what, "outline growth, %s, %d to %d", name.c_str(),
                              sizes[i - 1], sizes[i]);
                // Of user processor time, against a peer four times slower at the larger size:
                // above 1, the growth is under x4.
                ratios.AddTimes(what, "x4", user[i] / user[i - 1], 4.0);
            }
        }
    }
    ratios.Print();
    return failures ? 1 : 0;
}
