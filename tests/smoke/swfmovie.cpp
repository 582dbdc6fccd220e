// Writes the SWF of the movie window's smoke test through the program's SWF writer: 160 x 120
// pixels at 2 frames a second, two frames on white, each a filled rectangle over the middle
// (red, then blue) below a black outline across the top.
//   swfmovie <path>
#include <cstdio>
#include <memory>

#include "io/swf/SWFWriter.h"
#include "platform/host/kernel/HostFileNames.h"
#include "platform/io/OSIFile.h"

namespace {

bool Frame(SWFWriter& w, int r, int g, int b, int left) {
    const int top = 600, right = left + 1600, bottom = 1800;
    return !w.SetBackgroundColor(255, 255, 255) && !w.BeginShape() &&
           !w.PutShapeBounds(0, 0, 3200, 2400) && !w.PutFillStyleCount(0) &&
           !w.PutLineStyleCount(1) && !w.PutLineStyle(60, 0, 0, 0) && !w.PutStyleBits() &&
           !w.SelectLineStyle(1) && !w.MoveTo(200, 400) && !w.LineTo(3000, 400) &&
           !w.EndShape(kSWFOutlineDepth) && !w.BeginShape() &&
           !w.PutShapeBounds(left, top, right, bottom) && !w.PutFillStyleCount(1) &&
           !w.PutSolidFill(r, g, b) && !w.PutLineStyleCount(0) && !w.PutStyleBits() &&
           !w.ChangeFills(1, 0, left, top) && !w.LineTo(right, top) && !w.LineTo(right, bottom) &&
           !w.LineTo(left, bottom) && !w.LineTo(left, top) && !w.EndShape(kSWFFillDepth) &&
           !w.ShowFrame() && !w.RemoveFrameShapes();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: swfmovie <path>\n");
        return 2;
    }
    // The command line holds the system's bytes; the program's calls take its text.
    OSIFile file;
    std::unique_ptr<SWFWriter> w(SWFWriter::Create());
    if (!w || file.SetPath(HostProgramName(argv[1])) || file.Open(1) ||
        w->WriteHeader(&file, 160, 120, 2) || !Frame(*w, 230, 20, 20, 800) ||
        !Frame(*w, 20, 20, 230, 800) || w->Finish() || file.Close()) {
        std::fprintf(stderr, "swfmovie: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
