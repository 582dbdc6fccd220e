// The same 100,000-triangle sphere drawn flat, smooth, textured and depth-tested through
// SoftDraw and through OpenGL on Mesa (llvmpipe with one thread and with its default thread
// count), at the frame sizes given as arguments (WxH; 1024x768 when none). The OpenGL side is a
// fair peer: its frame sets the state once and sends the vertices straight to the GL entry
// points, with the texture uploaded once before the timing. Prints triangles/s and Mpixel/s,
// how far the two pictures differ, and, last, the ratio lines (median of three runs).
// Mpixel/s counts the sphere's pixels in the finished frame (what a viewer sees), per second.
// An OpenGL frame includes glFinish and the copy of the frame into the target image.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "platform/draw/OSIContext.h"
#include "platform/draw/OSIContextOpenGL.h"
#include "platform/host/gl/OSIHostGL.h"
#include "platform/image/OSIImage.h"

namespace {
constexpr int kSlices = 250, kStacks = 200; // 2 x 250 x 200 = 100,000 triangles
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
    std::unique_ptr<OSIImage> picture; // the last frame
};

// The frame's projection and view, the same on both sides.
void Place(OSIContext& c) {
    c.SetMatrixMode(0);
    c.LoadIdentity();
    c.SetProjection(0, 0.8f, 20.0f);
    c.SetMatrixMode(1);
    c.LoadIdentity();
    c.Translate(0, 0, -2.6f);
    c.Rotate(0.4f, 1, 0, 0);
}

// One SoftDraw frame through the context, as the program draws.
bool SoftFrame(OSIContext& c, Mode mode, const std::vector<Vert>& tris) {
    if (c.BeginFrame(0, 0, 0) != 0) return false;
    c.SetDepthTest(mode == Mode::kDepth);
    c.SetCulling(mode != Mode::kDepth); // depth-tested: both halves, the depth test decides
    c.SetSmoothShading(mode != Mode::kFlat);
    c.SetTexturing(mode == Mode::kTextured);
    c.SetDither(false);
    c.SetTextureFilter(0);
    Place(c);
    c.Begin(OSIContext::kTriangles);
    for (const Vert& v : tris) {
        c.Color(v.rgb[0], v.rgb[1], v.rgb[2], 1.0f);
        c.TexCoord(v.uv[0], v.uv[1]);
        c.Vertex(v.p);
    }
    c.End();
    c.EndFrame();
    return true;
}

// One OpenGL frame: the context makes the surface current, clears and reads back; state is set
// once and the vertices go straight to the entry points.
bool GLFrame(OSIContext& c, Mode mode, const std::vector<Vert>& tris) {
    if (c.BeginFrame(0, 0, 0) != 0) return false;
    const OSIGLEntryPoints& gl = OSIGL();
    auto flag = [&](uint32_t cap, bool on) { on ? gl.Enable(cap) : gl.Disable(cap); };
    flag(kGLDepthTest, mode == Mode::kDepth);
    flag(kGLCullFace, mode != Mode::kDepth);
    flag(kGLTexture2D, mode == Mode::kTextured);
    flag(kGLDither, false);
    gl.ShadeModel(mode != Mode::kFlat ? kGLSmooth : kGLFlat);
    Place(c);
    gl.Begin(OSIContext::kTriangles);
    for (const Vert& v : tris) {
        gl.Color4f(v.rgb[0], v.rgb[1], v.rgb[2], 1.0f);
        gl.TexCoord2f(v.uv[0], v.uv[1]);
        gl.Vertex3f(v.p[0], v.p[1], v.p[2]);
    }
    gl.End();
    c.EndFrame();
    return true;
}

// The checker texture's pixels for the GL upload: bottom row first, bytes R, G, B, A.
std::vector<uint8_t> GLTexturePixels(const OSIImage& t) {
    std::vector<uint8_t> out;
    for (int32_t y = t.Height() - 1; y >= 0; --y) {
        for (int32_t x = 0; x < t.Width(); ++x) {
            const uint32_t p = t.Row(y)[x];
            out.insert(out.end(),
                       {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(p >> 24)});
        }
    }
    return out;
}

struct Side {
    std::unique_ptr<OSIImage> image;
    std::unique_ptr<OSIContext> context;
};

Side MakeSide(int renderer, int width, int height) {
    Side s;
    s.image.reset(OSIImage::Create(width, height));
    if (!s.image) return s;
    try {
        s.context.reset(OSIContext::CreateForImage(s.image.get(), renderer));
    } catch (int) {
    }
    // Without a GL context the software renderer stands in: no peer then.
    if (s.context && renderer == 1 && s.context->GetName().Std() != "OpenGL") s.context.reset();
    return s;
}

// Three timed runs of at least a second each; the median.
Result Measure(Side& side, bool gl, Mode mode, const std::vector<Vert>& tris) {
    Result r;
    if (!side.context) return r;
    auto frame = [&] {
        return gl ? GLFrame(*side.context, mode, tris) : SoftFrame(*side.context, mode, tris);
    };
    if (!frame()) return r; // warm-up (shader compilation in the GL driver)
    const OSIImage& image = *side.image;
    int64_t covered = 0;
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x)
            covered += image.Row(y)[x] != 0;
    const double rate = bench::Median3([&] {
        int frames = 0;
        const auto start = bench::Clock::now();
        double seconds = 0;
        while (frames < 3 || seconds < 1.0) {
            frame();
            ++frames;
            seconds = bench::Seconds(start);
        }
        return frames / seconds;
    });
    r.trianglesPerSecond = kTriangles * rate;
    r.mpixelsPerSecond = double(covered) * rate / 1e6;
    r.picture.reset(OSIImage::Create(image.Width(), image.Height()));
    if (r.picture) {
        for (int32_t y = 0; y < image.Height(); ++y)
            for (int32_t x = 0; x < image.Width(); ++x)
                r.picture->Row(y)[x] = image.Row(y)[x];
    }
    return r;
}

