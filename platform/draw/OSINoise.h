// Procedural noise: one table of 32768 pseudo-random floats from a fixed seed feeds lattice
// value noise, turbulence, bit noise and a repeatable random sequence, so every run of the
// program draws the same clouds, marble and smoke for the same inputs.
#pragma once
#include <cstdint>

#include "platform/types/OSITypes.h"

// Start-up: allocates and fills the tables (0, or kOSIErrMemory). Calling it again while the
// tables exist only rewinds the random sequence: their contents never change.
[[nodiscard]] OSIErr OSIInitNoise();
// Shutdown: frees the tables; returns 0.
[[nodiscard]] OSIErr OSIFreeNoise();

// The random table read in order, one entry per call, wrapping after 32768. The position is
// shared by the whole program and safe to advance from several threads at once.
float OSINoiseNextRandom();
void OSINoiseResetRandom();
// Entry `index` of the same table (wrapping after 32768), without reading or moving the shared
// position: what the sequence gives at that place after a reset when nothing else draws.
float OSINoiseRandomAt(uint32_t index);

// Value noise 0..1 on a 32 x 32 x 32 lattice, trilinear, repeating every 32 units.
float OSINoise3(float x, float y, float z);
// Sum of OSINoise3(p / s) x s for s = scale, scale / 2, ... while s > minScale.
// A minimum scale <= 0 (or a non-finite scale) would never end the halving: answers 0.
float OSITurbulence3(float x, float y, float z, float scale, float minScale);

// Value noise on a 128 x 128 grid summed over octaves (first octave at twice x, y): 0 .. 1 - 2^-n.
float OSIValueNoise2(float x, float y, int32_t octaves);
// Noise over a 128 x 128 grid of bits in 24-bit fixed point, over octaves: 0 up to just below 1;
// repeats every 64 units.
float OSIBitNoise2(float x, float y, int32_t octaves);
