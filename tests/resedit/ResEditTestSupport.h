// Shared helpers of the resource editor's tests: a store and language list that start empty and
// end empty, pointed at a temporary folder.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "resedit/OSIResFiles.h"
#include "resedit/OSIResWIND.h"
#include "tests/fixtures/TempDir.h"

using ByteVec = std::vector<uint8_t>;

inline void ResetEditor() {
    OSIResource::DeleteAll();
    OSIResource::UnloadedFiles().clear();
    OSIResLanguageList.Clear();
    OSIResSetCurrentLanguage(0);
    OSIResFailWriteForTesting(0);
}

inline void SetLanguages(const std::vector<std::string>& names) {
    OSIResLanguageList.Clear();
    for (const auto& n : names)
        OSIResLanguageList.NewString()->text = n.c_str();
}

class ResEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetEditor();
        OSIResSetFolder(dir.Path());
    }
    void TearDown() override { ResetEditor(); }

    // What the body writes, as bytes.
    ByteVec Written(const std::function<OSIErr(OSIFile&)>& body) {
        const std::string path = dir.File("written.bin");
        EXPECT_EQ(OSIResWriteFile(path, body), 0);
        return dir.Read("written.bin");
    }
    ByteVec FileBytes(const std::string& relative) const { return dir.Read(relative); }

    TempDir dir;
};

inline ByteVec Counted(const std::string& s) {
    ByteVec b{uint8_t(s.size())};
    b.insert(b.end(), s.begin(), s.end());
    return b;
}
