// The PostScript interpreter over any bytes, run twice as the EPS importer runs it: every
// path handed over must start with a move and hold only move, line and curve points (curve
// points three in a row), a fill at least 3 points and a stroke at least 2, and both runs
// must deliver the same points.
#include <cstring>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "plugins/eps/PS.h"

namespace {

class Checker : public eps::PSCallbacks {
public:
    void error(int32_t line, const char* message) override {
        FuzzTrap(line < 1 || !message || !*message);
    }
    void comment(const char* text) override { FuzzTrap(!text); }
    void fill(int count, const eps::PSPoint* points, int closed) override {
        FuzzTrap(count < 3 || closed != 1);
        Take(count, points);
    }
    void stroke(int count, const eps::PSPoint* points, int closed) override {
        FuzzTrap(count < 2 || (closed != 0 && closed != 1));
        Take(count, points);
    }
    void text() override {}
    void group(bool) override {}
    void fillColor(const eps::PSColor& c) override { FuzzTrap(c.kind < 0 || c.kind > 4); }
    void strokeColor(const eps::PSColor& c) override { FuzzTrap(c.kind < 0 || c.kind > 4); }

    std::vector<eps::PSPoint> points;

private:
    void Take(int count, const eps::PSPoint* p) {
        FuzzTrap(p[0].type != eps::PSPoint::kMove);
        for (int i = 0; i < count; ++i) {
            FuzzTrap(p[i].type < eps::PSPoint::kMove || p[i].type > eps::PSPoint::kCurve);
            if (p[i].type == eps::PSPoint::kCurve &&
                (i == 0 || p[i - 1].type != eps::PSPoint::kCurve))
                FuzzTrap(count - i < 3 || p[i + 1].type != eps::PSPoint::kCurve ||
                         p[i + 2].type != eps::PSPoint::kCurve);
            points.push_back(p[i]);
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > INT32_MAX) return 0;
    // A copy of the exact length, so a read past the end is seen.
    std::vector<char> text(data, data + size);
    Checker first, second;
    int32_t capacity = 0;
    eps::PSInterpret(text.data(), int32_t(size), &first, capacity, true, nullptr, 0.1f);
    FuzzTrap(capacity < 1000 || capacity % 1000 != 0);
    eps::PSInterpret(text.data(), int32_t(size), &second, capacity, true, nullptr, 0.1f);
    FuzzTrap(
        first.points.size() != second.points.size() ||
        (!first.points.empty() && std::memcmp(first.points.data(), second.points.data(),
                                              first.points.size() * sizeof(eps::PSPoint)) != 0));
    return 0;
}
