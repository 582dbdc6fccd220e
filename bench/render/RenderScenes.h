// The render bench's scenes, described once and written three ways: built into our scene model,
// as a POV-Ray scene file and as a Blender Python script that builds the same scene for Cycles.
// Every object is a triangle mesh (the same triangles for every renderer; the peers read them
// from OBJ or mesh2 files), with a plain colour, a mirror share, a transparency and an index.
#pragma once
#include <array>
#include <string>
#include <vector>

namespace renderbench {

using Vec = std::array<float, 3>;

struct Body {
    std::vector<Vec> points;
    std::vector<std::array<int, 3>> tris;
    Vec colour{0.8f, 0.8f, 0.8f};
    float mirror = 0.0f;       // share of the mirror ray
    float transparency = 0.0f; // share of the refracted ray
    float index = 1.0f;        // refraction index
};

enum class LightKind { Parallel, Spot, Point };

struct LightDesc {
    LightKind kind;
    Vec position, target;
    bool shadows = true;
};

struct SceneDesc {
    std::string name, what;
    std::vector<Body> bodies;
    std::vector<LightDesc> lights;
    float eyeZ = 12.0f; // camera on the z axis looking at the origin, y up
    float fov = 50.0f;  // degrees across the smaller side
};

// S1 ... S5.
std::vector<SceneDesc> BenchScenes();

// Writes the scene for POV-Ray (scene file plus mesh2 include) and for Blender (Python script
// plus one OBJ per body) into `folder`; the images go to folder/<name>-povray.png and
// folder/<name>-cycles.png. Returns the paths of the POV-Ray scene and the Blender script.
std::pair<std::string, std::string> WritePeerScenes(const SceneDesc& scene,
                                                    const std::string& folder, int width,
                                                    int height, int samplesPerSide);

// Builds the scene into the document (camera, world, meshes with materials, lights); false
// when something cannot be made.
bool BuildOurScene(const SceneDesc& scene);

} // namespace renderbench