// How far two pictures differ: the share of pixels that differ in any channel and the mean
// absolute difference per channel (0 to 255) over all pixels.
void PrintDifference(const OSIImage* a, const OSIImage* b) {
    if (!a || !b) return;
    int64_t differing = 0, sum = 0;
    const int64_t n = int64_t(a->Width()) * a->Height();
    for (int32_t y = 0; y < a->Height(); ++y) {
        for (int32_t x = 0; x < a->Width(); ++x) {
            const uint32_t p = a->Row(y)[x], q = b->Row(y)[x];
            int d = 0;
            for (int shift : {0, 8, 16})
                d += std::abs(int((p >> shift) & 255) - int((q >> shift) & 255));
            differing += d != 0;
            sum += d;
        }
    }
    std::printf(" %7.2f %% %6.2f", 100.0 * double(differing) / double(n),
                double(sum) / (3.0 * double(n)));
}

std::unique_ptr<OSIImage> Checker() {
    std::unique_ptr<OSIImage> t(OSIImage::Create(256, 256));
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            t->Row(y)[x] = ((x / 32 + y / 32) & 1) ? 0xFFF0E0C0u : 0xFF406080u;
    return t;
}

void RunSize(int width, int height, const std::vector<Vert>& tris, const OSIImage& texture,
             bench::Ratios* ratios) {
    Result results[3][4];
    Side soft = MakeSide(0, width, height);
    if (soft.context) soft.context->SetTexture(texture);
    for (int m = 0; m < 4; ++m)
        results[0][m] = Measure(soft, false, Mode(m), tris);
    // llvmpipe reads its thread count when the display is opened.
    const char* threadSettings[2] = {"1", nullptr};
    bool haveGL = false;
    const std::vector<uint8_t> glTexture = GLTexturePixels(texture);
    for (int t = 0; t < 2; ++t) {
        if (threadSettings[t])
            setenv("LP_NUM_THREADS", threadSettings[t], 1);
        else
            unsetenv("LP_NUM_THREADS");
        if (OSILoadOpenGL() != 0) break;
        haveGL = true;
        {
            Side gl = MakeSide(1, width, height);
            // The texture goes up once, in a first frame outside the timing.
            if (gl.context && gl.context->BeginFrame(0, 0, 0) == 0) {
                OSIGL().TexImage2D(kGLTexture2D, 0, 4, texture.Width(), texture.Height(), 0,
                                   kGLRGBA, kGLUnsignedByte, glTexture.data());
                OSIGL().TexParameteri(kGLTexture2D, kGLTextureMinFilter, kGLNearest);
                OSIGL().TexParameteri(kGLTexture2D, kGLTextureMagFilter, kGLNearest);
                gl.context->EndFrame();
            }
            for (int m = 0; m < 4; ++m)
                results[1 + t][m] = Measure(gl, true, Mode(m), tris);
        }
        OSIUnloadOpenGL();
    }
    std::printf("\n%d triangles, %d x %d\n", kTriangles, width, height);
    std::printf("%-13s %24s %24s %24s %18s\n", "", "SoftDraw", "OpenGL llvmpipe 1 thread",
                "OpenGL llvmpipe default", "SoftDraw vs GL");
    std::printf("%-13s %12s %11s %12s %11s %12s %11s %9s %8s\n", "mode", "Mtri/s", "Mpix/s",
                "Mtri/s", "Mpix/s", "Mtri/s", "Mpix/s", "pixels", "mean");
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    for (int m = 0; m < 4; ++m) {
        std::printf("%-13s", kModeNames[m]);
        for (int r = 0; r < 3; ++r)
            std::printf(" %12.3f %11.1f", results[r][m].trianglesPerSecond / 1e6,
                        results[r][m].mpixelsPerSecond);
        PrintDifference(results[0][m].picture.get(), results[1][m].picture.get());
        std::printf("\n");
        if (!haveGL) continue;
        ratios->AddSpeeds(std::string(kModeNames[m]) + ", " + size, "GL llvmpipe 1 thread",
                          results[0][m].trianglesPerSecond, results[1][m].trianglesPerSecond);
        ratios->AddSpeeds(std::string(kModeNames[m]) + ", " + size, "GL llvmpipe default",
                          results[0][m].trianglesPerSecond, results[2][m].trianglesPerSecond);
    }
    if (!haveGL) std::printf("OpenGL: not available on this machine (EGL could not be loaded)\n");
}
} // namespace

int main(int argc, char** argv) {
    std::vector<std::pair<int, int>> sizes;
    for (int i = 1; i < argc; ++i) {
        int w = 0, h = 0;
        if (std::sscanf(argv[i], "%dx%d", &w, &h) != 2 || w < 16 || h < 16 || w > 8192 ||
            h > 8192) {
            std::fprintf(stderr, "usage: bench_raster [WIDTHxHEIGHT...]\n");
            return 2;
        }
        sizes.push_back({w, h});
    }
    if (sizes.empty()) sizes = {{1024, 768}};
    const std::vector<Vert> tris = Sphere();
    const auto texture = Checker();
    bench::Ratios ratios;
    for (const auto& [w, h] : sizes)
        RunSize(w, h, tris, *texture, &ratios);
    std::printf("(SoftDraw vs GL: share of pixels that differ from the one-thread GL picture, and "
                "the mean difference per channel)\n");
    ratios.Print();
    return 0;
}
