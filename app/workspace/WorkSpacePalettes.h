// What the workspaces ask of the palettes: the tool palette shows a workspace's tools, the
// floating palettes are shown by a mask of kinds, the shader palette follows the edited object
// and the time line follows the views. The palettes register their side at start-up; without
// one, each request does nothing.
#pragma once
#include <cstdint>

class OSIWindow;
class WorkSpace;

// Bits of the palette mask a workspace shows.
constexpr uint32_t kPaletteTasks = 0x1;
constexpr uint32_t kPaletteFXList = 0x2;
constexpr uint32_t kPaletteReliefworksImage = 0x4;
constexpr uint32_t kPaletteMorphTargets = 0x8;
constexpr uint32_t kPaletteShaders = 0x10;
constexpr uint32_t kPaletteWax = 0x20;
constexpr uint32_t kPaletteTimeLine = 0x40;
constexpr uint32_t kPaletteBrush = 0x80;
constexpr uint32_t kPaletteColour = 0x100;
constexpr uint32_t kPaletteTools = 0x80000000u;

class WorkSpaceToolPalette {
public:
    virtual ~WorkSpaceToolPalette() = default;
    // Shows the workspace's tool list and activates its current tool.
    virtual void SetWorkSpace(WorkSpace* workspace) = 0;
};

class WorkSpacePalettes {
public:
    virtual ~WorkSpacePalettes() = default;
    // Shows the palettes of the mask and hides every other.
    virtual void ShowPalettes(uint32_t mask) = 0;
    // The shader palette shows the channels of the edited object.
    virtual void LoadShaderChannels() = 0;
    // The shader palette's and the time line's windows, null when they are not open.
    virtual OSIWindow* ShaderPalette() = 0;
    virtual OSIWindow* TimeLinePalette() = 0;
};

// Registration (null removes); neither is owned.
void SetWorkSpaceToolPalette(WorkSpaceToolPalette* palette);
WorkSpaceToolPalette* GetWorkSpaceToolPalette();
void SetWorkSpacePalettes(WorkSpacePalettes* palettes);
WorkSpacePalettes* GetWorkSpacePalettes();
