// BenchWorld.cpp - loading the add-on, opening generated buildings, counting calls and heap, user actions.
#include "BenchWorld.hpp"

#include "AddOnMain.hpp"
#include "CheckPalette.hpp"
#include "HeapCounter.hpp"
#include "MemoryHandles.hpp"
#include "ProjectFile.hpp"
#include "ResourceIds.hpp"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <utility>

namespace Bench {

namespace {

using Headless::Host;

// The bundle is this program's own dependency: where the dynamic loader found it, the resources are too.
std::string LinkedBundlePath() {
    // The environment variable comes first and is used as it stands, without a check that the file
    // exists.
    if (const char* path = std::getenv("FC_BENCH_BUNDLE")) return path;
    Dl_info info{};
    // dladdr tells which loaded file contains the given address. MenuCommandHandler is the
    // add-on's own function, so the answer is the add-on's file; 0 means that no file was found.
    if (dladdr(reinterpret_cast<void*>(&MenuCommandHandler), &info) == 0 || info.dli_fname == nullptr)
        return std::string();
    return info.dli_fname;
}

// Example: "/a/b/Flatcard" with "Flatcard.rsrc" gives "/a/b/Flatcard.rsrc". A path without a slash
// gives the bare name, which is then looked up in the working directory.
std::string Beside(const std::string& path, const std::string& name) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? name : path.substr(0, slash + 1) + name;
}

// One user action: the host's edits open an undo step, and the add-on's changes join it from inside the
// notifications, so one undo takes back both.
template <class Edit>
void UserAction(const char* name, Edit edit) {
    Headless::Model& model = Host::Get().model();
    model.BeginStep(name);
    std::vector<Headless::Notification> notes = edit(model);
    // Delivered only after the edit is complete, so the add-on's handlers find the changed model,
    // and all notes of the action arrive as one batch.
    Host::Get().notifier.DeliverBatch(notes);
    model.EndStep();
}

// Must be called before the element is edited: previous is there to show the state before the
// change, and the callers below keep to this order.
Headless::Notification ChangeOf(const Headless::Element& before) {
    Headless::Notification note;
    note.id = APINotifyElement_Change;
    note.guid = before.guid;
    note.previous = before;
    return note;
}

void SetTextParam(Headless::Element& element, const char* name, const std::u16string& value) {
    element.params.Modify([&](Headless::ParamList& params) {
        for (Headless::ParamValue& param : params)
            if (param.name == name) param.text = value;
    });
}

// A copy as the host makes it: a new element, unobserved, without links, beside its source.
Headless::Element FreshCopy(const Headless::Element& source) {
    Headless::Element copy = source;
    // The null GUID marks the copy as not yet in the model; callers read the new GUID from the
    // element that Add returns. Parameters are left alone, so the copy carries its source's TOP
    // ID.
    copy.guid = APINULLGuid;
    copy.id.clear();
    copy.links.clear();
    copy.observed = false;
    copy.holder.clear();
    // Outline and position move by the same distance, so the stamp stays where it was within its
    // room.
    for (API_Coord& point : copy.polygon)
        point.x += 200.0;
    copy.pos.x += 200.0;
    return copy;
}

} // namespace

bool LoadAddOn(std::string* error) {
    Host& host = Host::Get();
    // Makes repeated calls harmless: the add-on is loaded once, and error is not touched on
    // success here.
    if (host.loader.IsLoaded()) return true;
    const std::string bundle = LinkedBundlePath();
    if (bundle.empty()) {
        *error = "cannot find the Flatcard bundle this program is linked with";
        return false;
    }
    return host.loader.Load(bundle, Beside(bundle, "Flatcard.rsrc"), error);
}

World& World::Get() {
    static World world;
    return world;
}

