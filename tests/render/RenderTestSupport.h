// Fixture of the renderer tests: a Project, a World, a render camera and meshes built from
// point and triangle tables, the scene emptied after each test; and the band pipeline driven
// headless with a flat colour per face in place of surface shading.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "geometry/mesh/Mesh.h"
#include "materials/shader/Shader.h"
#include "platform/image/OSIImage.h"
#include "render/core/LumicastRenderer.h"
#include "scene/camera/Camera.h"
#include "scene/document/Project.h"
#include "scene/world/World.h"

namespace rendertest {

using Tri = std::array<int32_t, 3>;

// A colour per face index, distinct for the first faces, as a surface slot word.
inline SampleSlot FaceColour(int32_t index) {
    const uint32_t h = uint32_t(index + 1) * 2654435761u;
    return (h & 0xFFFFFF00u) | kSlotSurface;
}

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        Mesh::RegisterType();
        Shader::RegisterType();
        Camera::RegisterTypes();
        World::RegisterType();
        project = Project::Get();
        world = World::Get();
        ASSERT_TRUE(project && world);
        world->mode = kWorldSolid;
    }
    void TearDown() override { Object::DeleteScene(); }

    // A camera at (0, 0, eyeZ) looking at the origin: render space is world space moved by
    // -eyeZ along z.
    Camera* AddCamera(float eyeZ = 10.0f, int32_t perspective = 1) {
        Camera* c = Camera::Create();
        EXPECT_NE(c, nullptr);
        c->eye = {0, 0, eyeZ};
        c->target = {0, 0, 0};
        c->perspective = perspective;
        c->UpdateUpVector();
        return c;
    }

    // A mesh of the points (world space) and triangles, keyed at time 0 so that the end of a
    // render puts it back.
    Mesh* AddMesh(const std::vector<OSIVector3>& points, const std::vector<Tri>& tris) {
        Mesh* m = Mesh::Create(int32_t(points.size()), int32_t(tris.size()));
        EXPECT_NE(m, nullptr);
        std::vector<MeshVertex*> vs;
        for (MeshVertex* v = m->vertices; v; v = v->next)
            vs.push_back(v);
        for (size_t i = 0; i < vs.size(); ++i) {
            vs[i]->position = points[i];
            vs[i]->colour = 0xFF808080u;
        }
        size_t i = 0;
        for (MeshFace* f = m->faces; f; f = f->next, ++i)
            for (int k = 0; k < 3; ++k)
                f->corner[k].vertex = vs[size_t(tris[i][size_t(k)])];
        m->BuildVertexFaceRings();
        m->ComputeFaceNormals();
        m->ComputeVertexNormals();
        EXPECT_EQ(m->SetKeyFrameAt(0.0f, 0x7FFFFFFF), 0);
        return m;
    }

    void SetOutput(int32_t w, int32_t h, uint32_t flags) {
        project->outputWidth = w;
        project->outputHeight = h;
        project->renderFlags = flags;
        image.reset(OSIImage::Create(w, h));
        ASSERT_NE(image, nullptr);
    }

    std::unique_ptr<LumicastRenderer> MakeRenderer() {
        return std::unique_ptr<LumicastRenderer>(LumicastRenderer::Create(image.get()));
    }

    // Every face slot of the band takes its face's colour (the test's shading).
    static void ColourFaces(LumicastRenderer& r) {
        for (int32_t row = 0; row < r.bandSampleRows; ++row)
            for (int32_t c = 0; c < r.sampleRowLength; ++c) {
                SampleSlot* s = r.SlotAt(c, row);
                if (SlotHoldsFace(*s)) *s = FaceColour(SlotFace(*s));
            }
    }

    // The whole pipeline of one frame with the flat face colours; `band` sees each band after
    // visibility. False when a step fails.
    bool RenderFrameHeadless(LumicastRenderer& r,
                             const std::function<void(LumicastRenderer&)>& band = nullptr) {
        r.PrepareVertexColours();
        if (r.TransformScene() != 0) return false;
        if (r.AllocateBandBuffer() != 0) return false;
        r.ResetFaceWalk();
        while (r.NextBand()) {
            while (r.VisibilityStep()) {
            }
            if (band) band(r);
            ColourFaces(r);
            while (r.BackgroundRow()) {
            }
            r.DownsampleBand();
            r.AdvanceBand();
        }
        r.SmoothImage();
        return true;
    }

    std::vector<uint32_t> Pixels() const {
        std::vector<uint32_t> p;
        for (int32_t y = 0; y < image->Height(); ++y)
            for (int32_t x = 0; x < image->Width(); ++x)
                p.push_back(image->Row(y)[x]);
        return p;
    }

    Project* project = nullptr;
    World* world = nullptr;
    std::unique_ptr<OSIImage> image;
};

} // namespace rendertest
