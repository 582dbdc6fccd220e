// The five bench scenes and their three renderings. Coordinates are ours: right-handed, y up,
// the camera at (0, 0, eyeZ) looking down -z. POV-Ray is left-handed (z into the screen), so z
// is negated there; Blender is z up, and its OBJ importer turns our y-up files itself.
#include "bench/render/RenderScenes.h"

#include <cmath>
#include <cstdio>
#include <fstream>

#include "geometry/mesh/Mesh.h"
#include "materials/elements/ConstantElements.h"
#include "materials/shader/Shader.h"
#include "scene/camera/Camera.h"
#include "scene/document/Project.h"
#include "scene/light/LightKinds.h"
#include "scene/world/World.h"

namespace renderbench {
namespace {

// Generates the bench's meshes and lights in memory, then turns one scene description into a
// POV-Ray text file, a Blender script with its OBJ file, or live objects in the document. Sphere,
// Quad and Floor fill the bodies for BenchScenes; the two writers and BuildOurScene only read the
// result, so the three renderers get the same triangles. Units and axes are converted separately
// in each of the three: field of view, cone angles, refraction index and the sign of z. A change
// to how a light or material is expressed therefore has to be made in PovWrite, BlenderWrite and
// BuildOurScene alike, or the pictures stop being comparable.
constexpr double kPi = 3.14159265358979;

// Lays out rings + 1 rows of `segments` points from the top pole to the bottom one and joins
// neighbouring rows with triangles wound to face outwards. The result has 2 * segments * (rings -
// 1) faces: 224 by 224 gives 99,904.
Body Sphere(Vec c, float r, int rings, int segments, Vec colour) {
    Body b;
    b.colour = colour;
    // Rows 0 and `rings` are the poles, where all the points of a row fall on one spot. They are
    // stored anyway, so that row i starts at index i * segments.
    for (int i = 0; i <= rings; ++i) {
        const double polar = kPi * i / rings;
        for (int j = 0; j < segments; ++j) {
            const double a = 2 * kPi * j / segments;
            b.points.push_back({c[0] + r * float(std::sin(polar) * std::cos(a)),
                                c[1] + r * float(std::cos(polar)),
                                c[2] + r * float(std::sin(polar) * std::sin(a))});
        }
    }
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            // The modulo closes the ring: with 12 segments, column 11 joins back to column 0
            // instead of running into the next row.
            const int a = i * segments + j, bb = i * segments + (j + 1) % segments;
            // Each cell between two rows is split into two triangles, but beside a pole one of
            // them would have two coinciding corners and no area. The first row of cells skips the
            // one with its edge on the top pole, the last row the one with its edge on the bottom
            // pole.
            if (i > 0) b.tris.push_back({a, bb, a + segments});
            if (i + 1 < rings) b.tris.push_back({bb, bb + segments, a + segments});
        }
    return b;
}

// A rectangle through the centre spanned by the two half-axes, facing along their cross product.
Body Quad(Vec c, Vec ha, Vec hb, Vec colour) {
    Body b;
    b.colour = colour;
    for (int k : {0, 1, 2, 3}) {
        // k runs round the rectangle as (-,-), (+,-), (+,+), (-,+). This order gives the winding
        // that makes both triangles face along ha x hb; swapping the half-axes turns the quad
        // over.
        const float sa = (k == 1 || k == 2) ? 1.0f : -1.0f, sb = k >= 2 ? 1.0f : -1.0f;
        b.points.push_back({c[0] + sa * ha[0] + sb * hb[0], c[1] + sa * ha[1] + sb * hb[1],
                            c[2] + sa * ha[2] + sb * hb[2]});
    }
    b.tris = {{0, 1, 2}, {0, 2, 3}};
    return b;
}

// The z half-axis comes first because z cross x is +y, which makes the floor face up.
Body Floor(float y, float half) {
    return Quad({0, y, 0}, {0, 0, half}, {half, 0, 0}, {0.8f, 0.8f, 0.8f});
}

} // namespace

