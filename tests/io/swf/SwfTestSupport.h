// SWF test helpers (swfparser runs under the system Python its package is for): a movie file
// written through SWFWriter into a fresh folder, and every file finished that way read back by
// yaswfp's swfparser (header and every tag, one line each; no two shapes on one depth without the
// move flag) and opened by our own player.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "io/swf/SWFWriter.h"
#include "platform/io/OSIFile.h"
#include "platform/movie/OSIMovieOpen.h"
#include "tests/fixtures/OutsideTools.h"
#include "tests/fixtures/TempDir.h"

// swfparser's reading of a file, one line per header, tag or shape part; *status 0 when every
// tag parsed whole and no depth was placed twice.
inline std::vector<std::string> SwfParserLines(const std::string& path, int* status) {
    const std::string out =
        RunProgram({"/usr/bin/python3", SourceDir() + "/tests/io/swf/swfcheck.py", SystemPath(path)}, status);
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The tag lines only (shape parts left out).
inline std::vector<std::string> TagNames(const std::vector<std::string>& lines) {
    std::vector<std::string> tags;
    for (const std::string& l : lines)
        if (!l.empty() && l[0] != ' ' && l.rfind("header", 0) != 0)
            tags.push_back(l.substr(0, l.find(' ')));
    return tags;
}

class SwfFile {
public:
    explicit SwfFile(const std::string& name = "movie.swf") : name_(name), path_(dir_.File(name)) {
        EXPECT_EQ(file_.SetPath(path_), 0);
        EXPECT_EQ(file_.Open(1), 0);
        writer_.reset(SWFWriter::Create());
    }
    SWFWriter& Writer() { return *writer_; }
    OSIFile& File() { return file_; }
    const std::string& Path() const { return path_; }
    const TempDir& Dir() const { return dir_; }

    // Finishes and closes the file; swfparser must read it whole (its check giving
    // parserStatus), and (when playable) our player must open it. The parser's lines stay in
    // Lines().
    std::vector<uint8_t> Finish(bool playable = true, int parserStatus = 0) {
        EXPECT_EQ(writer_->Finish(), 0);
        EXPECT_EQ(file_.Close(), 0);
        int status = -1;
        lines_ = SwfParserLines(path_, &status);
        EXPECT_EQ(status, parserStatus) << Joined();
        if (playable) {
            std::unique_ptr<OSIMovieSource> source;
            EXPECT_EQ(OSIOpenMovie(path_, &source), 0);
        }
        return dir_.Read(name_);
    }
    const std::vector<std::string>& Lines() const { return lines_; }
    std::string Joined() const {
        std::string all;
        for (const std::string& l : lines_)
            all += l + "\n";
        return all;
    }

private:
    TempDir dir_;
    std::string name_, path_;
    OSIFile file_;
    std::unique_ptr<SWFWriter> writer_;
    std::vector<std::string> lines_;
};
