// Test support of the task recorder: task streams built step by step as bytes, a recorder whose
// replay runs on an object of the test's choosing and logs its redraws, a tool that logs the
// steps handed to it, and the program's start-up with a model view and the stock sphere.
#pragma once
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/tools/Tool.h"
#include "platform/io/OSIFile.h"
#include "tests/fixtures/TempDir.h"
#include "tests/app/ModelViewSupport.h"
#include "timeline/tasks/TaskRecorder.h"

namespace tasktest {

using Bytes = std::vector<uint8_t>;
using Log = std::vector<std::string>;

inline void Put(Bytes& b, uint32_t w) {
    for (int s = 24; s >= 0; s -= 8)
        b.push_back(uint8_t(w >> s));
}

// One step: id, size and `words` payload words (each the word's index plus `seed`); a size
// other than 4 x words can be given for damaged steps.
constexpr int64_t kNaturalSize = INT64_MIN;
inline Bytes Step(OSIType id, int32_t words = 0, uint32_t seed = 0, int64_t size = kNaturalSize) {
    Bytes b;
    Put(b, id);
    Put(b, uint32_t(size != kNaturalSize ? int32_t(size) : words * 4));
    for (int32_t i = 0; i < words; ++i)
        Put(b, seed + uint32_t(i));
    return b;
}

inline Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline Bytes End() {
    return Step(kTaskEndStep);
}

// Files named in the program's text.
inline void WriteFile(const std::string& path, const Bytes& b) {
    std::ofstream(SystemPath(path), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

inline Bytes ReadFile(const std::string& path) {
    std::ifstream in(SystemPath(path), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The recorder with the replay's object and redraw in the test's hands.
class TestRecorder : public TaskRecorder {
public:
    explicit TestRecorder(Log* redraws = nullptr) : log_(redraws) {}
    Object* edited = nullptr;

protected:
    Object* ReplayObject() override { return edited; }
    void ReplayRedraw() override {
        if (log_) log_->push_back("redraw");
    }

private:
    Log* log_;
};

// A tool that logs each step handed to it as "<label>:<call>(<size>)<first payload word>" and
// reads the whole payload; it refuses every object while `accepts` is 0; `onStep` runs at
// each call.
class ReplayProbe : public Tool {
public:
    ReplayProbe(OSIType toolId, std::string toolLabel, Log& log)
        : label(std::move(toolLabel)), log_(log) {
        InitOrThrow(toolId, 0, 0, 0);
    }
    int32_t AcceptsObject(Object* o) override { return o && accepts ? 1 : 0; }
    OSIErr ReplayStep(OSIFile* f, int32_t size, ToolContext* c) override {
        return Note("step", f, size, c);
    }
    OSIErr ReplayContinue(OSIFile* f, int32_t size, ToolContext* c) override {
        return Note("con", f, size, c);
    }
    OSIErr ReplayEnd(OSIFile* f, int32_t size, ToolContext* c) override {
        return Note("end", f, size, c);
    }

    std::string label;
    int32_t accepts = 1;
    ToolContext seen;
    std::function<void()> onStep;

private:
    OSIErr Note(const char* call, OSIFile* f, int32_t size, ToolContext* c) {
        uint32_t first = 0;
        std::string entry = label + ":" + call + "(" + std::to_string(size) + ")";
        for (int32_t i = 0; i + 4 <= size; i += 4) {
            uint32_t w = 0;
            if (f->ReadLong(&w)) break;
            if (i == 0) first = w;
        }
        if (size >= 4) entry += std::to_string(first);
        log_.push_back(entry);
        seen = *c;
        if (onStep) onStep();
        return kOSINoErr;
    }
    Log& log_;
};

} // namespace tasktest