std::vector<SceneDesc> BenchScenes() {
    std::vector<SceneDesc> s(5);
    s[0].name = "S1";
    s[0].what = "a 100k-face sphere and one light";
    // 224 rings of 224 segments make 99,904 faces, the 100k of the description.
    s[0].bodies.push_back(Sphere({0, 0, 0}, 3, 224, 224, {0.8f, 0.3f, 0.2f}));
    s[0].lights.push_back({LightKind::Parallel, {4, 6, 10}, {0, 0, 0}, false});

    s[1].name = "S2";
    s[1].what = "1000 small spheres on a plane with a shadowing spot";
    s[1].bodies.push_back(Floor(-2, 9));
    // A grid of 40 by 25 spheres, x from -7.8 to 7.8 and z from -6 to 4.8. The steps of 0.4 and
    // 0.45 exceed the diameter of 0.36, so neighbours do not touch, and the lowest points at -1.98
    // stay just above the floor at -2. The colour ramps end at 0.98 red and 0.42 blue, inside
    // 0..1.
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 25; ++j)
            s[1].bodies.push_back(Sphere({-7.8f + 0.4f * float(i), -1.8f, -6 + 0.45f * float(j)},
                                         0.18f, 8, 12,
                                         {0.2f + 0.02f * float(i), 0.5f, 0.9f - 0.02f * float(j)}));
    s[1].lights.push_back({LightKind::Spot, {2, 9, 4}, {0, -2, 0}, true});

    s[2].name = "S3";
    s[2].what = "a 1M-face mesh with two shadowing lights";
    s[2].bodies.push_back(Floor(-3.5f, 10));
    // 2 * 708 * 707 is 1,001,112 faces. The sphere ends at y = -3.2, which leaves a gap of 0.3
    // above the floor.
    s[2].bodies.push_back(Sphere({0, 0, 0}, 3.2f, 708, 708, {0.7f, 0.7f, 0.3f}));
    s[2].lights.push_back({LightKind::Spot, {-5, 9, 6}, {0, -3, 0}, true});
    s[2].lights.push_back({LightKind::Point, {6, 5, 7}, {0, 0, 0}, true});

    s[3].name = "S4";
    s[3].what = "a mirror sphere and a glass sphere (index 1.5) on a plane";
    s[3].bodies.push_back(Floor(-2, 10));
    // Both spheres of this scene rest on the floor: -0.4 - 1.6 and -0.5 - 1.5 are each -2. The
    // mirror one gets a nearly black colour, so what it shows is mostly reflection.
    s[3].bodies.push_back(Sphere({-1.8f, -0.4f, 0}, 1.6f, 64, 96, {0.05f, 0.05f, 0.05f}));
    s[3].bodies.back().mirror = 0.9f;
    s[3].bodies.push_back(Sphere({1.9f, -0.5f, 1.5f}, 1.5f, 64, 96, {1, 1, 1}));
    s[3].bodies.back().transparency = 0.9f;
    s[3].bodies.back().index = 1.5f;
    // An upright backdrop from y = -2 to 8 behind the spheres. x cross y is +z, so it faces the
    // camera and gives the mirror and the glass something to show.
    s[3].bodies.push_back(Quad({0, 3, -6}, {8, 0, 0}, {0, 5, 0}, {0.9f, 0.5f, 0.2f}));
    s[3].lights.push_back({LightKind::Parallel, {3, 8, 8}, {0, 0, 0}, true});

    s[4].name = "S5";
    s[4].what = "twenty half-transparent planes in front of a light";
    s[4].bodies.push_back(Quad({0, 0, -8}, {9, 0, 0}, {0, 7, 0}, {0.9f, 0.9f, 0.9f}));
    // The planes step right by 0.2 and back by 0.5, from z = 4 to z = -5.5, so they overlap in the
    // picture without lying in one plane. All of them stay in front of the opaque wall at z = -8.
    for (int i = 0; i < 20; ++i) {
        s[4].bodies.push_back(Quad({-2.0f + 0.2f * float(i), 0, 4 - 0.5f * float(i)}, {1.5f, 0, 0},
                                   {0, 1.5f, 0},
                                   {0.3f + 0.03f * float(i), 0.9f - 0.03f * float(i), 0.6f}));
        s[4].bodies.back().transparency = 0.5f;
    }
    // The light sits at z = 10, between the camera at 12 and the nearest plane at 4, so light
    // reaching the wall behind the overlap has passed through the planes.
    s[4].lights.push_back({LightKind::Point, {0, 0, 10}, {0, 0, 0}, true});
    return s;
}

