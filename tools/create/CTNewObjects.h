// New objects entering the scene as one undo step, for the creation tools that make one object
// or a row of them (the mesh tools, the text tool).
#pragma once
#include "platform/types/OSITypes.h"

class Object;

// The run of siblings from `first` to `last` (the same object for one), with all their
// descendants, keyed at the current time; then `adjust`, when given, on each of the run; then
// one 'NEW '/'DEL ' pair each, recorded as one undo step. When a key cannot be stored or memory
// runs out, the run is deleted (a half-written step cancelled first) and the code reported.
// Answers 0 or that code.
[[nodiscard]] OSIErr CTRecordNewObjects(Object* first, Object* last,
                                        void (*adjust)(Object*) = nullptr);

// Deletes the run of siblings from `first` to `last`, the last first.
void CTDeleteRun(Object* first, Object* last);
