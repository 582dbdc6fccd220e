// Faces placed straight into a renderer's frame by their screen points, for the visibility
// tests: rasterised one triangle at a time, as the visibility pass does for the walk face.
#pragma once
#include <deque>

#include "render/visibility/Visibility.h"
#include "tests/render/RenderTestSupport.h"

namespace rendertest {

class ScreenFaces {
public:
    explicit ScreenFaces(LumicastRenderer& r) : r_(r) {}
    // A face of three or four screen points (x, y, depth); its index in the frame.
    int32_t Add(std::initializer_list<ScreenPoint> corners) {
        RenderFace f;
        int k = 0;
        for (const ScreenPoint& p : corners) {
            points_.push_back(p);
            f.cornerLinks[k] = MakeCornerLink(&points_.back(), k < 3 ? k : 3);
            ++k;
        }
        r_.frame.faces.push_back(f);
        return int32_t(r_.frame.faces.size()) - 1;
    }
    RenderFace& operator[](int32_t i) { return r_.frame.faces[size_t(i)]; }
    // The face's triangles into the band as the walk face.
    void Rasterize(int32_t i) {
        r_.walkFace = i;
        const CornerLink* l = r_.frame.faces[size_t(i)].cornerLinks;
        r_.RasterizeVisibility(*LinkPoint(l[0]), *LinkPoint(l[1]), *LinkPoint(l[2]));
        if (l[3]) r_.RasterizeVisibility(*LinkPoint(l[0]), *LinkPoint(l[2]), *LinkPoint(l[3]));
    }

private:
    LumicastRenderer& r_;
    std::deque<ScreenPoint> points_;
};

} // namespace rendertest
