// The Composer tools' makers.
#pragma once

// Registers the makers with the tool set (before it is made at start-up).
void RegisterComposerTools();
