// SweepOperations.cpp - the operations of the sweep: the menu commands, the palette's buttons and the
// user's actions on rooms and stamps in live mode, each on the fixture project sweep.json.
//
// The fixture is a shared project: TOP A has three rooms on two stories and stamp SA (grouped with a
// wall), TOP B two rooms (b2 free, so it must be reserved) and stamp SB (locked, on a locked layer of the
// current layer combination), TOP C one room and no stamp, n1 no TOP ID, T1 an ordinary text label.
// Suspend-groups starts off, except where an operation's setup switches it on.
#include "SweepOperations.hpp"

namespace Sweep {

namespace {

constexpr unsigned Live = ErrorAlert | RefusedAlert | PaletteEntry;
constexpr unsigned Command = CommandAlert | PaletteEntry;
const char* const LiveWords = "alert 31001 with the code, alert 31012, or the stamp listed in the palette";
const char* const CommandWords = "alert 31016 with the code, or the stamp listed in the palette";

} // namespace

const std::vector<Operation>& Operations() {
    static const std::vector<Operation> operations = {
        {"CreateStamps", "", "menu create", CommandAlert | PaletteEntry, "alert 31016 with the code"},
        {"ShowPalette", "", "menu palette", 0, "nothing to fail: a row left out at most"},
        {"UpdateAllStamps", "", "menu update-all", Command, CommandWords},
        {"UpdateAllStampsGroupsSuspended", "suspend-groups on", "menu update-all", Command, CommandWords},
        {"CheckAllRooms", "", "menu check-all", Command, CommandWords},
        {"LiveUpdateOff", "", "menu live-update", ReturnedCode, "the code returned to the host"},
        {"LiveUpdateOn", "menu live-update", "menu live-update", ReturnedCode,
         "the code returned to the host"},
        {"CatchNewElements", "", "menu catch-new", ReturnedCode, "the code returned to the host"},
        {"SelfTest", "", "menu self-test", ReportLine | CommandAlert,
         "a report line with the code, or alert 31021 from the creation"},
        {"PaletteCheckRooms", "menu palette", "palette click 5", Command, CommandWords},
        {"PaletteUpdateListed", "menu palette\nfault ACAPI_Element_Change 0x81060001\nmove a1 by 0.5 0",
         "palette click 9", Command, CommandWords},
        {"PaletteUpdateAll", "menu palette", "palette click 10", Command, CommandWords},
        {"RoomNew", "", "place zone id=a4 top=A number=8 polygon=0,5;4,5;4,8;0,8", Live, LiveWords},
        {"RoomNewOfFreeTop", "", "place zone id=b3 top=B number=9 polygon=10,5;14,5;14,8;10,8", Live,
         LiveWords},
        {"RoomCopy", "", "copy a1 as a5 by 0 5", Live, LiveWords},
        {"RoomChange", "", "set a1 name=Kitchen", Live, LiveWords},
        // With the user's groups suspended already: the unlockers must leave the mode as they found it.
        {"RoomChangeGroupsSuspended", "suspend-groups on", "set a1 name=Kitchen", Live, LiveWords},
        {"RoomTopIdChange", "", "set a1 top=B", Live, LiveWords},
        {"RoomTopIdRemoved", "", "unset stApartmentId from a2", Live, LiveWords},
        {"RoomAreaChange", "", "set a1 areas=21,20,20,19,0", Live, LiveWords},
        {"RoomEdit", "", "move a2 by 1 0", Live, LiveWords},
        {"RoomDelete", "", "delete b1", Live, LiveWords},
        {"StampNewOnRoom", "", "place label part=stamp on=c1", Live, LiveWords},
        {"StampNewFree", "answer dialog select 1 ok", "place label part=stamp at=3,3", Live, LiveWords},
        {"StampOfOtherMember", "answer alert 31011 2", "arrive top=A by=eva links=a1", Live, LiveWords},
        {"StampCopy", "", "copy SA as SA2 by 0 3", Live, LiveWords},
        {"LabelCopy", "", "copy T1 as T2 by 0 3", Live, LiveWords},
        {"StampChange", "", "set SA at=3,2", Live, LiveWords},
        {"StampTopIdChange", "", "set SA top=B", Live, LiveWords},
        {"StampLockedChange", "", "set SB at=12,3", Live, LiveWords},
        {"StampOtherPart", "", "set SA part=\"Plain Text Label\"", Live | RefusedAlert,
         "alert 31018 (the label was detached), alert 31001 with the code, or the stamp listed"},
        {"StampDelete", "", "delete SA", Live, LiveWords},
        {"Undo", "set a1 top=B", "undo", Live, LiveWords},
        {"Redo", "set a1 top=B\nundo", "redo", Live, LiveWords},
        {"UndoCreation", "menu create", "undo", Live, LiveWords},
    };
    return operations;
}

} // namespace Sweep
