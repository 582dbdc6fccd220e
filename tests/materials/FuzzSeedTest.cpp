// The seeds of the material record fuzzer are channel records written by the material writer.
// This test keeps them in step with it: each seed must equal what the writer makes today
// (QV_UPDATE_FUZZ_SEEDS=1 rewrites them) and read back cleanly.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "materials/elements/ArithmeticElements.h"
#include "materials/elements/BandElements.h"
#include "materials/elements/ConstantElements.h"
#include "materials/elements/PIPElement.h"
#include "materials/elements/ParquetElement.h"
#include "materials/elements/PatternElements.h"
#include "materials/elements/TileElements.h"
#include "materials/elements/TimeElement.h"
#include "materials/shader/Shader.h"
#include "tests/materials/MaterialTestSupport.h"

namespace mattest {
namespace {

using FuzzSeedTest = MaterialTest;

// Builds two shaders in memory, writes each through Capture into a named byte vector, and compares
// those bytes with the file of the same name in the corpus folder. The bytes in memory, not the
// file's, are then parsed by a fresh Shader, so reading is checked even when a file has fallen
// behind. With the update switch on, the files are rewritten first and the comparison then checks
// what reached the disk. ReadFile gives an empty vector for a file it cannot open, so a lacking
// seed fails as a mismatch with its non-empty record.
Bytes ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

TEST_F(FuzzSeedTest, SeedsAreTodaysRecordsAndReadBack) {
    std::vector<std::pair<std::string, Bytes>> seeds;
    // Takes over s: the shader is written once and deleted here, so a caller must not use it, or
    // elements attached to it, afterwards.
    auto record = [&](const std::string& name, Shader* s) {
        seeds.push_back({name, Capture([&](OSIFile* f) { return s->Write(f, nullptr, 0); })});
        delete s;
    };
    record("default", Shader::Create());
    {
        Shader* s = Shader::Create();
        SEMixer* mixer = SEMixer::Create();
        SEAdd* add = SEAdd::Create();
        add->SetSub(0, SENoise::Create());
        add->SetSub(1, SEDots::Create());
        mixer->SetSub(0, add);
        mixer->SetSub(1, SEParquet::Create());
        mixer->SetSub(2, SEGradient::Create());
        s->SetChannel(0, mixer);
        SETwirl* twirl = SETwirl::Create();
        twirl->SetSub(0, SEMarble::Create());
        s->SetChannel(1, twirl);
        SETurbulence* turb = SETurbulence::Create();
        turb->SetSub(0, SEWood::Create());
        s->SetChannel(2, turb);
        s->SetChannel(3, SEBricks::Create());
        s->SetChannel(4, SECheckboard::Create());
        SEMul* mul = SEMul::Create();
        mul->SetSub(0, SEClouds::Create());
        mul->SetSub(1, SERough::Create());
        s->SetChannel(5, mul);
        SESub* sub = SESub::Create();
        sub->SetSub(0, SERust::Create());
        s->SetChannel(6, sub);
        SEPIP* pip = SEPIP::Create();
        pip->SetSub(1, SETime::Create());
        s->SetChannel(7, pip);
        record("every-element", s);
    }
    const std::string folder = SourceDir() + "/fuzz/corpus/materials";
    const char* update = std::getenv("QV_UPDATE_FUZZ_SEEDS");
    // Only the first character counts: unset, empty or "0" leaves the folder untouched.
    if (update && *update == '1') {
        std::filesystem::create_directories(folder);
        for (const auto& [name, bytes] : seeds) {
            // The stream closes at the end of each pass, so the bytes are flushed before the loop
            // below reads the file back.
            std::ofstream f(folder + "/" + name, std::ios::binary | std::ios::trunc);
            f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
    }
    for (const auto& [name, bytes] : seeds) {
        EXPECT_EQ(ReadFile(folder + "/" + name), bytes) << name;
        std::unique_ptr<Shader> s(Shader::Create());
        OSIFile f;
        OpenBytes(&f, bytes);
        // The length given is the size of the whole vector, since it holds this one record and
        // nothing else.
        EXPECT_EQ(s->Read(&f, int32_t(bytes.size())), kOSINoErr) << name;
        EXPECT_EQ(f.Close(), 0);
    }
}

} // namespace
} // namespace mattest
