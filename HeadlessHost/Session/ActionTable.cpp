// ActionTable.cpp - the one list of the user's actions: name, usage, help and handlers of each.
#include "ActionTable.hpp"

#include "Actions/Actions.hpp"

namespace Headless {

// One row an action; a table, so longer than a function should be.
const std::vector<ActionRow>& ActionTable() {
    static const std::vector<ActionRow> table = {
        {"open", "open [FILE]",
         "opens a project file (project event 4; the transcript says what the add-on answered); without FILE "
         "the `--project` file. Relative to the script",
         OpenAction()},
        {"new", "new", "a new, empty project (project event 1, answer in the transcript)", NewAction()},
        {"import", "import FILE [MAPPING] [KEY=SOURCE...]",
         "imports an IFC file as a new project (project event 4, answer in the transcript), with a mapping "
         "file and settings "
         "(docs/ifc-import.md); relative to the script. In quotes a backslash of a pattern is written `\\\\`",
         ImportAction()},
        {"save", "save FILE", "writes the whole project; relative to `--out`", SaveAction()},
        {"select", "select REF... | select add REF... | select none", "the selection", SelectAction()},
        {"story", "story N", "the current story", StoryAction()},
        {"menu", "menu ID|NAME",
         "runs a menu command: 32501 to 32508 or any id, or create, palette, update-all, check-all, "
         "live-update, catch-new, self-test",
         MenuAction()},
        {"set", "set REF... key=value...",
         "changes settings (notification 3): zones `number name category area0`..`area4 areas=a,b,c,d,e "
         "position=x,y polygon=x,y;x,y;...`; labels `part class at=x,y`; all `story layer top` (the TOP ID: "
         "`stApartmentId` or `fc_apartmentId`) and any parameter by name, e.g. `fc_apartmentId=\"TOP 2\"`, "
         "`fc_lines=[1,2]`",
         SetAction()},
        {"unset", "unset NAME from REF...",
         "removes a parameter (3), e.g. `unset stApartmentId from Z1`; `top` as above", UnsetAction()},
        {"move", "move REF... by DX DY | move REF... to X Y", "a graphical edit (notification 4)",
         MoveAction()},
        {"place", "place zone|label key=value...",
         "a new zone from the zone tool's defaults (1): `id story layer number name category top areas "
         "polygon "
         "position` and parameters; a new label (1): `part=GUID|NAME|stamp`, `on=ZONE` (attached), `at=x,y` "
         "and "
         "parameters",
         PlaceAction()},
        {"arrive", "arrive key=value...",
         "another member's new stamp (1): already observed, held by `by=MEMBER`, `by=me` or `by=nobody` "
         "(default the first other member; anyone outside the team is refused), `top=`, `at=`, `links=Z1,Z2` "
         "(linked both ways already)",
         ArriveAction()},
        {"copy", "copy REF... [as ID] [by DX DY]",
         "copies (2), offset (1, 1) by default; mine, unobserved, unlinked", CopyAction()},
        {"delete", "delete REF...", "deletes (5)", DeleteAction()},
        {"lock", "lock REF...", "locks elements (not notified)", LockAction()},
        {"unlock", "unlock REF...", "unlocks elements (not notified)", UnlockAction()},
        {"layer", "layer L hide|show|lock|unlock|flags N",
         "a layer's flags; `flags N` sets the whole 16-bit word (0 to 0xFFFF), also bits without a "
         "meaning to the host",
         LayerAction()},
        {"combination", "combination C", "makes a layer combination current", CombinationAction()},
        {"suspend-groups", "suspend-groups on|off", "the suspend-groups mode", SuspendGroupsAction()},
        {"hold", "hold REF... by MEMBER", "teamwork holders (`by me` for mine)", HoldAction()},
        {"free", "free REF...", "frees elements: nobody holds them", FreeAction()},
        {"refuse-reservation", "refuse-reservation REF... [once]|none",
         "reservation requests leave these with their holder; with `once` only the next request that asks "
         "for "
         "them",
         RefuseReservationAction()},
        {"answer", "answer alert ID BUTTON | answer dialog ACTIONS...",
         "the answer to the next alert ID (0: the toolkit's own alerts); the next dialog: `select [ITEM] "
         "ROW`, "
         "`resize DH DV`, `click ITEM`, `ok`, `cancel`",
         AnswerAction()},
        {"palette", "palette click ITEM | select ITEM ROW | resize DH DV | close | message N [to REFID]",
         "the user on the palette; `message N` is a host control message, any number (1 to 7 are the host's; "
         "7 "
         "prints the answer), with the palette's own reference id or REFID",
         PaletteAction()},
        {"undo", "undo", "takes the last step back; notifications 6, 7, 8, and 12 for links only",
         UndoAction()},
        {"redo", "redo", "brings the step again; notifications 9, 10, 11, and 12 for links only",
         RedoAction()},
        {"notify", "notify N REF...",
         "any element notification by hand (e.g. 13, 6 to 12), as one batch; nothing changes",
         NotifyAction()},
        {"fault", "fault FUNCTION [NTH] CODE [always]",
         "the next action makes call NTH (default 1) of the host function answer CODE (and every call after, "
         "with `always`); several add up. After the action a line says of each whether it fired",
         FaultAction()},
        {"reload", "reload",
         "unloads the add-on and loads it again (its entry points, then project event 4); the project and "
         "the "
         "stored preferences stay. Faults armed before it reach the start; a start they stop leaves the "
         "add-on "
         "out",
         ReloadAction()},
        {"default", "default zone|label key=value...",
         "the tool's defaults, with the keys of `place` (`part=stamp` first); `layer=N` may name a missing "
         "layer",
         DefaultAction()},
        {"zone-categories", "zone-categories none",
         "removes every zone category (the count goes to 0); zones keep their category index",
         ZoneCategoriesAction()},
        {"expect", "expect SUBJECT [/POINTER] [count] OP [VALUE]",
         "a check; OP is `== != < <= > >= contains exists missing`", ExpectAction()},
        {"show", "show SUBJECT [/POINTER] [count]", "the subject as readable text", ShowAction()},
        {"dump", "dump SUBJECT [/POINTER] [count] [to FILE]",
         "the subject as JSON, or into a file under `--out`", DumpAction()},
        {"render", "render [DIR] [links] [scale=1:N]",
         "one SVG plan per story (`plan-<story>.svg`) and the palette (`palette.svg`) into DIR (default "
         "`plans`, "
         "under `--out`); `links` draws each stamp's links to its rooms; `scale=1:N` draws at 1:N (default: "
         "the "
         "largest usual scale at which the largest story fits, docs/rendering.md)",
         RenderAction()},
        {"schedule", "schedule [FILE]",
         "the area schedule of every stamp as CSV (default `schedule.csv`, under `--out`), printed as a "
         "table too, and beside it the workbook (`schedule.xlsx`) and `unit-areas.csv` of the area profiles "
         "(docs/areas.md)",
         ScheduleAction()},
        {"report", "report [FILE]",
         "the areas as a report to print (default `report.pdf`, under `--out`): the building's totals and "
         "unit mix, then a page per unit with its plan and its figures by every area profile",
         ReportAction()},
        {"export-ifc", "export-ifc FILE",
         "writes the imported IFC file back with one `IfcZone` per TOP grouping its spaces and a property "
         "set of "
         "its stamp's areas; every original instance kept as it was (docs/ifc-import.md); relative to "
         "`--out`",
         ExportIfcAction()},
        {"echo", "echo TEXT", "a line in the transcript", EchoAction()},
    };
    return table;
}

const ActionRow* FindAction(const std::string& name) {
    for (const ActionRow& row : ActionTable())
        if (row.name == name) return &row;
    return nullptr;
}

bool ParseActionArgs(Action* action, std::string* problem) {
    const ActionRow* row = FindAction(action->verb);
    if (row == nullptr) {
        *problem = "unknown action \"" + action->verb + "\"";
        return false;
    }
    ArgReader reader(*action);
    std::shared_ptr<const ParsedArgs> parsed = row->handlers.parse(reader);
    if (!parsed) {
        *problem = action->verb + ": " + reader.Problem();
        return false;
    }
    action->row = row;
    action->parsed = std::move(parsed);
    return true;
}

std::string ActionUsageText() {
    std::string text;
    for (const ActionRow& row : ActionTable()) {
        std::string help;
        for (char c : row.help)
            if (c != '`') help.push_back(c);
        text += "  " + row.usage + "\n      " + help + "\n";
    }
    return text;
}

std::string ActionMarkdownTable() {
    std::string text = "| action | what it does |\n|---|---|\n";
    for (const ActionRow& row : ActionTable()) {
        std::string usage;
        for (char c : row.usage) {
            if (c == '|') usage += "\\";
            usage.push_back(c);
        }
        std::string help;
        for (char c : row.help) {
            if (c == '|') help += "\\";
            help.push_back(c);
        }
        text += "| `" + usage + "` | " + help + " |\n";
    }
    return text;
}

} // namespace Headless