namespace {

// Every body as its own object "b<n>" of one OBJ file.
void WriteObj(const SceneDesc& s, const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return;
    // OBJ counts vertices from 1 and through the whole file, not per object. After a first body of
    // 4 points, base is 5, and that body's local index 0 becomes 5.
    size_t base = 1;
    for (size_t n = 0; n < s.bodies.size(); ++n) {
        const Body& b = s.bodies[n];
        // The number in the name is the body's index; the Blender script reads it back to find the
        // material.
        std::fprintf(f, "o b%zu\n", n);
        for (const Vec& p : b.points)
            std::fprintf(f, "v %.6f %.6f %.6f\n", double(p[0]), double(p[1]), double(p[2]));
        for (const auto& t : b.tris)
            std::fprintf(f, "f %zu %zu %zu\n", base + size_t(t[0]), base + size_t(t[1]),
                         base + size_t(t[2]));
        base += b.points.size();
    }
    std::fclose(f);
}

// The horizontal angle of a field of view across the smaller side.
double HorizontalAngle(double fov, int width, int height) {
    // fov * pi / 360 is half the angle in radians. For 50 degrees at 640 x 480 the tangent 0.466
    // is widened by 4/3 to 0.622, which gives about 63.7 degrees across. Scaling the angle itself
    // by 4/3 would give 66.7 and a different picture.
    const double t = std::tan(fov * kPi / 360.0);
    return width >= height ? 2 * std::atan(t * width / height) * 180 / kPi : fov;
}

std::string PovWrite(const SceneDesc& s, const std::string& folder, int width, int height) {
    const std::string path = folder + "/" + s.name + ".pov";
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return path;
    // Assumed gamma 1.0 has POV-Ray take the colours as linear values.
    std::fprintf(f, "global_settings { max_trace_level 8 adc_bailout 0.0075 assumed_gamma 1.0 }\n");
    std::fprintf(f,
                 "camera { perspective location <0, 0, %g> look_at <0, 0, 0> right x*%d/%d "
                 "angle %g }\n",
                 -double(s.eyeZ), width, height, HorizontalAngle(s.fov, width, height));
    // The fourth component is transmit: a fully transmitting background leaves alpha 0 where
    // nothing is hit, which the coverage comparison relies on.
    std::fprintf(f, "background { rgbt <0, 0, 0, 1> }\n");
    for (const LightDesc& l : s.lights) {
        std::fprintf(f, "light_source { <%g, %g, %g> color rgb 1", double(l.position[0]),
                     double(l.position[1]), -double(l.position[2]));
        if (l.kind == LightKind::Parallel)
            std::fprintf(f, " parallel point_at <%g, %g, %g>", double(l.target[0]),
                         double(l.target[1]), -double(l.target[2]));
        // POV-Ray measures both cone angles from the axis: full light up to 40 degrees, none
        // beyond 60. BuildOurScene sets the same pair.
        if (l.kind == LightKind::Spot)
            std::fprintf(f, " spotlight point_at <%g, %g, %g> radius 40 falloff 60",
                         double(l.target[0]), double(l.target[1]), -double(l.target[2]));
        if (!l.shadows) std::fprintf(f, " shadowless");
        std::fprintf(f, " }\n");
    }
    for (const Body& b : s.bodies) {
        std::fprintf(f, "mesh2 { vertex_vectors { %zu", b.points.size());
        // Only z changes sign on the way into the left-handed system. The indices can stay as they
        // are, since mesh2 counts from 0 within each mesh.
        for (const Vec& p : b.points)
            std::fprintf(f, ", <%.6f, %.6f, %.6f>", double(p[0]), double(p[1]), -double(p[2]));
        std::fprintf(f, " } face_indices { %zu", b.tris.size());
        for (const auto& t : b.tris)
            std::fprintf(f, ", <%d, %d, %d>", t[0], t[1], t[2]);
        std::fprintf(f,
                     " }\n  texture { pigment { rgbt <%g, %g, %g, %g> } finish { ambient 0 "
                     "diffuse 1 specular 0.5 roughness 0.02 reflection %g } }\n",
                     double(b.colour[0]), double(b.colour[1]), double(b.colour[2]),
                     double(b.transparency), double(b.mirror));
        std::fprintf(f, "  interior { ior %g } }\n", double(b.index));
    }
    std::fclose(f);
    return path;
}

std::string BlenderWrite(const SceneDesc& s, const std::string& folder, int width, int height,
                         int samples) {
    const std::string path = folder + "/" + s.name + ".py";
    std::ofstream py(path);
    // Adaptive sampling and denoising are off, so every pixel costs the full sample count, and
    // zero diffuse bounces leave direct light only on matt surfaces. The transparent film provides
    // the alpha for the coverage comparison. Fitting the sensor vertically makes the angle the
    // vertical one, so no conversion as in HorizontalAngle is needed here. A Blender camera looks
    // down its own -z; the quarter turn about x points it along +y, from (0, -12, 0) to the
    // origin.
    py << "import bpy, math, mathutils, time\n"
          "bpy.ops.wm.read_factory_settings(use_empty=True)\n"
          "sc = bpy.context.scene\n"
          "sc.render.engine = 'CYCLES'\n"
          "sc.cycles.device = 'CPU'\n"
       << "sc.cycles.samples = " << samples << "\n"
       << "sc.cycles.use_adaptive_sampling = False\n"
          "sc.cycles.use_denoising = False\n"
          "sc.cycles.max_bounces = 8\n"
          "sc.cycles.diffuse_bounces = 0\n"
          "sc.cycles.glossy_bounces = 8\n"
          "sc.cycles.transmission_bounces = 8\n"
          "sc.cycles.transparent_max_bounces = 8\n"
          "sc.render.film_transparent = True\n"
          "sc.render.threads_mode = 'FIXED'\n"
          "sc.render.threads = 1\n"
       << "sc.render.resolution_x = " << width << "\n"
       << "sc.render.resolution_y = " << height << "\n"
       << "sc.render.resolution_percentage = 100\n"
          "sc.render.image_settings.file_format = 'PNG'\n"
          "sc.render.image_settings.color_mode = 'RGBA'\n"
          "sc.view_settings.view_transform = 'Standard'\n"
          "w = bpy.data.worlds.new('w'); w.color = (0, 0, 0); sc.world = w\n"
          "cam = bpy.data.cameras.new('cam')\n"
       << "cam.sensor_fit = 'VERTICAL'; cam.angle = math.radians(" << s.fov << ")\n"
       << "co = bpy.data.objects.new('cam', cam); sc.collection.objects.link(co)\n"
       << "co.location = (0, " << -s.eyeZ << ", 0); co.rotation_euler = (math.pi / 2, 0, 0)\n"
       << "sc.camera = co\n";
    // Our (x, y, z) is Blender's (x, -z, y).
    auto at = [](const Vec& v) {
        // Three %g values of at most 12 characters each and the punctuation stay well below 96
        // bytes.
        char b[96];
        std::snprintf(b, sizeof b, "(%g, %g, %g)", double(v[0]), -double(v[2]), double(v[1]));
        return std::string(b);
    };
    int n = 0;
    for (const LightDesc& l : s.lights) {
        const char* type = l.kind == LightKind::Parallel ? "SUN"
                           : l.kind == LightKind::Spot   ? "SPOT"
                                                         : "POINT";
        py << "ld = bpy.data.lights.new('l" << n << "', '" << type << "')\n";
        // A sun's energy is an irradiance that does not fall off with distance, while point and
        // spot lights take a power in watts, hence the very different numbers.
        if (l.kind == LightKind::Parallel)
            py << "ld.energy = 3\n";
        else
            py << "ld.energy = 3000\n";
        // spot_size is the whole cone, so 120 degrees equals the 60 from the axis used for the
        // other two renderers.
        if (l.kind == LightKind::Spot)
            py << "ld.spot_size = math.radians(120); ld.spot_blend = 0.3\n";
        // Blender lights shine along their own -z. d runs from the target back to the light, and
        // tracking +z along it aims the beam at the target. A sun uses only this rotation; its
        // location has no effect.
        py << "ld.cycles.cast_shadow = " << (l.shadows ? "True" : "False") << "\n"
           << "lo = bpy.data.objects.new('l" << n << "', ld); sc.collection.objects.link(lo)\n"
           << "lo.location = " << at(l.position) << "\n"
           << "d = lo.location - mathutils.Vector(" << at(l.target) << ")\n"
           << "lo.rotation_euler = d.to_track_quat('Z', 'Y').to_euler()\n";
        ++n;
    }
    const std::string obj = folder + "/" + s.name + ".obj";
    WriteObj(s, obj);
    // (colour, mirror, transparency, index) of each body, in the order of the OBJ's objects.
    py << "bodies = [\n";
    // The trailing 1 is the alpha that Base Color expects as a fourth component. The order must
    // stay that of s.bodies, because the object names index this list.
    for (const Body& b : s.bodies)
        py << "  ((" << b.colour[0] << ", " << b.colour[1] << ", " << b.colour[2] << ", 1), "
           << b.mirror << ", " << b.transparency << ", " << b.index << "),\n";
    // After the import the new objects are the selected ones. Blender may add a suffix to a name,
    // so "b12.001" is cut at the dot and still finds entry 12.
    py << "]\n"
          "bpy.ops.wm.obj_import(filepath='"
       << obj
       << "')\n"
          "for o in bpy.context.selected_objects:\n"
          "    c, mirror, transparency, index = bodies[int(o.name[1:].split('.')[0])]\n"
          "    m = bpy.data.materials.new(o.name); m.use_nodes = True\n"
          "    p = m.node_tree.nodes['Principled BSDF']\n"
          "    p.inputs['Base Color'].default_value = c\n"
          "    p.inputs['Metallic'].default_value = mirror\n"
          "    p.inputs['Roughness'].default_value = 0.0 if mirror > 0 else 0.4\n"
          "    p.inputs['Transmission'].default_value = transparency\n"
          "    p.inputs['IOR'].default_value = index\n"
          "    o.data.materials.clear(); o.data.materials.append(m)\n";
    // The clock covers the render call and the writing of the PNG, not the import or the material
    // setup. The bench searches the output for the word RENDER_SECONDS and reads the number after
    // it, so the two must change together.
    py << "sc.render.filepath = '" << folder << "/" << s.name
       << "-cycles.png'\n"
          "t = time.time()\n"
          "bpy.ops.render.render(write_still=True)\n"
          "print('RENDER_SECONDS', time.time() - t)\n";
    return path;
}

} // namespace