void World::Generate(const BuildingPlan& plan) {
    Host& host = Host::Get();
    ForgetProjectInPalette();
    host.NewProject(); // the old building goes first, so two never share the heap
    auto model = std::make_unique<Headless::Model>();
    stats = FillBuilding(*model, plan);
    host.ReplaceModel(std::move(model));
    host.notifier.SendProjectEvent(APINotify_Open);
    state = ProjectState::Bare;
    topRooms.clear();
    ClearHostLogs();
}

void World::Open(const BuildingPlan& plan, ProjectState wanted) {
    Generate(plan);
    if (wanted == ProjectState::Stamped) {
        Headless::Model& model = Host::Get().model();
        model.selection = model.ElementsOfType(API_ZoneID);
        RunMenuCommand(FC_MENU_CREATE);
        model.selection.clear();
        state = ProjectState::Stamped;
        ClearHostLogs();
    }
}

// Builds the text in a model of its own, so the open project and its stamps are untouched. One
// text is kept at a time: asking for another plan replaces it, and a reference returned earlier
// then shows the new text.
const std::string& World::ProjectText(const BuildingPlan& plan) {
    if (textName != plan.name) {
        Headless::Model model;
        FillBuilding(model, plan);
        text = Headless::ProjectText(model, nullptr);
        textName = plan.name;
    }
    return text;
}

const std::vector<API_Guid>& World::TopRooms() {
    if (topRooms.empty()) {
        const Headless::Model& model = Host::Get().model();
        for (const API_Guid& guid : model.ElementsOfType(API_ZoneID)) {
            const Headless::Element* room = model.FindAlive(guid);
            if (room == nullptr) continue;
            const bool hasTopId = room->params.IndexOf("stApartmentId") != Headless::ParamStore::npos;
            if (hasTopId) topRooms.push_back(guid);
        }
    }
    return topRooms;
}

// Read from the model at each call, not cached, since stamps come and go with the benchmarks. A
// label counts as a stamp when it has at least one link.
std::vector<API_Guid> World::Stamps() {
    std::vector<API_Guid> stamps;
    const Headless::Model& model = Host::Get().model();
    for (const API_Guid& guid : model.ElementsOfType(API_LabelID)) {
        const Headless::Element* label = model.FindAlive(guid);
        if (label != nullptr && !label->links.empty()) stamps.push_back(guid);
    }
    return stamps;
}

// Needs at least one TOP room, as the index is taken modulo their number, and k must not be
// negative.
API_Guid World::SpreadRoom(std::int64_t k) {
    const std::vector<API_Guid>& rooms = TopRooms();
    // A step prime to the count walks every room once before it repeats, jumping between storeys.
    const std::size_t n = rooms.size();
    // Example with n = 10: the step starts at 4 and goes past 5 and 6, which share a factor with
    // 10, to 7. From the middle the walk visits 5, 2, 9, 6, 3, 0, 7, 4, 1, 8 and then begins
    // again.
    std::size_t step = n / 3 + 1;
    while (std::gcd(step, n) != 1)
        ++step;
    return rooms[(n / 2 + static_cast<std::size_t>(k) * step) % n];
}

int& Repetitions() {
    static int repetitions = 5;
    return repetitions;
}

namespace {

// The first repetition of every benchmark warms up and is left out of its figures: it meets the heap as the
// benchmark before left it (freed blocks of another building, another size) and pages the process has not
// touched yet, where every later repetition meets the state the one before it left, its own.
std::vector<double> Counted(const std::vector<double>& values) {
    if (values.size() < 2) return values;
    return std::vector<double>(values.begin() + 1, values.end());
}

double SteadyMedian(const std::vector<double>& values) {
    std::vector<double> counted = Counted(values);
    if (counted.empty()) return 0.0;
    std::sort(counted.begin(), counted.end());
    const std::size_t n = counted.size();
    return n % 2 == 1 ? counted[n / 2] : (counted[n / 2 - 1] + counted[n / 2]) / 2;
}

// FC_BENCH_EACH=1 prints every repetition's figure beside the aggregates: how a spread is looked into.
bool EachRepetition() {
    static const bool each = std::getenv("FC_BENCH_EACH") != nullptr;
    return each;
}

double Least(const std::vector<double>& values) {
    const std::vector<double> counted = Counted(values);
    return counted.empty() ? 0.0 : *std::min_element(counted.begin(), counted.end());
}

double Most(const std::vector<double>& values) {
    const std::vector<double> counted = Counted(values);
    return counted.empty() ? 0.0 : *std::max_element(counted.begin(), counted.end());
}

} // namespace

