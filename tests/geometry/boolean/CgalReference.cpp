// CGAL's corefinement Booleans on exact constructions, used as the reference volumes.
#include "tests/geometry/boolean/CgalReference.h"

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Surface_mesh.h>

#include <cmath>

namespace booltest {
namespace {
using Kernel = CGAL::Exact_predicates_exact_constructions_kernel;
using SurfaceMesh = CGAL::Surface_mesh<Kernel::Point_3>;
namespace PMP = CGAL::Polygon_mesh_processing;

// Turns index lists into CGAL meshes and measures the Boolean of two of them. Vertices go in first
// and in order, so v[k] holds the triple starting at xyz[3k] and tris can index v directly; each
// index must be below the vertex count.
SurfaceMesh Build(const Indexed& m) {
    SurfaceMesh out;
    std::vector<SurfaceMesh::Vertex_index> v;
    for (size_t i = 0; i + 2 < m.xyz.size(); i += 3)
        v.push_back(out.add_vertex(Kernel::Point_3(m.xyz[i], m.xyz[i + 1], m.xyz[i + 2])));
    for (size_t i = 0; i + 2 < m.tris.size(); i += 3)
        out.add_face(v[m.tris[i]], v[m.tris[i + 1]], v[m.tris[i + 2]]);
    return out;
}
} // namespace

double CgalBooleanVolume(const Indexed& first, const Indexed& second, int32_t operation) {
    // Corefinement cuts new edges into both operands, so it works on these local copies and the
    // caller's lists stay untouched.
    SurfaceMesh a = Build(first), b = Build(second), out;
    bool ok = false;
    if (operation == '+')
        ok = PMP::corefine_and_compute_union(a, b, out);
    else if (operation == '-')
        ok = PMP::corefine_and_compute_difference(a, b, out);
    else
        ok = PMP::corefine_and_compute_intersection(a, b, out);
    // NaN compares unequal to everything, so a failure cannot pass for an empty result's volume of
    // 0.
    if (!ok) return std::nan("");
    // The volume is summed in the exact kernel; rounding to double happens only here.
    return CGAL::to_double(PMP::volume(out));
}

} // namespace booltest
