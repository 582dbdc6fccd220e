// meshgen OUT: writes the stock meshes into OUT/DATA/: R0100 sphere, R0101 cylinder, R0102 box,
// R0105 cone (8194 points of three big-endian floats each) and R0200, the face table they share
// (16384 faces of three big-endian vertex indices). Refuses to write a shape that is not a closed
// surface of positive volume.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "buildtools/meshgen/StockShapes.h"

using namespace meshgen;

namespace {
void PutWord(std::vector<uint8_t>& out, uint32_t w) {
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(uint8_t(w >> s));
}

bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(f);
}

// Every directed edge once and its reverse once (closed, consistently wound), and a positive
// signed volume.
bool IsClosedOutward(const std::vector<Point>& p, const std::vector<Face>& faces) {
    std::map<std::pair<int32_t, int32_t>, int> directed;
    double volume = 0.0;
    for (const Face& f : faces) {
        for (int k = 0; k < 3; ++k) {
            if (f[k] == f[(k + 1) % 3]) return false;
            if (++directed[{f[k], f[(k + 1) % 3]}] > 1) return false;
        }
        const Point &a = p[size_t(f[0])], &b = p[size_t(f[1])], &c = p[size_t(f[2])];
        volume += (double(a[0]) * (double(b[1]) * c[2] - double(b[2]) * c[1]) -
                   double(a[1]) * (double(b[0]) * c[2] - double(b[2]) * c[0]) +
                   double(a[2]) * (double(b[0]) * c[1] - double(b[1]) * c[0])) /
                  6.0;
    }
    for (const auto& [edge, n] : directed) {
        if (!directed.count({edge.second, edge.first})) return false;
    }
    return volume > 0.0;
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: meshgen OUT\n");
        return 2;
    }
    const std::filesystem::path dir = std::filesystem::path(argv[1]) / "DATA";
    std::filesystem::create_directories(dir);
    const std::vector<Face> faces = SharedFaces();
    std::vector<uint8_t> table;
    for (const Face& f : faces) {
        for (int32_t i : f)
            PutWord(table, uint32_t(i));
    }
    if (!WriteFile(dir / "R0200.RES", table)) return 1;
    const std::pair<int, Shape> shapes[] = {
        {100, Shape::Sphere}, {101, Shape::Cylinder}, {102, Shape::Box}, {105, Shape::Cone}};
    for (const auto& [number, shape] : shapes) {
        const std::vector<Point> points = ShapeVertices(shape);
        if (!IsClosedOutward(points, faces)) {
            std::fprintf(stderr, "meshgen: stock mesh %d is not a closed outward surface\n",
                         number);
            return 1;
        }
        std::vector<uint8_t> bytes;
        for (const Point& q : points) {
            for (float c : q) {
                uint32_t w;
                std::memcpy(&w, &c, 4);
                PutWord(bytes, w);
            }
        }
        char name[16];
        std::snprintf(name, sizeof name, "R%04d.RES", number);
        if (!WriteFile(dir / name, bytes)) return 1;
    }
    return 0;
}
