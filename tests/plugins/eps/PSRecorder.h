// A client of the PostScript interpreter that writes down everything it is told, and the
// helpers the interpreter tests share.
#pragma once
#include <string>
#include <vector>

#include "plugins/eps/PS.h"

struct RecordedPath {
    bool filled = false;
    std::vector<eps::PSPoint> points;
    int closed = 0;
};

class PSRecorder : public eps::PSCallbacks {
public:
    void error(int32_t line, const char* message) override {
        errors.push_back({line, message});
        ++calls;
    }
    void comment(const char* text) override {
        comments.push_back(text);
        ++calls;
    }
    void fill(int count, const eps::PSPoint* points, int closed) override {
        paths.push_back({true, {points, points + count}, closed});
        ++calls;
    }
    void stroke(int count, const eps::PSPoint* points, int closed) override {
        paths.push_back({false, {points, points + count}, closed});
        ++calls;
    }
    void text() override {
        ++texts;
        ++calls;
    }
    void group(bool begins) override {
        groups.push_back(begins);
        ++calls;
    }
    void fillColor(const eps::PSColor& color) override {
        fills.push_back(color);
        ++calls;
    }
    void strokeColor(const eps::PSColor& color) override {
        strokes.push_back(color);
        ++calls;
    }

    struct Error {
        int32_t line;
        std::string message;
    };
    std::vector<Error> errors;
    std::vector<std::string> comments;
    std::vector<RecordedPath> paths;
    std::vector<bool> groups;
    std::vector<eps::PSColor> fills, strokes;
    int texts = 0;
    int calls = 0;

    // The one error message, or "" when the run ended without one.
    std::string Error() const { return errors.empty() ? "" : errors.back().message; }
};

// One run over text; the recorder receives what the interpreter reports.
inline PSRecorder RunText(const std::string& text, bool ignoreGroups = true,
                          int32_t* capacity = nullptr) {
    PSRecorder r;
    int32_t reached = -1;
    eps::PSInterpret(text.data(), int32_t(text.size()), &r, reached, ignoreGroups, nullptr, 0.1f);
    if (capacity) *capacity = reached;
    return r;
}

// A path's points as "m 0 0, l 10 0, c 1 2, ..." for readable comparisons.
inline std::string Describe(const std::vector<eps::PSPoint>& points) {
    std::string s;
    for (const eps::PSPoint& p : points) {
        if (!s.empty()) s += ", ";
        s += p.type == eps::PSPoint::kMove ? "m " : p.type == eps::PSPoint::kLine ? "l " : "c ";
        char xy[64];
        std::snprintf(xy, sizeof xy, "%g %g", double(p.x), double(p.y));
        s += xy;
    }
    return s;
}
