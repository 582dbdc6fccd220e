/*
 * Holds the fixed table of tool ids, the makers registered for them, the global tool list and the
 * shared icon images. Makers have to be registered before CreateAllTools, which loads the images,
 * runs the makers in table order, chains the navigation tools and checks for repeated ids. Tools
 * enter and leave the list through their own constructor and destructor, so the making and
 * destroying code never links them itself. Document state is written by walking that list and read
 * back by looking up the id.
 */
#include "app/tools/ToolRegistry.h"

#include <memory>

#include "app/tools/Tool.h"
#include "platform/app/OSIMain.h"
#include "platform/image/OSIImage.h"

namespace {
// The position in this table is also the maker's slot in gMakers and the order of making. Ids must
// be unique, because ToolIndexOf stops at the first match and a later twin's slot could never be
// filled.
constexpr OSIType kToolIds[kToolCount] = {
    "bmMO"_4cc, "bmZO"_4cc, "bmRO"_4cc, "bmBA"_4cc, "bmLI"_4cc, "snSN"_4cc, "pwPW"_4cc, "maMB"_4cc,
    "maUB"_4cc, "maSB"_4cc, "maUR"_4cc, "maMR"_4cc, "maUO"_4cc, "maMO"_4cc, "maUA"_4cc, "maMA"_4cc,
    "maIN"_4cc, "maSM"_4cc, "toBR"_4cc, "toSM"_4cc, "toSG"_4cc, "toPI"_4cc, "toCY"_4cc, "toSP"_4cc,
    "toNO"_4cc, "fxFX"_4cc, "fxZZ"_4cc, "fxWA"_4cc, "fxUN"_4cc, "fxTS"_4cc, "fxTW"_4cc, "fxTP"_4cc,
    "fxST"_4cc, "fxSK"_4cc, "fxSP"_4cc, "fxSM"_4cc, "fxSH"_4cc, "fxSC"_4cc, "fxRO"_4cc, "fxRS"_4cc,
    "fxPP"_4cc, "fxPV"_4cc, "fxPN"_4cc, "fxPM"_4cc, "fxPR"_4cc, "fxPG"_4cc, "fxPC"_4cc, "fxND"_4cc,
    "fxNO"_4cc, "fxFL"_4cc, "fxEQ"_4cc, "fxDI"_4cc, "fxCO"_4cc, "fxCG"_4cc, "fxCE"_4cc, "fxBT"_4cc,
    "fxBU"_4cc, "fxBO"_4cc, "fxBN"_4cc, "fxBE"_4cc, "fxBA"_4cc, "rwFS"_4cc, "rwPL"_4cc, "rwCY"_4cc,
    "rwSP"_4cc, "moFS"_4cc, "moMO"_4cc, "paPA"_4cc, "paER"_4cc, "paSM"_4cc, "paEY"_4cc, "paFI"_4cc,
    "mpLQ"_4cc, "mpDR"_4cc, "mpSC"_4cc, "mpPL"_4cc, "mpCY"_4cc, "mpSP"_4cc, "bsSE"_4cc, "bsAD"_4cc,
    "bsMO"_4cc, "bsRA"_4cc, "bsEN"_4cc, "bsOB"_4cc, "bsDI"_4cc, "bsNU"_4cc, "wxME"_4cc, "wxAD"_4cc,
    "wxSM"_4cc, "tiMO"_4cc, "tiIV"_4cc, "ctSE"_4cc, "ctcx"_4cc, "ctCO"_4cc, "ctCP"_4cc, "ctCD"_4cc,
    "ctCT"_4cc, "ctCZ"_4cc, "ctCB"_4cc, "ctox"_4cc, "ctOM"_4cc, "ctOL"_4cc, "ctOX"_4cc, "ctOY"_4cc,
    "ctOZ"_4cc, "ctOR"_4cc, "ctOB"_4cc, "ctOx"_4cc, "ctOy"_4cc, "ctOz"_4cc, "ctOS"_4cc, "ctOD"_4cc,
    "ctnl"_4cc, "ctLP"_4cc, "ctLR"_4cc, "ctLS"_4cc, "ctnm"_4cc, "ctMS"_4cc, "ctMC"_4cc, "ctMB"_4cc,
    "ctMN"_4cc, "ctMT"_4cc, "ctMP"_4cc, "ctMF"_4cc, "ctMV"_4cc, "ctBS"_4cc, "ctnw"_4cc, "ctWS"_4cc,
    "ctWC"_4cc, "ctWB"_4cc, "ctWN"_4cc, "ctWT"_4cc, "ctWV"_4cc, "ctTS"_4cc, "ctVS"_4cc, "ctbo"_4cc,
    "ctNA"_4cc, "ctNS"_4cc, "ctNI"_4cc, "ctmm"_4cc, "ctHD"_4cc, "ctHQ"_4cc, "ctHW"_4cc, "ctHE"_4cc,
    "ctHI"_4cc, "ctHF"_4cc, "ctHM"_4cc, "cthi"_4cc, "ctIL"_4cc, "ctIU"_4cc, "ctIF"_4cc, "ctLC"_4cc,
};

// The navigation tools, chained in this order as the shared tail of tool lists.
constexpr OSIType kNavigationChain[] = {"bmMO"_4cc, "bmZO"_4cc, "bmRO"_4cc, "bmBA"_4cc, "bmLI"_4cc};

constexpr int32_t kIconWidth = 64;
constexpr int32_t kIconHeight = 56;
constexpr int16_t kOptionsMarkPict = 5000;
constexpr int16_t kAlternativesMarkPict = 5001;

// Slot i belongs to kToolIds[i], and a null slot is skipped when the set is made. Only the pointer
// is kept, so a maker must stay alive as long as it is registered.
ToolMaker* gMakers[kToolCount] = {};
Tool* gFirstTool = nullptr;
std::unique_ptr<OSIImage> gIconWork;
std::unique_ptr<OSIImage> gOptionsMark;
std::unique_ptr<OSIImage> gAlternativesMark;

// Steps 1 to 3 of making the set; false at the first failure.
bool MakeImagesAndTools() {
    gIconWork.reset(OSIImage::Create(kIconWidth, kIconHeight));
    if (!gIconWork) return false;
    gOptionsMark.reset(OSILoadPicture(kOptionsMarkPict));
    if (!gOptionsMark) return false;
    gAlternativesMark.reset(OSILoadPicture(kAlternativesMarkPict));
    if (!gAlternativesMark) return false;
    // Each new tool becomes the list's head, so the finished list runs in the reverse of the
    // making order. A failure stops here and leaves the earlier tools listed for DestroyAllTools.
    for (ToolMaker* maker : gMakers)
        if (maker && !maker->Make()) return false;
    return true;
}
} // namespace

