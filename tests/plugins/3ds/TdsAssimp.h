// What `assimp info` (assimp-utils) reads of a file: its face count and its node tree below
// the root, as names with their children in brackets ("Body(Arm(Hand)) Lamp").
#pragma once
#include <string>
#include <vector>

#include "tests/fixtures/OutsideTools.h"
#include "tests/fixtures/TempDir.h"

struct AssimpInfo {
    bool read = false;
    long faces = -1;
    std::string text;
    // Node names below the root, each with its depth from 0.
    std::vector<std::pair<int, std::string>> nodes;

    std::string Tree() const {
        std::string out;
        int depth = 0;
        bool first = true;
        for (const auto& [d, name] : nodes) {
            if (d > depth) out += "(";
            for (; depth > d; --depth)
                out += ")";
            if (!first && d <= depth) out += " ";
            depth = d;
            first = false;
            out += name;
        }
        for (; depth > 0; --depth)
            out += ")";
        return out;
    }
};

// A line of the tree: the drawing characters, then the name, then " (mesh n)" for a node
// with meshes; its depth is the number of characters before the name halved, less one.
inline std::pair<int, std::string> AssimpNodeLine(const std::string& line) {
    size_t characters = 0, at = 0;
    while (at < line.size()) {
        const unsigned char c = static_cast<unsigned char>(line[at]);
        if (c != ' ' && c < 0x80) break;
        if ((c & 0xC0) != 0x80) ++characters;
        ++at;
    }
    std::string name = line.substr(at);
    const size_t meshes = name.rfind(" (mesh");
    if (meshes != std::string::npos) name.erase(meshes);
    return {int(characters / 2) - 1, name};
}

inline AssimpInfo ReadWithAssimp(const std::string& path) {
    AssimpInfo info;
    int status = -1;
    // Raw: with its post-processing assimp would count identical meshes once.
    info.text = RunProgram({"assimp", "info", SystemPath(path), "--raw"}, &status, ErrorOutput::kWithOutput);
    size_t at = info.text.find("\nFaces:");
    if (status != 0 || at == std::string::npos) return info;
    info.faces = std::stol(info.text.substr(at + 7));
    at = info.text.find("Node hierarchy:\n");
    if (at == std::string::npos) return info;
    std::vector<std::string> lines;
    size_t from = at + 16;
    for (size_t end; (end = info.text.find('\n', from)) != std::string::npos; from = end + 1)
        lines.push_back(info.text.substr(from, end - from));
    for (size_t k = 1; k < lines.size() && !lines[k].empty(); ++k)
        info.nodes.push_back(AssimpNodeLine(lines[k]));
    info.read = !lines.empty();
    return info;
}
