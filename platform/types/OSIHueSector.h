// The channel order of the six hue sectors, shared by the integer and the float HSL
// conversions: each sector takes red, green and blue from the largest and the smallest channel
// and from the one rising or falling between them.
#pragma once

template <class T> void OSIHueSectorToRGB(int sector, T max, T min, T up, T down, T rgb[3]) {
    const auto set = [rgb](T r, T g, T b) {
        rgb[0] = r;
        rgb[1] = g;
        rgb[2] = b;
    };
    switch (sector) {
    case 1:
        return set(down, max, min);
    case 2:
        return set(min, max, up);
    case 3:
        return set(min, down, max);
    case 4:
        return set(up, min, max);
    case 5:
        return set(max, min, down);
    default:
        return set(max, up, min);
    }
}
