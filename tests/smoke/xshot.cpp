// Saves the whole X screen as a PNG: the smoke tests' screenshot. Each x y pair after the file
// name prints that pixel of the same picture as RRGGBB on a line of its own. The name "-" saves
// no picture: a quick probe of the pixels.
//   xshot <out.png | -> [x y]...
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

namespace {

bool WritePng(const char* path, XImage* img, int width, int height) {
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<unsigned char> row(size_t(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned long p = XGetPixel(img, x, y);
            row[size_t(x) * 3] = (unsigned char)((p & img->red_mask) >> 16);
            row[size_t(x) * 3 + 1] = (unsigned char)((p & img->green_mask) >> 8);
            row[size_t(x) * 3 + 2] = (unsigned char)(p & img->blue_mask);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc % 2 != 0) {
        std::fprintf(stderr, "usage: xshot <out.png | -> [x y]...\n");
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
    std::vector<std::pair<int, int>> points;
    for (int i = 2; i + 1 < argc; i += 2) {
        const int x = std::atoi(argv[i]), y = std::atoi(argv[i + 1]);
        if (x < 0 || y < 0 || x >= a.width || y >= a.height) return 1;
        points.emplace_back(x, y);
    }
    // A probe without a picture reads only the rectangle around its points.
    const bool picture = std::string_view(argv[1]) != "-";
    int left = 0, top = 0, right = a.width, bottom = a.height;
    if (!picture && !points.empty()) {
        left = right = points[0].first;
        top = bottom = points[0].second;
        for (const auto& [x, y] : points) {
            left = std::min(left, x);
            right = std::max(right, x + 1);
            top = std::min(top, y);
            bottom = std::max(bottom, y + 1);
        }
    }
    XImage* img = XGetImage(d, root, left, top, unsigned(right - left), unsigned(bottom - top),
                            AllPlanes, ZPixmap);
    if (!img) return 1;
    if (picture && !WritePng(argv[1], img, a.width, a.height)) return 1;
    for (const auto& [x, y] : points) {
        const unsigned long p = XGetPixel(img, x - left, y - top);
        std::printf("%02lx%02lx%02lx\n", (p & img->red_mask) >> 16, (p & img->green_mask) >> 8,
                    p & img->blue_mask);
    }
    XDestroyImage(img);
    XCloseDisplay(d);
    return 0;
}
