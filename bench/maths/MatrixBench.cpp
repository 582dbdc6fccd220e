// Matrix product, inverse and placement decomposition (translation, rotation and scale parts and
// back, as keyframe blending does), each next to Eigen doing the same on the same matrices.
#include "platform/types/OSIMatrix.h"

#include <Eigen/Dense>
#include <Eigen/Geometry>
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

using EigenMatrix = Eigen::Matrix<float, 4, 4, Eigen::RowMajor>;
constexpr size_t kCount = 1024; // a power of two: the index wraps with a mask

// Object placements T x R x S with a little shear, the same values in both representations.
struct Data {
    std::vector<OSIMatrix> osi;
    std::vector<EigenMatrix> eigen;

    // The fixed seed repeats the same matrices from run to run. Scales stay between 0.5 and 2,
    // away from zero, so every matrix can be inverted.
    Data() {
        std::mt19937 rng(2024);
        std::uniform_real_distribution<float> angle(-3.1f, 3.1f), scale(0.5f, 2.0f),
            shift(-100.0f, 100.0f), shear(-0.3f, 0.3f);
        for (size_t i = 0; i < kCount; ++i) {
            OSIMatrix m;
            m.SetIdentity();
            m.Translate(shift(rng), shift(rng), shift(rng));
            m.RotateEuler(angle(rng), angle(rng), angle(rng));
            m.Scale(scale(rng), scale(rng), scale(rng));
            OSIMatrix sheared;
            sheared.SetIdentity();
            // One off-diagonal element of an identity leaves the determinant at 1, so the shear
            // cannot make the product singular.
            sheared.m[1] = shear(rng);
            // The result goes into m, which is also an operand, so Multiply has to allow that.
            m.Multiply(m, sheared);
            osi.push_back(m);
            // Reads the 16 floats in place as row-major and stores a copy, so both libraries work
            // on identical values.
            eigen.push_back(Eigen::Map<const EigenMatrix>(m.m));
        }
    }
};

// Built on the first call and shared from then on. Each benchmark calls this before its loop,
// which keeps the generation out of the measured time.
const Data& Matrices() {
    static const Data data;
    return data;
}

void OSIMultiply(benchmark::State& state) {
    const auto& d = Matrices().osi;
    OSIMatrix out;
    size_t i = 0;
    for (auto _ : state) {
        // Each matrix is multiplied by the next and the last by the first: (1023 + 1) & 1023 is 0.
        d[i].Multiply(out, d[(i + 1) & (kCount - 1)]);
        benchmark::DoNotOptimize(out);
        i = (i + 1) & (kCount - 1);
    }
}

void EigenMultiply(benchmark::State& state) {
    const auto& d = Matrices().eigen;
    EigenMatrix out;
    size_t i = 0;
    for (auto _ : state) {
        // Without noalias Eigen would evaluate the product into a temporary first; out is neither
        // operand, so it can be written directly.
        out.noalias() = d[i] * d[(i + 1) & (kCount - 1)];
        benchmark::DoNotOptimize(out);
        i = (i + 1) & (kCount - 1);
    }
}

void OSIInvert(benchmark::State& state) {
    const auto& d = Matrices().osi;
    size_t i = 0;
    for (auto _ : state) {
        // Invert overwrites its matrix, so each pass works on a copy; the shared data is const and
        // the other benchmarks need it unchanged. The copy is part of the measured time.
        OSIMatrix m = d[i];
        benchmark::DoNotOptimize(m.Invert());
        benchmark::DoNotOptimize(m);
        i = (i + 1) & (kCount - 1);
    }
}

void EigenInvert(benchmark::State& state) {
    const auto& d = Matrices().eigen;
    EigenMatrix out;
    size_t i = 0;
    for (auto _ : state) {
        // For a fixed 4x4 Eigen uses a direct formula here rather than LU, hence the separate
        // EigenInvertLU below.
        out = d[i].inverse();
        benchmark::DoNotOptimize(out);
        i = (i + 1) & (kCount - 1);
    }
}

// The same method as OSIMatrix::Invert: LU with partial pivoting.
void EigenInvertLU(benchmark::State& state) {
    const auto& d = Matrices().eigen;
    EigenMatrix out;
    size_t i = 0;
    for (auto _ : state) {
        out = d[i].partialPivLu().inverse();
        benchmark::DoNotOptimize(out);
        i = (i + 1) & (kCount - 1);
    }
}

void OSIDecompose(benchmark::State& state) {
    const auto& d = Matrices().osi;
    size_t i = 0;
    for (auto _ : state) {
        // Splits and rebuilds in one pass; only the rebuilt matrix needs to be kept alive, as it
        // depends on all three parts.
        OSIMatrix t, r, s, out;
        d[i].Decompose(t, r, s);
        out.Compose(t, r, s);
        benchmark::DoNotOptimize(out);
        i = (i + 1) & (kCount - 1);
    }
}

void EigenDecompose(benchmark::State& state) {
    const auto& d = Matrices().eigen;
    EigenMatrix out;
    size_t i = 0;
    for (auto _ : state) {
        const EigenMatrix& m = d[i];
        Eigen::Vector3f translation = m.block<3, 1>(0, 3);
        // The length of each column is its scale: a column (0, 2, 0) gives 2. Dividing by it
        // leaves unit columns, so the shear stays in the rotation part and the product below gives
        // the matrix back.
        Eigen::Vector3f scale = m.block<3, 3>(0, 0).colwise().norm();
        Eigen::Matrix3f rotation = m.block<3, 3>(0, 0) * scale.cwiseInverse().asDiagonal();
        Eigen::Affine3f rebuilt =
            Eigen::Translation3f(translation) * Eigen::Affine3f(rotation) * scale.asDiagonal();
        // Affine3f stores by columns and out by rows; the assignment reorders the elements.
        out = rebuilt.matrix();
        benchmark::DoNotOptimize(out);
        i = (i + 1) & (kCount - 1);
    }
}

} // namespace

// BenchMain finds the medians by these function names, and a pair with a name it can't find gets
// no ratio line, so a rename has to be made there too.
BENCHMARK(OSIMultiply);
BENCHMARK(EigenMultiply);
BENCHMARK(OSIInvert);
BENCHMARK(EigenInvert);
BENCHMARK(EigenInvertLU);
BENCHMARK(OSIDecompose);
BENCHMARK(EigenDecompose);
