// ActionTable.cpp - the one list of the user's actions: name, usage, help and handlers of each.
#include "ActionTable.hpp"

#include "Actions/Actions.hpp"

#include <algorithm>

namespace Headless {

// One row an action: name, usage, help, handlers, flags (ActionFlag) and the keywords its parser takes; a
// table, so longer than a function should be.
const std::vector<ActionRow>& ActionTable() {
    // Built once, on the first call, which runs every handler factory named here; the language
    // makes that first call safe between threads. Building on demand also frees callers from the
    // order in which static objects of different files are set up. Row order matters to readers
    // only: both help texts follow it, while lookup goes by name.
    static const std::vector<ActionRow> table = {
        {"open", "open [FILE]",
         "opens a project file (project event 4; the transcript says what the add-on answered); without FILE "
         "the `--project` file. Relative to the script",
         OpenAction(), ReadsFile, {}},
        {"new", "new", "a new, empty project (project event 1, answer in the transcript)", NewAction(),
         0, {}},
        {"import", "import FILE [MAPPING] [KEY=SOURCE...]",
         "imports an IFC file as a new project (project event 4, answer in the transcript), with a mapping "
         "file and settings "
         "(docs/ifc-import.md); relative to the script. In quotes a backslash of a pattern is written `\\\\`",
         ImportAction(), ReadsFile, {}},
        {"save", "save FILE", "writes the whole project; relative to `--out`", SaveAction(), WritesFile, {}},
        {"select", "select REF... | select add REF... | select none", "the selection", SelectAction(),
         0, {"add", "none"}},
        {"story", "story N", "the current story", StoryAction(), 0, {}},
        {"menu", "menu ID|NAME",
         "runs a menu command: 32501 to 32508 or any id, or create, palette, update-all, check-all, "
         "live-update, catch-new, self-test",
         MenuAction(), 0, {}},
        {"set", "set REF... key=value...",
         "changes settings (notification 3): zones `number name category area0`..`area4 areas=a,b,c,d,e "
         "position=x,y polygon=x,y;x,y;...`; labels `part class at=x,y`; all `story layer top` (the TOP ID: "
         "`stApartmentId` or `fc_apartmentId`) and any parameter by name, e.g. `fc_apartmentId=\"TOP 2\"`, "
         "`fc_lines=[1,2]`",
         SetAction(), 0, {}},
        {"unset", "unset NAME from REF...",
         "removes a parameter (3), e.g. `unset stApartmentId from Z1`; `top` as above", UnsetAction(),
         0, {"from"}},
        {"move", "move REF... by DX DY | move REF... to X Y", "a graphical edit (notification 4)",
         MoveAction(), 0, {"by", "to"}},
        {"place", "place zone|label key=value...",
         "a new zone from the zone tool's defaults (1): `id story layer number name category top areas "
         "polygon "
         "position` and parameters; a new label (1): `part=GUID|NAME|stamp`, `on=ZONE` (attached), `at=x,y` "
         "and "
         "parameters",
         PlaceAction(), 0, {"zone", "label"}},
        {"arrive", "arrive key=value...",
         "another member's new stamp (1): already observed, held by `by=MEMBER`, `by=me` or `by=nobody` "
         "(default the first other member; anyone outside the team is refused), `top=`, `at=`, `links=Z1,Z2` "
         "(linked both ways already)",
         ArriveAction(), 0, {}},
        {"copy", "copy REF... [as ID] [by DX DY]",
         "copies (2), offset (1, 1) by default; mine, unobserved, unlinked", CopyAction(), 0, {"as", "by"}},
        {"delete", "delete REF...", "deletes (5)", DeleteAction(), 0, {}},
        {"lock", "lock REF...", "locks elements (not notified)", LockAction(), 0, {}},
        {"unlock", "unlock REF...", "unlocks elements (not notified)", UnlockAction(), 0, {}},
        {"layer", "layer L hide|show|lock|unlock|flags N",
         "a layer's flags; `flags N` sets the whole 16-bit word (0 to 0xFFFF), also bits without a "
         "meaning to the host",
         LayerAction(), 0, {"hide", "show", "lock", "unlock", "flags"}},
        {"combination", "combination C", "makes a layer combination current", CombinationAction(), 0, {}},
        {"suspend-groups", "suspend-groups on|off", "the suspend-groups mode", SuspendGroupsAction(),
         0, {"on", "off"}},
        {"hold", "hold REF... by MEMBER", "teamwork holders (`by me` for mine)", HoldAction(), 0, {"by"}},
        {"free", "free REF...", "frees elements: nobody holds them", FreeAction(), 0, {}},
        {"refuse-reservation", "refuse-reservation REF... [once]|none",
         "reservation requests leave these with their holder; with `once` only the next request that asks "
         "for "
         "them",
         RefuseReservationAction(), 0, {"once", "none"}},
        {"answer", "answer alert ID BUTTON | answer dialog ACTIONS...",
         "the answer to the next alert ID (0: the toolkit's own alerts); the next dialog: `select [ITEM] "
         "ROW`, "
         "`resize DH DV`, `click ITEM`, `ok`, `cancel`",
         AnswerAction(), StagingOnly, {"alert", "dialog", "select", "resize", "click", "ok", "cancel"}},
        {"palette", "palette click ITEM | select ITEM ROW | resize DH DV | close | message N [to REFID]",
         "the user on the palette; `message N` is a host control message, any number (1 to 7 are the host's; "
         "7 "
         "prints the answer), with the palette's own reference id or REFID",
         PaletteAction(), 0, {"click", "select", "resize", "close", "message", "to"}},
        {"undo", "undo", "takes the last step back; notifications 6, 7, 8, and 12 for links only",
         UndoAction(), 0, {}},
        {"redo", "redo", "brings the step again; notifications 9, 10, 11, and 12 for links only",
         RedoAction(), 0, {}},
        {"notify", "notify N REF...",
         "any element notification by hand (e.g. 13, 6 to 12), as one batch; nothing changes",
         NotifyAction(), 0, {}},
        {"fault", "fault FUNCTION [NTH] CODE [always]",
         "the next action makes call NTH (default 1) of the host function answer CODE (and every call after, "
         "with `always`); several add up. After the action a line says of each whether it fired",
         FaultAction(), StagingOnly, {"always"}},
        {"reload", "reload",
         "unloads the add-on and loads it again (its entry points, then project event 4); the project and "
         "the "
         "stored preferences stay. Faults armed before it reach the start; a start they stop leaves the "
         "add-on "
         "out",
         ReloadAction(), 0, {}},
        {"default", "default zone|label key=value...",
         "the tool's defaults, with the keys of `place` (`part=stamp` first); `layer=N` may name a missing "
         "layer",
         DefaultAction(), 0, {"zone", "label"}},
        {"zone-categories", "zone-categories none",
         "removes every zone category (the count goes to 0); zones keep their category index",
         ZoneCategoriesAction(), 0, {"none"}},
        {"expect", "expect SUBJECT [/POINTER] [count] OP [VALUE]",
         "a check; OP is `== != < <= > >= contains exists missing`", ExpectAction(),
         0, {"count", "==", "!=", "<", "<=", ">", ">=", "contains", "exists", "missing"}},
        {"show", "show SUBJECT [/POINTER] [count]", "the subject as readable text", ShowAction(),
         0, {"count"}},
        {"dump", "dump SUBJECT [/POINTER] [count] [to FILE]",
         "the subject as JSON, or into a file under `--out`", DumpAction(),
         WritesFileAfterTo, {"count", "to"}},
        {"render", "render [DIR] [links] [scale=1:N]",
         "one SVG plan per story (`plan-<story>.svg`) and the palette (`palette.svg`) into DIR (default "
         "`plans`, "
         "under `--out`); `links` draws each stamp's links to its rooms; `scale=1:N` draws at 1:N (default: "
         "the "
         "largest usual scale at which the largest story fits, docs/rendering.md)",
         RenderAction(), WritesFile, {"links"}},
        {"schedule", "schedule [FILE]",
         "the area schedule of every stamp as CSV (default `schedule.csv`, under `--out`), printed as a "
         "table too, and beside it the workbook (`schedule.xlsx`) and `unit-areas.csv` of the area profiles "
         "(docs/areas.md)",
         ScheduleAction(), WritesFile, {}},
        {"report", "report [FILE]",
         "the areas as a report to print (default `report.pdf`, under `--out`): the building's totals and "
         "unit mix, then a page per unit with its plan and its figures by every area profile",
         ReportAction(), WritesFile, {}},
        {"export-ifc", "export-ifc FILE",
         "writes the imported IFC file back with one `IfcZone` per TOP grouping its spaces and a property "
         "set of "
         "its stamp's areas; every original instance kept as it was (docs/ifc-import.md); relative to "
         "`--out`",
         ExportIfcAction(), WritesFile, {}},
        {"bcf", "bcf FILE [author=NAME]",
         "writes a BCF 3.0 archive with one topic per finding of the check palette, each with a viewpoint "
         "over its element, its components and a snapshot of the plan (docs/bcf.md); relative to `--out`",
         BcfAction(), WritesFile, {}},
        {"bcf-in", "bcf-in FILE",
         "reads a BCF 2.1 or 3.0 archive and finds each topic's components among the project's elements "
         "(`show bcf`; docs/bcf.md); relative to the script",
         BcfInAction(), ReadsFile, {}},
        {"compare", "compare FILE [newer] [into DIR] [MAPPING] [KEY=SOURCE...]",
         "what changed between FILE (a project or IFC file, the older version; with `newer` the later one) "
         "and the open project, unit by unit: the report in the transcript, and `compare.json`, "
         "`compare.jsonl`, `compare.csv` and an overlay plan per story in DIR (default `compare`, under "
         "`--out`); an IFC file is imported with MAPPING and KEY=SOURCE as `import` (docs/compare.md)",
         CompareAction(), ReadsFile | WritesFile, {"newer", "into"}},
        {"ids", "ids FILE [DIR]",
         "checks the imported IFC file against an IDS (relative to the script): each specification passed or "
         "failed, each failing element in the transcript, `ids.json` and `ids.html` into DIR (default the "
         "top of `--out`); a failed specification fails the session like an `expect` (docs/ids.md)",
         IdsAction(), ReadsFile | WritesFile, {}},
        {"echo", "echo TEXT", "a line in the transcript", EchoAction(), 0, {}},
    };
    // Handed out by reference to a constant vector that never grows, so the address of a row stays
    // valid for the rest of the run. FindAction returns such addresses and ParseActionArgs stores
    // one in the action.
    return table;
}

// Joins the keyword lists of the rows. It sees only what the rows list, so a bare word newly taken
// by a parser has to be added to its row too, or it will be absent here.
const std::vector<std::string>& GrammarKeywords() {
    // The lambda runs on the first call only and later calls share its result. It goes through
    // ActionTable(), which builds the table first if nothing has asked for it yet.
    static const std::vector<std::string> words = [] {
        // Repeats are expected at this stage: "by" is listed by move, copy and hold, so it goes in
        // three times.
        std::vector<std::string> all;
        for (const ActionRow& row : ActionTable())
            all.insert(all.end(), row.keywords.begin(), row.keywords.end());
        // Sorting must come before the next step, because std::unique drops only equal neighbours.
        // The words of move and copy, "by to as by", sort to "as by by to", which brings the two
        // "by" together.
        std::sort(all.begin(), all.end());
        // std::unique moves the kept words to the front and returns where they end, without
        // shortening the vector; erase cuts off what is left behind. "as by by to" becomes "as by
        // to" plus one leftover slot, which goes.
        all.erase(std::unique(all.begin(), all.end()), all.end());
        return all;
    }();
    return words;
}

// Compares the whole name, with case, so "bcf" does not find "bcf-in" and "Open" finds nothing.
// The names in the table are all different, so the first match is the only one. The caller does
// not own the row and must not free it.
const ActionRow* FindAction(const std::string& name) {
    // The row is bound by reference on purpose: with a copy, the address returned would point at a
    // loop variable that is already gone.
    for (const ActionRow& row : ActionTable())
        if (row.name == name) return &row;
    return nullptr;
}

// Looks up the row by the action's verb, lets that row's parser read the words, then stores the
// row and the typed arguments in the action. On failure only *problem is written, and the action
// keeps the row and parsed it had. On success *problem is left as it was, so callers must go by
// the result and not by an empty text.
bool ParseActionArgs(Action* action, std::string* problem) {
    const ActionRow* row = FindAction(action->verb);
    // An unknown verb has to stop here, as everything below goes through the row.
    if (row == nullptr) {
        *problem = "unknown action \"" + action->verb + "\"";
        return false;
    }
    // The reader holds references to the action and its words, not copies. It must not outlive the
    // action, and the words must not change while the parser runs. It sees the action as const, so
    // parsing cannot alter it.
    ArgReader reader(*action);
    // For parsers wrapped by Handlers, a fresh arguments object is filled and is dropped when the
    // parse function answers false, so half-read arguments never come back from here.
    std::shared_ptr<const ParsedArgs> parsed = row->handlers.parse(reader);
    // A null pointer is the only sign of failure. An action without arguments, such as reload,
    // therefore still returns an object, just an empty one.
    if (!parsed) {
        *problem = action->verb + ": " + reader.Problem();
        return false;
    }
    // Row and parsed are set together, and only after a successful parse, because they must match:
    // the run function made by Handlers casts the arguments to its own type without a check.
    // Running one row's handler on arguments parsed by another would be undefined behaviour.
    action->row = row;
    action->parsed = std::move(parsed);
    return true;
}

// Lays out two lines a row, the usage indented by two spaces and the help by six. Nothing is
// wrapped, so a long help text stays one long line.
std::string ActionUsageText() {
    std::string text;
    for (const ActionRow& row : ActionTable()) {
        std::string help;
        // Backticks mark code for the markdown table and would only clutter a terminal: "relative
        // to `--out`" is printed as "relative to --out". The usage is not filtered, so a backtick
        // put there would show.
        for (char c : row.help)
            if (c != '`') help.push_back(c);
        text += "  " + row.usage + "\n      " + help + "\n";
    }
    return text;
}

// Each action must end up on one line of text, since a line feed ends a markdown table row. Usage
// and help texts must therefore hold none; this function does not remove them.
std::string ActionMarkdownTable() {
    std::string text = "| action | what it does |\n|---|---|\n";
    for (const ActionRow& row : ActionTable()) {
        std::string usage;
        // A bare | ends a table cell even between backticks. Unescaped, "menu ID|NAME" would split
        // its row into three cells under a header of two, so it is written as "menu ID\|NAME".
        for (char c : row.usage) {
            if (c == '|') usage += "\\";
            usage.push_back(c);
        }
        std::string help;
        // The help needs the same escape, e.g. for `part=GUID|NAME|stamp` in the row of place. Its
        // backticks are kept here, unlike in ActionUsageText.
        for (char c : row.help) {
            if (c == '|') help += "\\";
            help.push_back(c);
        }
        // The whole usage becomes one code span, which keeps its square brackets and dots from
        // being read as markdown. A backtick inside a usage would end the span early.
        text += "| `" + usage + "` | " + help + " |\n";
    }
    return text;
}

} // namespace Headless
