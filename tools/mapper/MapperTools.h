// Registers the makers of the Mapper workspace's tools (the liquify brush and the texture
// projection, drag and scale tools) with the tool set.
#pragma once

void RegisterMapperTools();
