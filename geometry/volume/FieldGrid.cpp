// Scalar field grid: allocation and the sphere, ellipsoid and smoothing kernels. Each kernel
// visits its clamped box with y outermost and x innermost, so memory is walked row by row.
#include "geometry/volume/FieldGrid.h"

#include <cmath>
#include <new>

#include "platform/types/OSICreate.h"

namespace {
float Clamp1(float v) {
    if (v < -1.0f) return -1.0f;
    if (v > 1.0f) return 1.0f;
    return v;
}

// Smoothstep of t: 0 with zero slope at t = 0, 1 at t = 1.
float Smooth(float t) {
    // Halfway, t = 0.5 gives (3 - 1) * 0.25 = 0.5. The slope is zero at t = 1 too, so a kernel has
    // neither a crease at its rim nor a peak at its centre.
    return (3.0f - 2.0f * t) * t * t;
}
} // namespace

FieldGrid* FieldGrid::Create(int32_t nx, int32_t ny, int32_t nz) {
    return OSICreate<FieldGrid>(nx, ny, nz);
}

FieldGrid::FieldGrid(int32_t x, int32_t y, int32_t z) : nx(x), ny(y), nz(z) {
    if (nx < 1 || ny < 1 || nz < 1) throw std::bad_alloc();
    const int64_t n = ValueCount();
    // Tested before the values are allocated, so a refused size costs no memory.
    if (n > kFieldGridMaxValues) throw std::bad_alloc();
    values_.assign(size_t(n), -1.0f);
}

// Works out, axis by axis, the grid points a kernel may touch. The box may be slightly too large,
// because each kernel tests the distance of every point again, but it must stay off the outer
// faces. With n = 24, centre 5.5 and extent 3 it runs from 2 to 9; with centre 1 the low end, -2,
// is raised to 1.
void FieldGrid::KernelBox(const OSIVector3& centre, const OSIVector3& extent, int32_t boxMin[3],
                          int32_t boxMax[3]) const {
    const float c[3] = {centre.x, centre.y, centre.z};
    const float e[3] = {extent.x, extent.y, extent.z};
    const int32_t n[3] = {nx, ny, nz};
    for (int a = 0; a < 3; ++a) {
        // Truncation toward zero, through doubles so a huge extent saturates instead of
        // overflowing; the clamp below brings it into the grid anyway.
        auto trunc = [](double v) -> int64_t {
            // Written as a negated comparison so that NaN lands here too; converting NaN to an
            // integer is undefined.
            if (!(v > -1e9)) return -1000000000;
            if (v > 1e9) return 1000000000;
            return int64_t(v);
        };
        int64_t lo = trunc(double(c[a]) - double(e[a]));
        // Truncation drops the fraction of the upper end, so one is added to keep the last point
        // in reach: 8.5 becomes 8, then 9.
        int64_t hi = trunc(double(c[a]) + double(e[a])) + 1;
        for (int64_t* b : {&lo, &hi}) {
            // A box wholly beyond the grid collapses onto the nearest inner layer, for example
            // 30..37 to 22..22 with n = 24. The distance test in the kernels then rejects its
            // points.
            if (*b < 1) *b = 1;
            if (*b > n[a] - 2) *b = n[a] - 2;
        }
        // Fewer than three values: no inside point, and the clamp above would have pulled the
        // box onto the outer face.
        if (n[a] < 3) {
            lo = 1;
            hi = 0;
        }
        boxMin[a] = int32_t(lo);
        boxMax[a] = int32_t(hi);
    }
}

void FieldGrid::AddSphere(const OSIVector3& centre, float radius, float strength, int32_t boxMin[3],
                          int32_t boxMax[3]) {
    KernelBox(centre, {radius, radius, radius}, boxMin, boxMax);
    for (int32_t y = boxMin[1]; y <= boxMax[1]; ++y) {
        const float dy = float(y) - centre.y;
        for (int32_t z = boxMin[2]; z <= boxMax[2]; ++z) {
            const float dz = float(z) - centre.z;
            float* row = &values_[size_t(Index(0, y, z))];
            for (int32_t x = boxMin[0]; x <= boxMax[0]; ++x) {
                const float dx = float(x) - centre.x;
                const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
                // The strict test also rejects NaN, and with a radius of zero no point passes, so
                // the division below never sees a zero radius.
                if (!(d < radius)) continue;
                // t falls from 1 at the centre to 0 at the rim. With radius 4, distance 2 and
                // strength 1 the value gains 0.5, so -1 becomes -0.5; a negative strength carves
                // material away.
                const float t = (radius - d) / radius;
                row[x] = Clamp1(row[x] + strength * Smooth(t));
            }
        }
    }
}

void FieldGrid::AddEllipsoid(const OSIVector3& centre, const OSIVector3& radii, float strength,
                             int32_t boxMin[3], int32_t boxMax[3]) {
    KernelBox(centre, radii, boxMin, boxMax);
    for (int32_t y = boxMin[1]; y <= boxMax[1]; ++y) {
        // Dividing each offset by its radius turns the ellipsoid into a unit sphere, so d is the
        // fraction of the way to the surface: 2 units along a radius of 4 give 0.5.
        const float dy = (float(y) - centre.y) / radii.y;
        for (int32_t z = boxMin[2]; z <= boxMax[2]; ++z) {
            const float dz = (float(z) - centre.z) / radii.z;
            float* row = &values_[size_t(Index(0, y, z))];
            for (int32_t x = boxMin[0]; x <= boxMax[0]; ++x) {
                const float dx = (float(x) - centre.x) / radii.x;
                const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
                if (!(d < 1.0f)) continue; // also a zero radius: infinite or undefined
                row[x] = Clamp1(row[x] + strength * Smooth(1.0f - d));
            }
        }
    }
}

void FieldGrid::SmoothSphere(const OSIVector3& centre, float radius, float strength,
                             int32_t boxMin[3], int32_t boxMax[3]) {
    KernelBox(centre, {radius, radius, radius}, boxMin, boxMax);
    // Distance in the array between neighbours in y; neighbours in z are nx apart and those in x
    // are 1 apart.
    const int64_t layer = int64_t(nx) * nz;
    for (int32_t y = boxMin[1]; y <= boxMax[1]; ++y) {
        const float dy = float(y) - centre.y;
        for (int32_t z = boxMin[2]; z <= boxMax[2]; ++z) {
            const float dz = float(z) - centre.z;
            for (int32_t x = boxMin[0]; x <= boxMax[0]; ++x) {
                const float dx = float(x) - centre.x;
                const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
                if (!(d < radius)) continue;
                const float w = strength * Smooth((radius - d) / radius);
                float* p = &values_[size_t(Index(x, y, z))];
                float sum = 0.0f;
                // The 27 reads around p stay inside the grid only because KernelBox keeps every
                // visited point at least one step from each face.
                for (int64_t oy = -layer; oy <= layer; oy += layer) {
                    for (int64_t oz = -nx; oz <= nx; oz += nx) {
                        const float* r = p + oy + oz;
                        sum += r[-1] + r[0] + r[1];
                    }
                }
                // The loops added the point itself as well, so it is taken out to leave the 26
                // neighbours. A value of 1 among neighbours of -1 with w = 0.5 becomes 0.5 - 0.5 =
                // 0.
                sum -= *p;
                *p = Clamp1((1.0f - w) * *p + w * (sum / 26.0f));
            }
        }
    }
}
