// The same 100,000-triangle sphere at 1024 x 768 drawn flat, smooth, textured and depth-tested
// through SoftDraw and through the OpenGL context on Mesa (llvmpipe with one thread and with its
// default thread count). Prints triangles/s and Mpixel/s side by side.
// Mpixel/s counts the sphere's pixels in the finished frame (what a viewer sees), per second.
// An OpenGL frame includes glFinish and the copy of the frame into the target image.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/draw/OSIContext.h"
#include "platform/draw/OSIContextOpenGL.h"
#include "platform/image/OSIImage.h"

namespace {
constexpr int kWidth = 1024, kHeight = 768;
constexpr int kSlices = 250, kStacks = 200;  // 2 x 250 x 200 = 100,000 triangles
constexpr int kTriangles = 2 * kSlices * kStacks;

struct Vert {
    float p[3];
    float rgb[3];
    float uv[2];
};

std::vector<Vert> Sphere() {
    std::vector<Vert> grid;
    for (int i = 0; i <= kStacks; ++i) {
        const double phi = M_PI * i / kStacks;
        for (int j = 0; j <= kSlices; ++j) {
            const double theta = 2 * M_PI * j / kSlices;
            const float n[3] = {float(std::sin(phi) * std::cos(theta)), float(std::cos(phi)),
                                float(std::sin(phi) * std::sin(theta))};
            const float light = std::max(0.0f, 0.5f * n[0] + 0.6f * n[1] + 0.62f * n[2]);
            const float k = 0.2f + 0.8f * light;
            grid.push_back({{n[0], n[1], n[2]},
                            {k, k * 0.85f, k * 0.7f},
                            {float(j) / kSlices * 4, float(i) / kStacks * 2}});
        }
    }
    // Separate triangles, counter-clockwise seen from outside.
    std::vector<Vert> tris;
    tris.reserve(size_t(kTriangles) * 3);
    auto at = [&](int i, int j) { return grid[size_t(i) * (kSlices + 1) + j]; };
    for (int i = 0; i < kStacks; ++i)
        for (int j = 0; j < kSlices; ++j) {
            tris.insert(tris.end(), {at(i, j), at(i, j + 1), at(i + 1, j)});
            tris.insert(tris.end(), {at(i, j + 1), at(i + 1, j + 1), at(i + 1, j)});
        }
    return tris;
}

enum class Mode { kFlat, kSmooth, kTextured, kDepth };
const char* const kModeNames[] = {"flat", "smooth", "textured", "depth-tested"};

struct Result {
    double trianglesPerSecond = 0, mpixelsPerSecond = 0;
};

Result Measure(int renderer, Mode mode, const std::vector<Vert>& tris, const OSIImage& texture) {
    std::unique_ptr<OSIImage> image(OSIImage::Create(kWidth, kHeight));
    std::unique_ptr<OSIContext> c;
    try {
        c.reset(OSIContext::CreateForImage(image.get(), renderer));
    } catch (int) {
    }
    if (!c) return {};
    if (mode == Mode::kTextured) c->SetTexture(texture);
    auto frame = [&] {
        if (c->BeginFrame(0, 0, 0) != 0) return false;
        c->SetDepthTest(mode == Mode::kDepth);
        c->SetCulling(mode != Mode::kDepth);  // depth-tested: both halves, the depth test decides
        c->SetSmoothShading(mode != Mode::kFlat);
        c->SetTexturing(mode == Mode::kTextured);
        c->SetDither(false);
        c->SetTextureFilter(0);
        c->SetMatrixMode(0);
        c->LoadIdentity();
        c->SetProjection(0, 0.8f, 20.0f);
        c->SetMatrixMode(1);
        c->LoadIdentity();
        c->Translate(0, 0, -2.6f);
        c->Rotate(0.4f, 1, 0, 0);
        c->Begin(OSIContext::kTriangles);
        for (const Vert& v : tris) {
            c->Color(v.rgb[0], v.rgb[1], v.rgb[2], 1.0f);
            c->TexCoord(v.uv[0], v.uv[1]);
            c->Vertex(v.p);
        }
        c->End();
        c->EndFrame();
        return true;
    };
    if (!frame()) return {};  // warm-up (shader compilation in the GL driver)
    int64_t covered = 0;
    for (int32_t i = 0; i < kWidth * kHeight; ++i) covered += image->GetPixels()[i] != 0;
    int frames = 0;
    const auto start = std::chrono::steady_clock::now();
    double seconds = 0;
    while (frames < 3 || seconds < 1.0) {
        frame();
        ++frames;
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    return {double(kTriangles) * frames / seconds, double(covered) * frames / seconds / 1e6};
}

std::unique_ptr<OSIImage> Checker() {
    std::unique_ptr<OSIImage> t(OSIImage::Create(256, 256));
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            t->Row(y)[x] = ((x / 32 + y / 32) & 1) ? 0xFFF0E0C0u : 0xFF406080u;
    return t;
}
}  // namespace

int main() {
    const std::vector<Vert> tris = Sphere();
    const auto texture = Checker();
    Result results[3][4];
    for (int m = 0; m < 4; ++m) results[0][m] = Measure(0, Mode(m), tris, *texture);
    // llvmpipe reads its thread count when the display is opened.
    const char* threadSettings[2] = {"1", nullptr};
    bool haveGL = false;
    for (int t = 0; t < 2; ++t) {
        if (threadSettings[t]) setenv("LP_NUM_THREADS", threadSettings[t], 1);
        else unsetenv("LP_NUM_THREADS");
        if (OSILoadOpenGL() != 0) break;
        haveGL = true;
        for (int m = 0; m < 4; ++m) results[1 + t][m] = Measure(1, Mode(m), tris, *texture);
        OSIUnloadOpenGL();
    }
    std::printf("%d triangles, %d x %d\n", kTriangles, kWidth, kHeight);
    std::printf("%-13s %24s %24s %24s\n", "", "SoftDraw", "OpenGL llvmpipe 1 thread",
                "OpenGL llvmpipe default");
    std::printf("%-13s %12s %11s %12s %11s %12s %11s\n", "mode", "Mtri/s", "Mpix/s", "Mtri/s",
                "Mpix/s", "Mtri/s", "Mpix/s");
    for (int m = 0; m < 4; ++m) {
        std::printf("%-13s", kModeNames[m]);
        for (int r = 0; r < 3; ++r)
            std::printf(" %12.3f %11.1f", results[r][m].trianglesPerSecond / 1e6,
                        results[r][m].mpixelsPerSecond);
        std::printf("\n");
    }
    if (!haveGL) std::printf("OpenGL: not available on this machine (EGL could not be loaded)\n");
    return 0;
}
