// The tool set's fixed order of ids and the makers that each subsystem registers for the tools
// it builds: `Tool::CreateAllTools` makes, in that order, the ids that have a maker. An id
// without a maker has no tool, and every caller treats it as an unknown id.
#pragma once
#include <cstdint>

#include "platform/types/OSICreate.h"
#include "platform/types/OSITypes.h"

class OSIFile;
class Tool;

// Makes one tool; registered by the subsystem that builds it. A maker that cannot build its
// tool throws (Tool::Init's status, or std::bad_alloc).
class ToolMaker {
public:
    virtual ~ToolMaker() = default;
    virtual Tool* Make() = 0;
};

template <typename T> class ToolMakerOf final : public ToolMaker {
public:
    Tool* Make() override { return new T(); }
};

constexpr int32_t kToolCount = 152;

// The id at a place of the fixed order (0 .. kToolCount - 1).
OSIType ToolIdAt(int32_t index);
// The place of an id in the fixed order, or -1.
int32_t ToolIndexOf(OSIType id);

// Registers the maker of an id (null removes it; the maker is not owned). 1 when the id is not
// one of the tool set's.
[[nodiscard]] OSIErr RegisterToolMaker(OSIType id, ToolMaker* maker);
ToolMaker* FindToolMaker(OSIType id);

// Registers the one maker of T for an id of the tool set's own order.
template <typename T> void RegisterToolClass(OSIType id) {
    static ToolMakerOf<T> maker;
    (void)RegisterToolMaker(id, &maker); // 1 only for an id outside the order
}

// The tools' state in a document: with a size accumulator, every tool of the global list adds
// the size of its records; otherwise every tool writes them. Stops at the first failure.
[[nodiscard]] OSIErr WriteToolDocumentState(OSIFile* stream, int32_t* size);
// One record of a tool's state: the tool with the id reads `size` bytes; false, with nothing
// read, when no tool has the id (the caller skips the record).
bool ReadToolDocumentRecord(OSIType id, OSIFile* stream, int32_t size, OSIErr* err);

// The global tool list's links, used by Tool's constructor and destructor.
void ToolListLinkNew(Tool* tool);
void ToolListUnlink(Tool* tool);
