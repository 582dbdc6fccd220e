// The software rasteriser: depth clipping, projection to pixels, viewport clipping, culling, and
// integer edge walkers and spans for flat, smooth and perspective-correct textured fills.
#pragma once
#include <cstdint>

class OSIContextSoftDraw;

constexpr int32_t kOSISoftPoolSize = 128;

// A vertex: eye space on input; pixel x, y, depth value, reciprocal depth and u, v times w after
// projection.
struct OSISoftVertex {
    float x, y, z, w;
    float r, g, b, a;
    float u, v;
};

// Integer stepping from a to b over n steps without division per step: the first value is
// already one step in and the n-th is exactly b.
struct OSISoftStepper {
    int32_t value, q, error, whenNegative, whenNotNegative;

    void Setup(int32_t a, int32_t b, int32_t n) {
        const int32_t d = b - a;
        q = d / n;
        if (d % n != 0 && d < 0) --q;  // floor division
        const int32_t r = d - q * n;
        value = a + q;
        error = 2 * r - n;
        whenNegative = r;
        whenNotNegative = r - n;
    }
    void Step() {
        value += q;
        if (error >= 0) {
            ++value;
            error += whenNotNegative;
        } else {
            error += whenNegative;
        }
    }
};

// Three colour channels stepped together in one packed word 0x00RRGGBB.
struct OSISoftColorStepper {
    int32_t packed, q;
    int32_t error[3], whenNegative[3], whenNotNegative[3];

    void Setup(const int32_t a[3], const int32_t b[3], int32_t n);
    void Step() {
        packed += q;
        for (int k = 0; k < 3; ++k) {
            if (error[k] >= 0) {
                packed += 1 << (16 - 8 * k);
                error[k] += whenNotNegative[k];
            } else {
                error[k] += whenNegative[k];
            }
        }
    }
};

struct OSISoftEdge {
    OSISoftStepper x;
    float depth, depthStep;
    float w, wStep;  // textured edges only
    float u, uStep, v, vStep;
    OSISoftColorStepper color;
};

// The rasteriser's operations, each working on the context's pool and buffers.
#define OSI_SOFT_RASTER_OPERATIONS(X)                                                              \
    X void OSISoftDrawPoint(OSIContextSoftDraw& c);    /* pool entry 0 */                          \
    X void OSISoftDrawLine(OSIContextSoftDraw& c);     /* pool entries 0, 1 */                     \
    X void OSISoftDrawTriangle(OSIContextSoftDraw& c); /* pool entries 0, 1, 2 */                  \
    X void OSISoftPlot(OSIContextSoftDraw& c, const OSISoftVertex& p);                             \
    X void OSISoftScanLine(OSIContextSoftDraw& c, const OSISoftVertex& a, const OSISoftVertex& b); \
    X void OSISoftFillTriangle(OSIContextSoftDraw& c, const OSISoftVertex* v0,                     \
                               const OSISoftVertex* v1, const OSISoftVertex* v2);                  \
    X void OSISoftFillTexturedTriangle(OSIContextSoftDraw& c, const OSISoftVertex* v0,             \
                                       const OSISoftVertex* v1, const OSISoftVertex* v2);          \
    X void OSISoftSetupTexturedEdge(OSIContextSoftDraw& c, OSISoftEdge& e,                         \
                                    const OSISoftVertex& p, const OSISoftVertex& q);               \
    X void OSISoftDrawSpan(OSIContextSoftDraw& c, const OSISoftEdge& l, const OSISoftEdge& r,      \
                           uint32_t* row, float* depthRow);                                        \
    X void OSISoftDrawTexturedSpan(OSIContextSoftDraw& c, const OSISoftEdge& l,                    \
                                   const OSISoftEdge& r, uint32_t* row, float* depthRow);

OSI_SOFT_RASTER_OPERATIONS()

// Edge walkers that need nothing of the context.
void OSISoftSetupEdge(OSISoftEdge& e, const OSISoftVertex& p, const OSISoftVertex& q);
void OSISoftStepEdge(OSISoftEdge& e);
void OSISoftStepTexturedEdge(OSISoftEdge& e);

// Colour channel 0..1 to 0..255: truncated, clamped.
int32_t OSISoftChannel(float c);
// Float to integer truncating towards zero, saturated instead of undefined for huge values.
int32_t OSISoftTrunc(float f);
