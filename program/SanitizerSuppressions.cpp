// Leak-checker suppressions of the sanitizer build: memory that the system's display, font
// and OpenGL libraries keep until the process ends.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libSDL2\n"
           "leak:libX11\n"
           "leak:libxcb\n"
           "leak:libdbus\n"
           "leak:libfontconfig\n"
           "leak:libEGL\n"
           "leak:libGLX\n"
           "leak:libgallium\n"
           "leak:_dri.so\n"
           "leak:libLLVM\n";
}
