/*
 * Checks the software rasterizer's pixel rules for points, lines, triangles, culling, clipping,
 * shading and texturing. Each case draws on a fresh Canvas, which turns pixel positions into eye
 * space, and is judged by the set of non-black pixels or by a check of its own. Separate tests
 * cover texture wrapping and the integer stepper. The background must stay black, and a drawn
 * pixel must not be black, or Drawn cannot see it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "platform/draw/OSIContextSoftDraw.h"
#include "platform/image/OSIImage.h"

namespace {
constexpr int kSize = 32;
using Pixels = std::set<std::pair<int, int>>;  // (x, y)

// A 32 x 32 software context whose eye space maps one unit to one pixel (orthographic), so
// vertices can be given in pixel positions.
struct Canvas {
    // Declared before the context that draws into it, so it is created first and destroyed last.
    std::unique_ptr<OSIImage> image{OSIImage::Create(kSize, kSize)};
    std::unique_ptr<OSIContextSoftDraw> c{OSIContextSoftDraw::CreateForImage(image.get())};

    Canvas() {
        // Starts from a frame of zeros, which Drawn takes as not drawn.
        c->BeginFrame(0, 0, 0);
        c->SetMatrixMode(0);
        c->LoadIdentity();
        // The scale takes 16 units, half the canvas, to 16 * 2 / 32 = 1, the edge of the view. The
        // depth of 100 is the range that the near and far case probes. Mode 1 is selected
        // afterwards, so later matrix calls leave the projection alone.
        c->SetProjection(1, 2.0f / kSize, 100);
        c->SetMatrixMode(1);
        c->LoadIdentity();
        c->Color(1, 1, 1, 1);
    }
    // Pixel position to eye space.
    void V(float px, float py, float z = 0) { c->Vertex(px - kSize / 2, kSize / 2 - py, z); }
    uint32_t At(int x, int y) const { return image->Row(y)[x]; }
    Pixels Drawn() const {
        Pixels p;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if (At(x, y)) p.insert({x, y});
        return p;
    }
    void Triangle(std::initializer_list<std::pair<float, float>> v) {
        c->Begin(OSIContext::kTriangles);
        for (auto [x, y] : v) V(x, y);
        c->End();
    }
    // The corners run counter-clockwise in eye space, where y points up: bottom left, bottom
    // right, top right, top left. Hence v is 0 at the bottom edge y1 and 1 at the top edge y0.
    void Quad(float x0, float y0, float x1, float y1, float u0, float u1) {
        c->Begin(OSIContext::kTriangleFan);
        c->TexCoord(u0, 0), V(x0, y1);
        c->TexCoord(u1, 0), V(x1, y1);
        c->TexCoord(u1, 1), V(x1, y0);
        c->TexCoord(u0, 1), V(x0, y0);
        c->End();
    }
};

// Half-open: x1 itself is left out.
Pixels Row(int y, int x0, int x1) {
    Pixels p;
    for (int x = x0; x < x1; ++x) p.insert({x, y});
    return p;
}

std::string Describe(const Pixels& p) {
    std::string s;
    for (auto [x, y] : p) s += "(" + std::to_string(x) + "," + std::to_string(y) + ")";
    return s;
}

std::unique_ptr<OSIImage> Stripes() {
    // 64 x 64, red = 4 x column: a horizontal ramp that shows where each pixel samples.
    std::unique_ptr<OSIImage> t(OSIImage::Create(64, 64));
    // Blue is full in every texel, so column 0 with red 0 still counts as drawn. The largest red
    // is 63 * 4 = 252.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) t->Row(y)[x] = uint32_t(x * 4) << 16 | 0x00FF;
    return t;
}

struct Case {
    const char* what;
    std::function<void(Canvas&)> draw;
    // Either the exact set of drawn pixels, or a check of its own (returns an error or "").
    Pixels expect;
    // When set, it replaces the comparison with expect, which is then left empty in the table.
    std::function<std::string(Canvas&)> check = nullptr;
};
}  // namespace

TEST(Raster, EdgeCases) {
    const Case cases[] = {
        {"points at near and far are drawn",
         [](Canvas& k) {
             // There is no End here or in the two line cases below, so points and lines must be in
             // the image as soon as their vertices are given.
             k.c->Begin(OSIContext::kPoints);
             k.V(3, 3, 100), k.V(4, 3, -100), k.V(5, 3, 100.5f), k.V(6, 3, -100.5f);
         },
         {{3, 3}, {4, 3}}},
        {"x of -0.5 truncates into column 0, x of the width is dropped",
         [](Canvas& k) {
             k.c->Begin(OSIContext::kPoints);
             k.V(-0.5f, 1), k.V(kSize, 2), k.V(5, kSize);
         },
         {{0, 1}}},
        {"second point at the same depth is not drawn",
         [](Canvas& k) {
             k.c->Begin(OSIContext::kPoints);
             k.c->Color(1, 0, 0, 1), k.V(7, 7);
             k.c->Color(0, 1, 0, 1), k.V(7, 7);
         },
         {},
         [](Canvas& k) { return k.At(7, 7) == 0xFF0000u ? "" : "overwritten"; }},
        {"horizontal line 2 to 7 draws 2 to 6",
         [](Canvas& k) {
             // Lines leave out one end pixel. The case after this one swaps the ends and expects
             // the same pixels, so the gap stays on the right.
             k.c->Begin(OSIContext::kLines);
             k.V(2, 5.5f), k.V(7, 5.5f);
         },
         Row(5, 2, 7)},
        {"the same line right to left",
         [](Canvas& k) {
             k.c->Begin(OSIContext::kLines);
             k.V(7, 5.5f), k.V(2, 5.5f);
         },
         Row(5, 2, 7)},
        {"diagonal (0,0)-(3,3) is y-major, three pixels",
         [](Canvas& k) {
             k.c->Begin(OSIContext::kLines);
             k.V(0, 0), k.V(3, 3);
         },
         {{0, 0}, {1, 1}, {2, 2}}},
        {"line strip of four draws three lines, loop of four draws four",
         [](Canvas& k) {
             k.c->Begin(OSIContext::kLineStrip);
             k.V(1, 1), k.V(5, 1), k.V(5, 5), k.V(1, 5);
             k.c->End();
             k.c->Begin(OSIContext::kLineLoop);
             k.V(11, 1), k.V(15, 1), k.V(15, 5), k.V(11, 5);
             k.c->End();
         },
         {},
         [](Canvas& k) {
             const Pixels d = k.Drawn();
             // The strip leaves the left side open; the loop closes it.
             if (d.count({1, 3}) || !d.count({11, 3})) return Describe(d);
             return std::string(d.count({5, 3}) && d.count({15, 3}) ? "" : Describe(d));
         }},
        {"triangle within one row fills nothing",
         [](Canvas& k) { k.Triangle({{4, 10.2f}, {20, 10.9f}, {12, 10.5f}}); },
         {}},
        {"triangle from row 10 to row 20 fills rows 10 to 19",
         [](Canvas& k) { k.Triangle({{14, 10}, {4, 20}, {24, 20}}); },
         {},
         [](Canvas& k) {
             // Ten distinct rows from 10 to 19 leave no room for a gap. Row 20 is left out, so a
             // triangle starting there would not overlap this one.
             std::set<int> rows;
             for (auto [x, y] : k.Drawn()) rows.insert(y);
             return rows.size() == 10 && *rows.begin() == 10 && *rows.rbegin() == 19
                        ? ""
                        : Describe(k.Drawn());
         }},
        {"culling drops clockwise and zero-area triangles",
         [](Canvas& k) {
             k.c->SetCulling(true);
             k.Triangle({{4, 4}, {20, 4}, {4, 20}});  // clockwise in eye space (y up)
             // Three points on one line, so the area is zero.
             k.Triangle({{4, 4}, {12, 12}, {20, 20}});
         },
         {}},
        {"culling off sends both to the fill",
         [](Canvas& k) {
             // Culling is off because Canvas does not turn it on.
             k.Triangle({{4, 4}, {20, 4}, {4, 20}});
             k.Triangle({{22, 4}, {26, 12}, {30, 20}});  // fill of a line: nothing to see
         },
         {},
         [](Canvas& k) { return k.Drawn().count({6, 6}) ? "" : "clockwise triangle missing"; }},
        {"vertices of mode 7 are dropped",
         [](Canvas& k) {
             k.c->Begin(7);
             // Many vertices without a primitive must neither draw in row 3 nor disturb the point
             // that follows.
             for (int i = 0; i < 1000; ++i) k.V(float(i % 30), 3);
             k.c->End();
             k.c->Begin(OSIContext::kPoints);
             k.V(9, 9);
         },
         {{9, 9}}},
        {"orthographic depth 0 keeps the plane z = 0",
         [](Canvas& k) {
             k.c->SetMatrixMode(0);
             // With depth 0 the range shrinks to a single plane: z = 0 is on it, z = 0.5 is not.
             // The triangle shows that fills work there too.
             k.c->SetProjection(1, 2.0f / kSize, 0);
             k.c->Begin(OSIContext::kPoints);
             k.V(2, 2, 0), k.V(3, 3, 0.5f);
             k.Triangle({{4, 10}, {24, 10}, {14, 12}});
         },
         {},
         [](Canvas& k) {
             const Pixels d = k.Drawn();
             return d.count({2, 2}) && !d.count({3, 3}) && d.count({14, 10}) ? "" : Describe(d);
         }},
        {"flat shading takes the colour of the triangle's last vertex",
         [](Canvas& k) {
             // The fan's diagonal runs from (2,2) to (30,30). Pixel (25,8) lies above it in the
             // first triangle, (8,25) below it in the second.
             k.c->SetSmoothShading(false);
             k.c->Begin(OSIContext::kTriangleFan);
             k.c->Color(1, 0, 0, 1), k.V(2, 2);
             k.c->Color(0, 1, 0, 1), k.V(30, 2);
             k.c->Color(0, 0, 1, 1), k.V(30, 30);  // first triangle: blue
             k.c->Color(1, 1, 0, 1), k.V(2, 30);   // second triangle: yellow
             k.c->End();
         },
         {},
         [](Canvas& k) {
             return k.At(25, 8) == 0x0000FFu && k.At(8, 25) == 0xFFFF00u ? "" : "wrong colours";
         }},
        {"texture repeats twice for u from 0 to 2",
         [](Canvas& k) {
             k.c->SetTexture(*Stripes());
             k.c->SetTexturing(true);
             // Two repeats are 128 texels over 32 pixels, so 4 texels per pixel and a period of 16
             // pixels. Pixel 4 samples texel 16 with red 64, and 64 * 255 >> 8 gives 63.
             k.Quad(0, 0, 32, 32, 0, 2);
         },
         {},
         [](Canvas& k) {
             for (int x = 0; x < 16; ++x)
                 if (k.At(x, 16) != k.At(x + 16, 16) || k.At(x, 16) == 0) return "not periodic";
             // Red of column x is 4 x texel column 4x, through the white-modulated >> 8.
             return (k.At(4, 16) >> 16) == (64u * 255 >> 8) ? "" : "wrong texel";
         }},
        {"near plane cuts a triangle; one wholly nearer is dropped",
         [](Canvas& k) {
             k.c->SetMatrixMode(0);
             k.c->SetProjection(0, 1.5f, 100);
             k.c->SetMatrixMode(1);
             k.c->Begin(OSIContext::kTriangles);
             // All three corners are nearer than the near plane. The next triangle has one corner
             // there and two at distance 4, so it must be cut and not dropped.
             k.c->Vertex(-1, -1, -0.5f), k.c->Vertex(1, -1, -0.5f), k.c->Vertex(0, 1, -0.5f);
             k.c->Vertex(-2, -1, -0.5f), k.c->Vertex(2, -1, -4), k.c->Vertex(0, 2, -4);
             k.c->End();
         },
         {},
         [](Canvas& k) {
             const size_t n = k.Drawn().size();
             // The bounds are loose on purpose of the cut: something must remain, but not all 1024
             // pixels.
             return n > 20 && n < kSize * kSize ? "" : "drawn " + std::to_string(n);
         }},
    };
    for (const Case& c : cases) {
        // A new canvas per case, as the cases change culling, shading, projection and texture.
        Canvas k;
        c.draw(k);
        if (c.check) {
            EXPECT_EQ(c.check(k), "") << c.what;
        } else {
            // Compares text so that a failure lists the pixels; sets are sorted, so equal sets
            // give equal text.
            EXPECT_EQ(Describe(k.Drawn()), Describe(c.expect)) << c.what;
        }
    }
}

TEST(Raster, TextureCoordinatesWrapAcrossWholeRepeats) {
    Canvas a, b;
    for (Canvas* k : {&a, &b}) {
        k->c->SetTexture(*Stripes());
        k->c->SetTexturing(true);
    }
    // The two ranges lie exactly four repeats apart, so they must pick the same texels. Negative
    // values must wrap downwards: -3.5 matches 0.5.
    a.Quad(0, 0, 32, 32, -3.5f, -2.5f);
    b.Quad(0, 0, 32, 32, 0.5f, 1.5f);
    // Full coverage first, or two empty images would pass as equal.
    EXPECT_EQ(a.Drawn().size(), size_t(kSize * kSize));
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) ASSERT_EQ(a.At(x, y), b.At(x, y)) << x << "," << y;
}

TEST(Raster, IntegerSteppingEndsExactlyOnTheEnd) {
    for (int a = -20; a <= 20; a += 3)
        for (int b = -300; b <= 300; b += 7)
            for (int n = 1; n <= 40; ++n) {
                // Setup already takes the first of n steps, so n - 1 calls of Step reach b, and
                // for n = 1 the value is b at once.
                OSISoftStepper s;
                s.Setup(a, b, n);
                int prev = a;
                for (int i = 1; i < n; ++i) {
                    // No checked step may exceed the even share by more than one, which rules out
                    // a large jump to make up for lost remainders.
                    ASSERT_LE(std::abs(s.value - prev), std::abs(b - a) / n + 1);
                    prev = s.value;
                    s.Step();
                }
                ASSERT_EQ(s.value, b) << a << " " << b << " " << n;
            }
    OSISoftStepper s;
    // Quarters of 3 are 0.75, 1.5, 2.25 and 3, which round down to 0, 1, 2, 3.
    s.Setup(0, 3, 4);
    int seen[4];
    for (int i = 0; i < 4; ++i, s.Step()) seen[i] = s.value;
    EXPECT_EQ(std::vector<int>(seen, seen + 4), (std::vector<int>{0, 1, 2, 3}));
}
