// The control kinds table. It starts with every kind this library builds.
#include "ui/controls/OSIControlKinds.h"

#include <map>

#include "ui/controls/OSIControlButton.h"
#include "ui/controls/OSIControlCheck.h"
#include "ui/controls/OSIControlColor.h"
#include "ui/controls/OSIControlEdit.h"
#include "ui/controls/OSIControlList.h"
#include "ui/controls/OSIControlMenu.h"
#include "ui/controls/OSIControlPicture.h"
#include "ui/controls/OSIControlRadio.h"
#include "ui/controls/OSIControlRadioPicture.h"
#include "ui/controls/OSIControlScroll.h"
#include "ui/controls/OSIControlSlider.h"
#include "ui/controls/OSIControlSldr.h"
#include "ui/controls/OSIControlTab.h"
#include "ui/controls/OSIControlText.h"

namespace {
// The table is a local static, built on the first call. Static initialisers elsewhere can
// therefore look up or enter kinds whatever order they run in.
std::map<OSIType, OSIControlMaker>& Table() {
    // The key only selects the maker; the control sets its own kind_. The two can differ: ARPU
    // builds a control whose kind_ is MENU.
    static std::map<OSIType, OSIControlMaker> table = {
        {"BUTT"_4cc, OSIMakeControl<OSIControlButton>},
        {"DBUT"_4cc, OSIMakeControl<OSIControlDefButton>},
        {"CHKB"_4cc, OSIMakeControl<OSIControlCheck>},
        {"COLR"_4cc, OSIMakeControl<OSIControlColor>},
        {"EDIT"_4cc, OSIMakeControl<OSIControlEdit>},
        {"NEDI"_4cc, OSIMakeControl<OSIControlNumEdit>},
        {"SLID"_4cc, OSIMakeControl<OSIControlSlider>},
        {"GRUP"_4cc, OSIMakeControl<OSIControlGroup>},
        {"PICT"_4cc, OSIMakeControl<OSIControlPicture>},
        {"HSCR"_4cc, OSIMakeControl<OSIControlScrollH>},
        {"LIST"_4cc, OSIMakeControl<OSIControlList>},
        {"MENU"_4cc, OSIMakeControl<OSIControlMenu>},
        {"ARPU"_4cc, OSIMakeControl<OSIControlArrowPopUp>},
        {"VSCR"_4cc, OSIMakeControl<OSIControlScrollV>},
        {"RADB"_4cc, OSIMakeControl<OSIControlRadio>},
        {"PRAD"_4cc, OSIMakeControl<OSIControlRadioPicture>},
        {"SLDR"_4cc, OSIMakeControl<OSIControlSldr>},
        {"TABB"_4cc, OSIMakeControl<OSIControlTab>},
        {"TEXT"_4cc, OSIMakeControl<OSIControlText>},
        {"USER"_4cc, OSIMakeControl<OSIControlUserItem>},
    };
    return table;
}
} // namespace

OSIControlMaker OSIFindControlKind(OSIType code) {
    const auto& table = Table();
    // find is used because operator[] would enter a null maker for each unknown code asked about.
    // The pointer returned is a copy and stays usable if the table changes later.
    const auto it = table.find(code);
    return it == table.end() ? nullptr : it->second;
}

// An existing code, built-in ones included, gets the new maker for later lookups; controls already
// built are not affected. Null is erased rather than stored, so a null from OSIFindControlKind
// means the code is absent. Removing an absent code does nothing.
void OSISetControlKind(OSIType code, OSIControlMaker maker) {
    if (maker)
        Table()[code] = maker;
    else
        Table().erase(code);
}