namespace {

// What every figure of the suite shares: fixed iterations, milliseconds, the repetitions (one more to warm up)
// and their steady median, min and max.
benchmark::internal::Benchmark* Repeated(benchmark::internal::Benchmark* benchmark, int iterations) {
    return benchmark->Iterations(iterations)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(Repetitions() + 1)
        ->ComputeStatistics(SteadyMedianName, SteadyMedian)
        ->ComputeStatistics("min", Least)
        ->ComputeStatistics("max", Most)
        ->ReportAggregatesOnly(!EachRepetition());
}

} // namespace

benchmark::internal::Benchmark* Configure(benchmark::internal::Benchmark* benchmark, int iterations) {
    return Repeated(benchmark, iterations)->MeasureProcessCPUTime();
}

benchmark::internal::Benchmark* ConfigureManual(benchmark::internal::Benchmark* benchmark, int iterations) {
    return Repeated(benchmark, iterations)->UseManualTime();
}

// Calls the add-on's handler directly with the menu's resource ID and its first item, and passes
// the handler's error code on to the caller.
GSErrCode RunMenuCommand(short menuResId) {
    API_MenuParams params{};
    params.menuItemRef.menuResID = menuResId;
    params.menuItemRef.itemIndex = 1;
    return MenuCommandHandler(&params);
}

void ForgetProjectInPalette() {
    GS::HashSet<API_Guid> elements;
    for (const API_Guid& guid : Host::Get().model().AllElements())
        elements.Add(guid);
    CheckPalette& palette = CheckPalette::GetInstance();
    // The palette keeps two lists, and an element leaves each when it is reported as in order; the
    // whole project is reported to both.
    palette.ConsiderConsistent(elements);
    palette.ConsiderStampsCorrect(elements);
}

void ClearHostLogs() {
    Host& host = Host::Get();
    host.transcript.Clear();
    host.reportLines.clear();
    host.debugLines.clear();
}

void Probe::Begin() {
    Host::Get().faults.ResetCounts();
    ResetHeapPeak();
    // Read last, after the reset, so the peak and the level it is compared with start from the
    // same moment.
    startHeap = HeapInUse();
}

void Probe::End() {
    // The count is added up before anything else here, and Begin sets it to zero, so only calls
    // between the two are included.
    calls += Host::Get().faults.TotalCalls();
    // FC_BENCH_CALLS=1: which host functions the work called, for reading a figure.
    static const bool listCalls = std::getenv("FC_BENCH_CALLS") != nullptr;
    // Lists the first iteration only, before the counter goes up, to print each probe's calls
    // once.
    if (listCalls && iterations == 0) {
        for (const auto& [function, count] : Host::Get().faults.Counts())
            std::fprintf(stderr, "    %-40s %llu\n", function.c_str(),
                         static_cast<unsigned long long>(count));
    }
    ++iterations;
    // Keeps the largest rise of all iterations. A rise below zero is ignored because peakAbove
    // starts at 0.
    peakAbove = std::max(peakAbove, HeapPeak() - startHeap);
}

void Probe::Report(benchmark::State& state, const BuildingStats& stats) const {
    // Calls are averaged over the iterations while the heap figure is a maximum. Without
    // iterations the result is 0, which avoids a division by zero.
    const double perIteration =
        iterations > 0 ? static_cast<double>(calls) / static_cast<double>(iterations) : 0;
    state.counters["host_calls"] = benchmark::Counter(perIteration);
    state.counters["peak_KiB"] = benchmark::Counter(static_cast<double>(peakAbove) / 1024.0);
    state.counters["rooms"] = benchmark::Counter(stats.rooms);
    state.counters["tops"] = benchmark::Counter(stats.tops);
}

