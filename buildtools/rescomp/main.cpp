// rescomp build <resources> <out/Resources>
// rescomp compile <TYPE> <source> <out.RES>   (TYPE LANG: the language list, INFO: the
//                                              picture index)
// rescomp decompile <TYPE> <in.RES> [out]   (to standard output without out)
#include <cstdio>
#include <iostream>
#include <string>

#include "buildtools/rescomp/ResCompiler.h"

int main(int argc, char** argv) {
    using namespace rescomp;
    try {
        const std::string cmd = argc > 1 ? argv[1] : "";
        if (cmd == "build" && argc == 4) {
            const int n = BuildAll(argv[2], argv[3]);
            std::printf("rescomp: %d resources compiled\n", n);
            return 0;
        }
        if (cmd == "compile" && argc == 5) {
            WriteWholeFile(argv[4], CompileFile(argv[2], argv[3]));
            return 0;
        }
        if (cmd == "decompile" && argc == 4) {
            std::cout << DecompileFile(argv[2], argv[3]);
            return 0;
        }
        if (cmd == "decompile" && argc == 5) {
            const std::string out = DecompileFile(argv[2], argv[3]);
            WriteWholeFile(argv[4], Bytes(out.begin(), out.end()));
            return 0;
        }
        std::fprintf(stderr,
                     "usage: rescomp build <resources> <out>\n"
                     "       rescomp compile <TYPE> <source> <out.RES>\n"
                     "       rescomp decompile <TYPE> <in.RES> [out]\n");
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "rescomp: %s\n", e.what());
        return 1;
    }
}
