// Saves the whole X screen as a PNG: the start-up smoke tests' screenshot. Each x y pair after
// the file name prints that pixel of the same picture as RRGGBB on a line of its own.
//   xshot <out.png> [x y]...
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 2 || argc % 2 != 0) {
        std::fprintf(stderr, "usage: xshot <out.png> [x y]...\n");
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "xshot: no display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(d);
    XWindowAttributes a;
    XGetWindowAttributes(d, root, &a);
    XImage* img = XGetImage(d, root, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
    if (!img) return 1;
    FILE* f = std::fopen(argv[1], "wb");
    if (!f) return 1;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) return 1;
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(a.width), png_uint_32(a.height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<unsigned char> row(size_t(a.width) * 3);
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const unsigned long p = XGetPixel(img, x, y);
            row[size_t(x) * 3] = (unsigned char)((p & img->red_mask) >> 16);
            row[size_t(x) * 3 + 1] = (unsigned char)((p & img->green_mask) >> 8);
            row[size_t(x) * 3 + 2] = (unsigned char)(p & img->blue_mask);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    for (int i = 2; i + 1 < argc; i += 2) {
        const int x = std::atoi(argv[i]), y = std::atoi(argv[i + 1]);
        if (x < 0 || y < 0 || x >= a.width || y >= a.height) return 1;
        const unsigned long p = XGetPixel(img, x, y);
        std::printf("%02lx%02lx%02lx\n", (p & img->red_mask) >> 16, (p & img->green_mask) >> 8,
                    p & img->blue_mask);
    }
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    XDestroyImage(img);
    XCloseDisplay(d);
    return 0;
}