OSIType ToolIdAt(int32_t index) {
    return index >= 0 && index < kToolCount ? kToolIds[index] : "????"_4cc;
}

int32_t ToolIndexOf(OSIType id) {
    for (int32_t i = 0; i < kToolCount; ++i)
        if (kToolIds[i] == id) return i;
    return -1;
}

OSIErr RegisterToolMaker(OSIType id, ToolMaker* maker) {
    const int32_t i = ToolIndexOf(id);
    if (i < 0) return kOSIErrOpen;
    // Registering again for the same id replaces the earlier maker, and a null maker empties the
    // slot.
    gMakers[i] = maker;
    return kOSINoErr;
}

ToolMaker* FindToolMaker(OSIType id) {
    const int32_t i = ToolIndexOf(id);
    return i < 0 ? nullptr : gMakers[i];
}

void ToolListLinkNew(Tool* tool) {
    tool->nextTool = gFirstTool;
    gFirstTool = tool;
}

void ToolListUnlink(Tool* tool) {
    // Walks the links rather than the tools, so removing the head needs no special case: the link
    // that pointed to the tool, be it gFirstTool or a nextTool, takes over its successor. A tool
    // that is not listed changes nothing.
    for (Tool** link = &gFirstTool; *link; link = &(*link)->nextTool) {
        if (*link == tool) {
            *link = tool->nextTool;
            return;
        }
    }
}

OSIErr Tool::CreateAllTools() {
    OSIErr result = kOSINoErr;
    if (!MakeImagesAndTools()) {
        result = kOSIErrOpen;
    } else {
        // The head stays with the first navigation tool found, and an id without a tool is left
        // out of the chain.
        Tool* chain = nullptr;
        for (OSIType navigation : kNavigationChain)
            if (Tool* t = FindTool(navigation)) chain = AppendToList(chain, t);
    }
    // Runs even after a failed start, over whatever was made. The inner loop stops at the first
    // match, so three tools sharing an id give two beeps: the first meets the second, the second
    // meets the third, and the third finds none.
    for (Tool* t = gFirstTool; t; t = t->nextTool) {
        for (Tool* later = t->nextTool; later; later = later->nextTool) {
            if (later->id == t->id) {
                OSIBeep();
                result = kOSIErrOpen;
                break;
            }
        }
    }
    return result;
}

void Tool::DestroyAllTools() {
    gIconWork.reset();
    gAlternativesMark.reset();
    gOptionsMark.reset();
    // The loop ends because ~Tool unlinks the deleted tool, which moves gFirstTool on to the next
    // one.
    while (gFirstTool)
        delete gFirstTool;
}

Tool* Tool::GetFirstTool() {
    return gFirstTool;
}

Tool* Tool::FindTool(OSIType toolId) {
    for (Tool* t = gFirstTool; t; t = t->nextTool)
        if (t->id == toolId) return t;
    return nullptr;
}

// With a null list the tool itself becomes the head, so callers must keep the returned value. The
// tool must not be in the list already: appending the last one again would link it to itself and
// the next walk would not end.
Tool* Tool::AppendToList(Tool* list, Tool* tool) {
    if (!list) return tool;
    Tool* last = list;
    while (last->nextInList)
        last = last->nextInList;
    last->nextInList = tool;
    return list;
}

OSIImage* Tool::IconWorkImage() {
    return gIconWork.get();
}
OSIImage* Tool::OptionsMark() {
    return gOptionsMark.get();
}
OSIImage* Tool::AlternativesMark() {
    return gAlternativesMark.get();
}

// The size pass and the writing pass visit the tools in the same order, newest first, and the
// first error ends the walk.
OSIErr WriteToolDocumentState(OSIFile* stream, int32_t* size) {
    for (Tool* t = Tool::GetFirstTool(); t; t = t->nextTool)
        if (OSIErr err = t->WriteState(stream, size)) return err;
    return kOSINoErr;
}

// False means that no tool has the id; then err is not set and the stream has not moved. True only
// says that a tool was found, so the caller must still look at err.
bool ReadToolDocumentRecord(OSIType id, OSIFile* stream, int32_t size, OSIErr* err) {
    Tool* tool = Tool::FindTool(id);
    if (!tool) return false;
    *err = tool->ReadState(stream, size);
    return true;
}
