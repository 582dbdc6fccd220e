// CMF 1.0, the mesh exchange form of the CMF format: an export list written as one merged mesh
// with a table that splits it back into objects, and such a file read into new meshes.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/io/OSIFile.h"
#include "platform/types/OSITypes.h"

class Object;
struct MeshFace;
struct MeshVertex;

constexpr OSIType kCMF1Head = "HEAD"_4cc;
constexpr OSIType kCMF1Options = "OPTC"_4cc;
constexpr OSIType kCMF1Texture = "TEXT"_4cc;
constexpr OSIType kCMF1Positions = "VERT"_4cc;
constexpr OSIType kCMF1Colours = "COLV"_4cc;
constexpr OSIType kCMF1Masks = "MASK"_4cc;
constexpr OSIType kCMF1TexCoords = "TEXV"_4cc;
constexpr OSIType kCMF1Faces = "TRIP"_4cc;
constexpr OSIType kCMF1Hierarchy = "HCHY"_4cc;
constexpr OSIType kCMF1End = "CMFE"_4cc;
constexpr OSIType kCMF1FileEnd = "END "_4cc;
constexpr int32_t kCMF1Version = 100;
constexpr int32_t kCMF1HeadSize = 1300;
constexpr int32_t kCMF1OptionsSize = 36;
constexpr int32_t kCMF1TextureSize = 286;
constexpr int32_t kCMF1NodeSize = 280;

// The built-in 3D exporter and importer ("Quelvaris 1.0 CMF") behind the plug-in entry
// signature: the start-up answers, EX3D and IM3D; any other selector does nothing.
int32_t CMF1ExportEntry(int32_t selector, int32_t size, void* block);
int32_t CMF1ImportEntry(int32_t selector, int32_t size, void* block);

// ---- Writing ----
// Writes the list from `first` (along the linear export list, whose objects carry their vertex
// offsets) through a temporary file beside `file`: a failure leaves the previous file.
[[nodiscard]] OSIErr ExportCMF1File(const OSIFileSpec& file, Object* first);
// The whole file into an open stream named `target` (the texture goes beside it), cut after the
// end chunks.
[[nodiscard]] OSIErr WriteCMF1File(OSIFile* f, const OSIFileSpec& target, Object* first);
// Chunk writers: the first three and the last write their tag and length, the others only their
// payload.
[[nodiscard]] OSIErr WriteCMF1Header(OSIFile* f, Object* first);
[[nodiscard]] OSIErr WriteCMF1Options(OSIFile* f);
[[nodiscard]] OSIErr WriteCMF1Texture(OSIFile* f, const OSIFileSpec& target, Object* first);
[[nodiscard]] OSIErr WriteCMF1Positions(OSIFile* f, Object* first);
[[nodiscard]] OSIErr WriteCMF1Colours(OSIFile* f, Object* first);
[[nodiscard]] OSIErr WriteCMF1Masks(OSIFile* f, Object* first);
[[nodiscard]] OSIErr WriteCMF1TexCoords(OSIFile* f, Object* first);
[[nodiscard]] OSIErr WriteCMF1Faces(OSIFile* f, Object* first);
[[nodiscard]] OSIErr WriteCMF1Hierarchy(OSIFile* f, Object* first);
[[nodiscard]] OSIErr WriteCMF1End(OSIFile* f);

// ---- Reading ----
// Reads an open file into a new mesh tree at the end of the root list, keyed at time 0, as one
// undo step, and makes it the edited object. On any failure no object and no step is left.
// Statuses: 1 for a damaged or foreign file (another header, a chunk whose length does not fit
// its counts, a count or index outside what the file and the lists hold), -39 for a file that
// ends inside a chunk or has no end chunk, 257 when memory runs out, kPIErrContentRefused for
// a file without a vertex.
[[nodiscard]] OSIErr ReadCMF1File(OSIFile* f);
// First pass over the chunks, up to the end chunk, into `mesh`: counts, positions, colours,
// texture coordinates and face corners (as vertex indices).
[[nodiscard]] OSIErr ReadCMF1Chunks(OSIFile* f, Object* mesh);
// The chunk readers of the first pass; `remaining` is the chunk's length, used up in place.
[[nodiscard]] OSIErr ReadCMF1Header(OSIFile* f, Object* mesh, int32_t* remaining);
[[nodiscard]] OSIErr ReadCMF1Options(OSIFile* f, Object* mesh, int32_t* remaining);
[[nodiscard]] OSIErr ReadCMF1Positions(OSIFile* f, Object* mesh, int32_t* remaining);
[[nodiscard]] OSIErr ReadCMF1Colours(OSIFile* f, Object* mesh, int32_t* remaining);
[[nodiscard]] OSIErr ReadCMF1Masks(OSIFile* f, Object* mesh, int32_t* remaining);
[[nodiscard]] OSIErr ReadCMF1TexCoords(OSIFile* f, Object* mesh, int32_t* remaining);
[[nodiscard]] OSIErr ReadCMF1Faces(OSIFile* f, Object* mesh, int32_t* remaining);
// Second pass: the object tree of the "HCHY" chunk splits the merged lists into meshes under
// `mesh`; without one the mesh keeps them all.
[[nodiscard]] OSIErr ReadCMF1Hierarchy(OSIFile* f, Object* mesh);

// The merged lists of the first pass, as tables in list order, while the tree is built.
struct CMF1Merged {
    std::vector<MeshVertex*> vertices;
    std::vector<MeshFace*> faces;
    int32_t nodesLeft = 0;    // records the hierarchy chunk can still hold
    int32_t verticesLeft = 0; // vertices and faces the nodes may still take
    int32_t facesLeft = 0;
};
// One node record into `node` and its children below it, recursively.
[[nodiscard]] OSIErr ReadCMF1HierarchyNode(OSIFile* f, Object* node, CMF1Merged* merged,
                                           int depth = 0);
