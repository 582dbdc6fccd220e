// Icon 200: a terracotta sphere lit from the upper left, with a pale blue ring around it
// that passes in front below the equator. Each pixel is sampled 4 x 4 for smooth edges.
#include "platform/app/OSIAppIcon.h"

#include <algorithm>
#include <cmath>

#include "platform/host/Host.h"

namespace {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};

// Straight-alpha "over" of a colour with coverage a onto what is there.
void Over(Rgba& dst, float r, float g, float b, float a) {
    const float out = a + dst.a * (1 - a);
    if (out <= 0) return;
    dst.r = (r * a + dst.r * dst.a * (1 - a)) / out;
    dst.g = (g * a + dst.g * dst.a * (1 - a)) / out;
    dst.b = (b * a + dst.b * dst.a * (1 - a)) / out;
    dst.a = out;
}

constexpr float kCx = 16, kCy = 16.5f, kRadius = 10.5f;

// The ring: an ellipse band around the sphere, tilted flat.
bool OnRing(float x, float y, bool* inFront) {
    const float dx = (x - kCx) / 14.5f, dy = (y - kCy - 1.0f) / 5.0f;
    const float d = std::sqrt(dx * dx + dy * dy);
    *inFront = y > kCy + 1.0f;
    return d > 0.86f && d < 1.0f;
}

bool OnSphere(float x, float y, float* shade, float* specular) {
    const float dx = (x - kCx) / kRadius, dy = (y - kCy) / kRadius;
    const float rr = dx * dx + dy * dy;
    if (rr >= 1) return false;
    const float nz = std::sqrt(1 - rr);
    // Light from the upper left and in front.
    const float lx = -0.5f, ly = -0.6f, lz = 0.62f;
    const float lambert = std::max(0.0f, dx * lx + dy * ly + nz * lz);
    *shade = 0.28f + 0.72f * lambert;
    const float hz = nz * 2 * lambert - lz; // reflection's z, roughly
    *specular = std::pow(std::max(0.0f, hz), 18.0f);
    return true;
}

} // namespace

void OSIAppIconPixels(uint32_t argb[kOSIAppIconSize * kOSIAppIconSize]) {
    for (int py = 0; py < kOSIAppIconSize; ++py) {
        for (int px = 0; px < kOSIAppIconSize; ++px) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < 4; ++sy) {
                for (int sx = 0; sx < 4; ++sx) {
                    const float x = px + (sx + 0.5f) / 4, y = py + (sy + 0.5f) / 4;
                    Rgba c;
                    bool front = false;
                    const bool ring = OnRing(x, y, &front);
                    if (ring && !front) Over(c, 0.55f, 0.75f, 0.92f, 1);
                    float shade = 0, specular = 0;
                    if (OnSphere(x, y, &shade, &specular)) {
                        const float cr = std::min(1.0f, 0.82f * shade + specular);
                        const float cg = std::min(1.0f, 0.42f * shade + specular);
                        const float cb = std::min(1.0f, 0.26f * shade + specular);
                        Over(c, cr, cg, cb, 1);
                    }
                    if (ring && front) Over(c, 0.70f, 0.88f, 1.0f, 1);
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            }
            uint32_t word = 0;
            if (a > 0) {
                auto byte = [](float v) {
                    return uint32_t(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f);
                };
                word =
                    (byte(a / 16) << 24) | (byte(r / a) << 16) | (byte(g / a) << 8) | byte(b / a);
            }
            argb[py * kOSIAppIconSize + px] = word;
        }
    }
}

void OSISetAppIcon() {
    uint32_t argb[kOSIAppIconSize * kOSIAppIconSize];
    OSIAppIconPixels(argb);
    HostSetAppIcon(argb, kOSIAppIconSize, kOSIAppIconSize);
}
