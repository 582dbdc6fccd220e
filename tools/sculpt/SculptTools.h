// Registers the makers of the sculpting, paint, height-map and morph tools, the mask brushes
// and the area and whole-mesh mask tools with the tool set (before it is made at start-up).
#pragma once

void RegisterSculptTools();
