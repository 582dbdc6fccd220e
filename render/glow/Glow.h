// The glow pre-pass's vertex-to-vertex pieces: the area term of a vertex and the light sent from
// one vertex to another.
#pragma once

struct MeshVertex;
struct RenderContext;

// 9.42477 over the total area of the faces around the vertex (its ring must be built); infinite
// when it has no faces or they have no area.
float VertexGlowAreaTerm(const MeshVertex* vertex);

// Adds the light that `source` sends to `receiver` (both with render records of the frame) to
// the receiver's received light and radiance: a disc form factor, nothing when either faces
// away, the factor is below 0.0001 or a face is in the way.
void GlowTransfer(RenderContext& context, const MeshVertex* source, const MeshVertex* receiver);
