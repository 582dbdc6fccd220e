// Speed of material evaluation: nanoseconds per sample for each element kind with its default
// sub-elements, for a nested tree, and for rendering channel 0 into a 256 x 256 texture.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "materials/elements/ArithmeticElements.h"
#include "materials/elements/BandElements.h"
#include "materials/elements/ParquetElement.h"
#include "materials/elements/PatternElements.h"
#include "materials/shader/Shader.h"
#include "platform/draw/OSINoise.h"

namespace {
volatile float gSink;

void Report(const char* name, const ShaderElement& e) {
    constexpr int kSide = 1024; // one sample per texel of a 1024 x 1024 square
    float sum = 0.0f;
    OSIFloatColor c;
    float w;
    const auto start = std::chrono::steady_clock::now();
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            e.Evaluate(&c, &w, float(x) / kSide, float(y) / kSide);
            sum += c.r + w;
        }
    }
    const auto end = std::chrono::steady_clock::now();
    gSink = sum;
    const double ns =
        std::chrono::duration<double, std::nano>(end - start).count() / (double(kSide) * kSide);
    std::printf("%-28s %8.2f ns/sample\n", name, ns);
}
} // namespace

int main() {
    if (OSIInitNoise() != kOSINoErr) {
        std::fprintf(stderr, "bench_materials: no memory for the noise tables\n");
        return EXIT_FAILURE;
    }
    for (int32_t id = 0; id < 24; ++id) {
        std::unique_ptr<ShaderElement> e(ShaderElement::CreateByType(id));
        if (!e) continue;
        char name[64];
        std::snprintf(name, sizeof name, "type %2d %s", int(id), e->GetName().Std().c_str());
        Report(name, *e);
    }
    // Marble under a twirl mixed with parquet by a noise control: three levels, two noises.
    std::unique_ptr<SEMixer> tree(SEMixer::Create());
    SETwirl* twirl = SETwirl::Create();
    twirl->SetSub(0, SEMarble::Create());
    tree->SetSub(0, twirl);
    tree->SetSub(1, SEParquet::Create());
    tree->SetSub(2, SENoise::Create());
    Report("mixer(twirl(marble), parquet)", *tree);

    std::unique_ptr<Shader> s(Shader::Create());
    s->SetChannel(0, tree.release());
    std::vector<uint32_t> pixels(256 * 256);
    const auto start = std::chrono::steady_clock::now();
    s->RenderPixels(pixels.data(), 256, 256, 256);
    const auto end = std::chrono::steady_clock::now();
    std::printf("%-28s %8.2f ms (16 samples a pixel)\n", "RenderPixels 256 x 256",
                std::chrono::duration<double, std::milli>(end - start).count());
    return EXIT_SUCCESS;
}