// Cycles takes a total per pixel, so 4 per side becomes 16. PovWrite gets no sample count, as
// POV-Ray's antialiasing is set on its command line.
std::pair<std::string, std::string> WritePeerScenes(const SceneDesc& scene,
                                                    const std::string& folder, int width,
                                                    int height, int samplesPerSide) {
    return {PovWrite(scene, folder, width, height),
            BlenderWrite(scene, folder, width, height, samplesPerSide * samplesPerSide)};
}

// Objects are added to the current document and nothing is removed on failure, so the caller has
// to clear the scene between two builds.
bool BuildOurScene(const SceneDesc& s) {
    Camera* cam = Camera::Create();
    if (!cam) return false;
    cam->eye = {0, 0, s.eyeZ};
    cam->target = {0, 0, 0};
    cam->fieldOfView = s.fov;
    cam->perspective = 1;
    cam->UpdateUpVector();
    World* world = World::Get();
    if (!world) return false;
    world->mode = kWorldBlack; // transparent background: coverage alpha
    for (const Body& b : s.bodies) {
        Mesh* m = Mesh::Create(int32_t(b.points.size()), int32_t(b.tris.size()));
        if (!m) return false;
        // Faces refer to vertices by pointer, the description by index. This table, filled in list
        // order, turns one into the other without walking the list for each corner.
        std::vector<MeshVertex*> vs;
        size_t i = 0;
        for (MeshVertex* v = m->vertices; v; v = v->next, ++i) {
            v->position = {b.points[i][0], b.points[i][1], b.points[i][2]};
            v->colour = 0xFFFFFFFFu;
            vs.push_back(v);
        }
        i = 0;
        for (MeshFace* f = m->faces; f; f = f->next, ++i)
            for (int k = 0; k < 3; ++k)
                f->corner[k].vertex = vs[size_t(b.tris[i][size_t(k)])];
        // The normals follow from the corner positions, so these calls come after every corner has
        // been linked.
        m->BuildVertexFaceRings();
        m->ComputeFaceNormals();
        m->ComputeVertexNormals();
        auto* sh = static_cast<Shader*>(m->GetShader());
        if (!sh || !sh->SetChannel(kChannelColour,
                                   SEColor::CreateRGB(b.colour[0], b.colour[1], b.colour[2])))
            return false;
        if (b.mirror > 0 && !sh->SetChannel(kChannelReflection, SEValue::CreateValue(b.mirror)))
            return false;
        // The refraction channel takes (index - 1) / 3: 1.5 becomes about 0.167 and 1, meaning no
        // bending, becomes 0. Bodies without mirror or transparency leave those channels
        // untouched.
        if (b.transparency > 0 &&
            (!sh->SetChannel(kChannelTransparency, SEValue::CreateValue(b.transparency)) ||
             !sh->SetChannel(kChannelRefraction, SEValue::CreateValue((b.index - 1) / 3))))
            return false;
        if (m->SetKeyFrameAt(0.0f, 0x7FFFFFFF) != 0) return false;
    }
    for (const LightDesc& l : s.lights) {
        Light* light = nullptr;
        // Exactly one of the three kinds matches; a kind added to the enum without a line here
        // leaves the pointer null and fails the build.
        if (l.kind == LightKind::Parallel) light = LightParallel::Create();
        if (l.kind == LightKind::Spot) light = LightSpot::Create();
        if (l.kind == LightKind::Point) light = LightRadial::Create();
        if (!light) return false;
        light->position = {l.position[0], l.position[1], l.position[2]};
        light->target = {l.target[0], l.target[1], l.target[2]};
        // The cone is set on every light, whatever its kind. The values must agree with radius 40
        // and falloff 60 in PovWrite and with the 120 degree spot_size in BlenderWrite.
        light->outerConeAngle = 60;
        light->innerConeAngle = 40;
        if (!l.shadows) light->flags &= ~kObjectCastsShadows;
        if (light->SetKeyFrameAt(0.0f, 0x7FFFFFFF) != 0) return false;
    }
    return true;
}

} // namespace renderbench