std::u16string TextParam(const Headless::Element& element, const char* name) {
    const std::size_t at = element.params.IndexOf(name);
    return at == Headless::ParamStore::npos ? std::u16string() : std::u16string(element.params.Text(at));
}

void ChangeRoomArea(const API_Guid& room, double factor) {
    UserAction("Area", [&](Headless::Model& model) {
        // The note is made before Edit, so it describes the room with its old areas.
        Headless::Notification note = ChangeOf(*model.Find(room));
        Headless::Element& edited = model.Edit(room);
        for (double& area : edited.areas)
            area *= factor;
        return std::vector<Headless::Notification>{std::move(note)};
    });
}

void ChangeRoomTopId(const API_Guid& room, const std::u16string& topId) {
    UserAction("Zone stamp", [&](Headless::Model& model) {
        Headless::Notification note = ChangeOf(*model.Find(room));
        SetTextParam(model.Edit(room), "stApartmentId", topId);
        return std::vector<Headless::Notification>{std::move(note)};
    });
}

API_Guid PlaceRoomLike(const API_Guid& source) {
    API_Guid placed = APINULLGuid;
    UserAction("Zone", [&](Headless::Model& model) {
        // The lambda writes to placed by reference, and UserAction has run it by the time it
        // returns, so the GUID is set when the function ends. The note has no source, which sets a
        // new room apart from a copied one.
        placed = model.Add(FreshCopy(*model.Find(source))).guid;
        Headless::Notification note;
        note.id = APINotifyElement_New;
        note.guid = placed;
        return std::vector<Headless::Notification>{std::move(note)};
    });
    return placed;
}

void EditStampTopId(const API_Guid& stamp, const std::u16string& topId) {
    UserAction("Label", [&](Headless::Model& model) {
        Headless::Notification note = ChangeOf(*model.Find(stamp));
        SetTextParam(model.Edit(stamp), "fc_apartmentId", topId);
        return std::vector<Headless::Notification>{std::move(note)};
    });
}

void CopyRooms(const std::vector<API_Guid>& rooms) {
    UserAction("Copy", [&](Headless::Model& model) {
        std::vector<Headless::Notification> notes;
        notes.reserve(rooms.size());
        for (const API_Guid& room : rooms) {
            Headless::Notification note;
            note.id = APINotifyElement_Copy;
            // FreshCopy returns a separate element before Add runs, so Add may rearrange the
            // model's storage without harm to the source being read.
            note.guid = model.Add(FreshCopy(*model.Find(room))).guid;
            note.source = room;
            notes.push_back(std::move(note));
        }
        return notes;
    });
}

void DeleteRoom(const API_Guid& room) {
    UserAction("Delete", [&](Headless::Model& model) {
        model.Delete(room);
        // Only the GUID is given, as the room is already deleted when the add-on hears of it.
        Headless::Notification note;
        note.id = APINotifyElement_Delete;
        note.guid = room;
        return std::vector<Headless::Notification>{std::move(note)};
    });
}

std::size_t UndoDepth() {
    return Host::Get().model().UndoNames().size();
}

void UndoBackTo(std::size_t depth) {
    Headless::Model& model = Host::Get().model();
    // Example: depth 3 and 5 steps now give two undos. With no new step the loop does not run, and
    // it ends early when Undo reports that it could not take a step back.
    for (std::size_t now = UndoDepth(); now > depth && model.Undo(nullptr, nullptr); --now) {
    }
    // The links into what the undo removed go now, as the undo's own batch would drop them: no later timed
    // action pays for them.
    model.PurgeDeletedLinks();
}

} // namespace Bench
