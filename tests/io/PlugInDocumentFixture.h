// The application's commands on the real file services in a new saved document, with plug-in
// libraries loaded after the built-in handlers and asked what they serve, as at start-up.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "io/plugins/PlugInHost.h"
#include "platform/io/PlugInRecord.h"
#include "tests/io/CommandsFixture.h"

// Registers the libraries at the paths in turn, then queries every library record.
inline void LoadPlugInLibraries(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        OSIFileSpec library;
        ASSERT_EQ(library.SetPath(path), 0) << path;
        ASSERT_TRUE(PlugInRecord::InitFromLibrary(library)) << path;
    }
    for (PlugInRecord* r = PlugInsOfKind(0xFFFFFFFF); r; r = r->queryNext)
        if (r->fromLibrary) QueryPlugIn(r);
}

class PlugInDocumentTest : public CommandsTest {
protected:
    explicit PlugInDocumentTest(std::vector<std::string> libraries)
        : libraries_(std::move(libraries)) {}
    void SetUp() override {
        CommandsTest::SetUp();
        if (HasFatalFailure()) return;
        SetAppFileServices(&real);
        NewDocumentAt("scene.cmf");
        if (HasFatalFailure()) return;
        LoadPlugInLibraries(libraries_);
    }

    ProgramFileServices real;

private:
    std::vector<std::string> libraries_;
};
