/*
 * Computes and writes what both VRML exporters need: scaled positions and light nodes.
 * WriteLightNodes borrows the host's light array and passes each light to PutLight, which picks
 * the node by light type and some fields by dialect. The numbers come from Scaled, Direction and
 * HalfCone, which keep no state.
 */
#include "plugins/vrml/VrmlCommon.h"

#include <cmath>

namespace vrml {

float Scaled(float coordinate) {
    // Multiplied in double and rounded once to float: 250 becomes 2.5.
    return float(double(coordinate) * 0.01);
}

PIVector3f Direction(const PILight& light) {
    PIVector3f d{light.aim.x - light.position.x, light.aim.y - light.position.y,
                 light.aim.z - light.position.z};
    // Squares are summed in double, where large float coordinates don't overflow. A difference of
    // (3, 0, 4) has length 5 and gives (0.6, 0, 0.8); length 0 skips the division.
    const double x = d.x, y = d.y, z = d.z;
    const float length = float(std::sqrt(x * x + y * y + z * z));
    if (length > 0.0f) d = {d.x / length, d.y / length, d.z / length};
    return d;
}

float HalfCone(float cone) {
    // A cone of 1.0 gives 0.5, a negative one 0, and 4.0 is cut from 2.0 to 1.570795, just below
    // π/2.
    const float half = float(double(cone) * 0.5);
    if (half < 0.0f) return 0.0f;
    if (double(half) > 1.570795) return float(1.570795);
    return half;
}

// No separator follows z, so callers choose their own line ending.
void PutScaled(PITextOut& out, const PIVector3f& p) {
    out.Real(Scaled(p.x), 4) << " ";
    out.Real(Scaled(p.y), 4) << " ";
    out.Real(Scaled(p.z), 4);
}

namespace {
void PutDirection(PITextOut& out, const PILight& light) {
    const PIVector3f d = Direction(light);
    out << "\tdirection ";
    out.Real(d.x, 4) << " ";
    out.Real(d.y, 4) << " ";
    out.Real(d.z, 4) << "\n";
}

void PutLocation(PITextOut& out, const PILight& light) {
    out << "\tlocation ";
    PutScaled(out, light.position);
    out << "\n";
}

// A light that is neither parallel nor a spot becomes a PointLight. The two chains of tests must
// stay in step, since the second writes the fields of the node opened by the first.
void PutLight(PITextOut& out, const PILight& light, Dialect dialect) {
    if (light.type == kPILightParallel)
        out << "DirectionalLight {\n";
    else if (light.type == kPILightSpot)
        out << "SpotLight {\n";
    else
        out << "PointLight {\n";
    out << "\ton TRUE\n"
        << "\tintensity 1.0\n";
    if (dialect == Dialect::V2) out << "\tambientIntensity 0.0\n";
    out << "\tcolor ";
    out.Real(light.colour[0], 3) << " ";
    out.Real(light.colour[1], 3) << " ";
    out.Real(light.colour[2], 3) << "\n";
    if (light.type == kPILightParallel) {
        PutDirection(out, light);
    } else if (light.type == kPILightSpot) {
        PutLocation(out, light);
        PutDirection(out, light);
        // beamWidth exists only in VRML 2.0 and dropOffRate only in 1.0; cutOffAngle is common to
        // both.
        if (dialect == Dialect::V2) {
            out << "\tbeamWidth ";
            out.Real(HalfCone(light.innerCone), 4) << "\n";
        } else {
            out << "\tdropOffRate 0.0\n";
        }
        out << "\tcutOffAngle ";
        out.Real(HalfCone(light.outerCone), 4) << "\n";
    } else {
        PutLocation(out, light);
    }
    out << "}\n\n";
}
} // namespace

int32_t WriteLightNodes(PIHostCallback cb, PIFileRef* file, void* first, Dialect dialect) {
    // An empty list has no object to gather the lights from, and no lights.
    if (!first) return 0;
    return PIWithElements(cb, first, PIGetObjectElement_Lights,
                          [&](const PILight* lights, int32_t count) {
                              PITextOut out{file};
                              // Stops at the first failed save, and Result then reports it.
                              for (int32_t i = 0; i < count && !out.err; ++i)
                                  PutLight(out, lights[i], dialect);
                              return out.Result();
                          });
}

} // namespace vrml
