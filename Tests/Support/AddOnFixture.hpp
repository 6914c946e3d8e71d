// AddOnFixture.hpp - a fresh small project with the add-on's resources and stamp part, for add-on tests.
#pragma once

#include "ACAPinc.hpp"
#include "CheckPalette.hpp"
#include "Flatcard.hpp"
#include "Host.hpp"
#include "MemoCodec.hpp"
#include "MemoryHandles.hpp"
#include "ResourceIds.hpp"
#include "Support/HostFixture.hpp"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace FlatcardTest {

using HostTest::RealParam;
using HostTest::RealsParam;
using HostTest::TextParam;
using HostTest::TextsParam;
using HostTest::TheHost;
using HostTest::TheModel;

// The default is a complete room: an empty TOP ID, which is still a parameter on the zone stamp,
// and 10 in four of the five areas. A test changes just the fields it is about. An empty topId and
// nullopt are different cases, so don't fold one into the other.
struct RoomPlan {
    std::optional<std::u16string> topId = u"";         // nullopt: the zone stamp lacks stApartmentId
    std::array<double, 5> areas = {10, 10, 10, 10, 0}; // quantity places 1, 14, 17, 18, 26
    int category = 1;
    short story = 0;
    std::u16string number;
    API_Coord pos = {0, 0};
};

// An element memo holding only parameters, owned by the test; released when it goes.
class ParamMemo {
public:
    // memo is zeroed by its member initializer before this body runs, so params is the one handle
    // set here and the rest stay null.
    explicit ParamMemo(const Headless::ParamList& params) { memo.params = Headless::EncodeParams(params); }
    // The memo must go before TearDown compares handle counts. A ParamMemo local to the test body
    // does; one kept as a fixture member would still be alive then and be reported as a leak.
    ~ParamMemo() { ACAPI_DisposeElemMemoHdls(&memo); }
    // A copy would hold the same params handle, and both destructors would dispose it.
    ParamMemo(const ParamMemo&) = delete;
    ParamMemo& operator=(const ParamMemo&) = delete;
    // A decoding error marks the test as failed but does not stop it; the caller then gets
    // whatever was decoded up to that point.
    Headless::ParamList Decoded() const {
        Headless::ParamList params;
        EXPECT_EQ(Headless::DecodeParams(memo.params, &params), NoError);
        return params;
    }
    API_ElementMemo memo{};
};

// The result points into params, so the list must outlive it and stay unchanged meanwhile: keep
// Decoded() in a variable before searching it. If a name occurs twice, the first one is found.
inline const Headless::ParamValue* FindParam(const Headless::ParamList& params, const std::string& name) {
    for (const Headless::ParamValue& value : params)
        if (value.name == name) return &value;
    return nullptr;
}

// The add-on's palette lives as long as its image, which every test of this program shares (a session's
// runner loads the same image): a test finds it as an earlier one left it. It is brought back to what a first build leaves: hidden, both lists empty,
// at its resource's size, its items enabled, nothing remembered of an earlier visibility.
inline void ReturnPaletteToItsFreshState() {
    Headless::Host& host = TheHost();
    Headless::PanelState* panel = host.toolkit.FindPalette(GSGuid2APIGuid(CheckPalette::paletteGuid));
    if (panel == nullptr) return;
    CheckPalette& palette = CheckPalette::GetInstance();
    const GS::HashSet<API_Guid> rooms = palette.InconsistentRooms();
    const GS::HashSet<API_Guid> stamps = palette.WrongStamps();
    palette.ConsiderConsistent(rooms);
    palette.ConsiderStampsCorrect(stamps);
    CheckPalette::PaletteAPIControlCallBack(CheckPalette::refId, APIPalMsg_DisableItems_End, 0);
    if (palette.IsVisible()) palette.Hide();
    CheckPalette::PaletteAPIControlCallBack(CheckPalette::refId, APIPalMsg_ClosePalette, 0);
    // The resource's geometry, then one step out and back so that the palette fits its columns to it.
    const Headless::DialogResource& resource = host.resources.dialogs.at(FC_PALETTE_CHECK);
    panel->width = resource.width;
    panel->height = resource.height;
    for (const Headless::DialogItemResource& from : resource.items)
        if (Headless::ItemState* item = panel->Item(from.id)) {
            item->x = from.x;
            item->y = from.y;
            item->width = from.width;
            item->height = from.height;
            item->selected = 0;
        }
    // The user can resize a shown palette only; it is taken for shown for the two steps.
    std::string error;
    panel->visible = true;
    EXPECT_TRUE(host.toolkit.Resize(panel->id, 1, 1, &error)) << error;
    EXPECT_TRUE(host.toolkit.Resize(panel->id, -1, -1, &error)) << error;
    panel->visible = false;
}

// On top of the host's fresh project: the add-on's resources are loaded and its built-in library is
// registered, so the stamp part is in the project's library.
class AddOnFixture : public HostTest::HostFixture {
protected:
    void SetUp() override {
        HostTest::HostFixture::SetUp();
        Headless::Host& host = TheHost();
        host.answers.Clear();
        // No stored preferences, kept in memory only: what one test stored never reaches another.
        host.preferences = Headless::PreferencesStore();
        host.preferences.filePath.clear();
        std::string error;
        ASSERT_TRUE(host.resources.Load(FC_RESOURCE_PATH, &error)) << error;
        host.registry.builtInLibraryRegistered = true;
        host.NewProject();
        ReturnPaletteToItsFreshState();
        paletteAtStart = PalettePicture();
        host.transcript.Clear();
        startHandles = Headless::LiveHandleCount();
        startLocations = Headless::LiveLocationCount();
    }

    // The palette as the toolkit shows it, or "none" while the add-on has not built it.
    static std::string PalettePicture() {
        Headless::Host& host = TheHost();
        const Headless::PanelState* panel = host.toolkit.FindPalette(GSGuid2APIGuid(CheckPalette::paletteGuid));
        return panel == nullptr ? "none" : host.toolkit.Describe(*panel).dump();
    }
    // Nothing of the palette changed since the test began: not built, or built and left as it was.
    bool PaletteUntouched() const { return PalettePicture() == paletteAtStart; }

    static Int32 StampLibInd() {
        Int32 libInd = 0;
        EXPECT_EQ(FindLibPart(StampLibPart, libInd), NoError);
        return libInd;
    }

    static API_Guid AddRoom(const RoomPlan& plan) {
        Headless::Element room;
        room.type = API_ZoneID;
        room.floor = plan.story;
        room.category = plan.category;
        room.number = plan.number;
        room.pos = plan.pos;
        room.areas = plan.areas;
        // The areas come from the plan and need not match the outline: the triangle below covers
        // 0.5, while the default plan says 10.
        room.areasGiven = true;
        // The outline starts at pos and repeats that point to close itself. For pos (3, 0) it runs
        // (3,0), (4,0), (4,1), (3,0).
        room.polygon = {{plan.pos.x, plan.pos.y},
                        {plan.pos.x + 1, plan.pos.y},
                        {plan.pos.x + 1, plan.pos.y + 1},
                        {plan.pos.x, plan.pos.y}};
        if (plan.topId) room.params.push_back(TextParam("stApartmentId", *plan.topId));
        return TheModel().Add(room).guid;
    }

    // The short form always writes stApartmentId, even when empty; a room without the parameter
    // needs a RoomPlan with nullopt.
    static API_Guid AddRoom(const std::u16string& topId, short story = 0) {
        RoomPlan plan;
        plan.topId = topId;
        plan.story = story;
        return AddRoom(plan);
    }

    static void AddZoneCategory(API_AttributeIndex index, const std::u16string& code,
                                const std::string& name) {
        Headless::Model& model = TheModel();
        model.zoneCategories[index] = Headless::ZoneCategory{index, code, name};
        // The count follows the highest index, not the number of entries: adding index 5 to a
        // count of 1 makes it 5, and adding index 2 after that leaves it at 5.
        if (model.zoneCategoryCount < index) model.zoneCategoryCount = index;
    }

    static short AddStory(const std::u16string& name) {
        Headless::Model& model = TheModel();
        Headless::Story story;
        // The new story goes on top of the last one in the list: after story 0 comes 1, and an
        // empty list starts at 0.
        story.index = static_cast<short>(model.stories.empty() ? 0 : model.stories.back().index + 1);
        story.name = name;
        model.stories.push_back(story);
        return story.index;
    }

    // A stamp placed straight into the model: the part's defaults with the TOP ID, linked both ways to rooms.
    static API_Guid AddStamp(const std::u16string& topId, const std::vector<API_Guid>& rooms = {}) {
        Headless::Model& model = TheModel();
        Headless::Element stamp;
        stamp.type = API_LabelID;
        stamp.labelClass = APILblClass_Symbol;
        stamp.libInd = StampLibInd();
        stamp.params = model.library[static_cast<std::size_t>(stamp.libInd) - 1].params;
        stamp.params.Modify([&](Headless::ParamList& params) {
            for (Headless::ParamValue& value : params)
                if (value.name == "fc_apartmentId") value.text = topId;
        });
        stamp.observed = true;
        const API_Guid guid = model.Add(stamp).guid;
        for (const API_Guid& room : rooms) {
            model.Edit(room).links.push_back({guid, 0});
            model.Edit(guid).links.push_back({room, 0});
        }
        return guid;
    }

    // The label gets no parameters and no links, so the library index is all that tells it from a
    // stamp made by AddStamp.
    static API_Guid AddOtherLabel(Int32 libInd) {
        Headless::Element label;
        label.type = API_LabelID;
        label.labelClass = APILblClass_Symbol;
        label.libInd = libInd;
        return TheModel().Add(label).guid;
    }

    static std::vector<API_Guid> Labels() {
        std::vector<API_Guid> alive;
        // Each guid is looked up again with FindAlive, so a label that is listed but no longer
        // alive is not counted.
        for (const API_Guid& guid : TheModel().ElementsOfType(API_LabelID))
            if (TheModel().FindAlive(guid) != nullptr) alive.push_back(guid);
        return alive;
    }

    static std::optional<Headless::ParamValue> StampParam(const API_Guid& stamp, const std::string& name) {
        const Headless::Element* element = TheModel().Find(stamp);
        return element == nullptr ? std::nullopt : element->params.Find(name);
    }

    // An unknown guid and an element without links both give an empty list.
    static std::vector<API_Guid> LinksOf(const API_Guid& guid) {
        std::vector<API_Guid> to;
        if (const Headless::Element* element = TheModel().Find(guid))
            for (const Headless::Link& link : element->links)
                to.push_back(link.to);
        return to;
    }

    static bool LinkedBothWays(const API_Guid& a, const API_Guid& b) {
        const std::vector<API_Guid> fromA = LinksOf(a);
        const std::vector<API_Guid> fromB = LinksOf(b);
        return std::find(fromA.begin(), fromA.end(), b) != fromA.end() &&
               std::find(fromB.begin(), fromB.end(), a) != fromB.end();
    }

    // Runs the operation once to count its host calls, then again on a fresh project for every call, that
    // call failing: whatever the operation answers, every memo, handle and location must come back.
    template <class Setup, class Operation>
    void SweepHostFailures(Setup setup, Operation operation) {
        Headless::Host& host = TheHost();
        setup();
        // Reset after setup, so that only the operation's own calls are counted. With counts of 2
        // for one function and 1 for another, the loops below make three more runs.
        host.faults.ResetCounts();
        operation();
        const std::map<std::string, UInt64> counts = host.faults.Counts();
        ASSERT_FALSE(counts.empty()) << "the operation made no host call";
        for (const auto& [function, calls] : counts) {
            for (UInt64 nth = 1; nth <= calls; ++nth) {
                // Every run starts over, because the run before may have stopped halfway. Answers
                // the operation needs must be queued inside setup, since they are cleared here.
                host.NewProject();
                host.answers.Clear();
                setup();
                // Taken after setup, so that handles setup keeps on purpose are not held against
                // the operation.
                const Int64 handles = Headless::LiveHandleCount();
                const Int64 locations = Headless::LiveLocationCount();
                host.faults.Arm(function, static_cast<int>(nth), APIERR_GENERAL);
                // The operation runs with a call failing, so it must not itself assert success.
                operation();
                // Disarmed at once, in case the operation never reached that call; the fault would
                // otherwise wait for the next run's setup.
                host.faults.Disarm();
                EXPECT_EQ(Headless::LiveHandleCount(), handles) << function << " call " << nth;
                EXPECT_EQ(Headless::LiveLocationCount(), locations) << function << " call " << nth;
            }
        }
    }

    static void QueueAlert(short alertId, short button) { TheHost().answers.QueueAlert(alertId, button); }

    // How many times the alert was shown, from the host's transcript.
    static int AlertsShown(short alertId) {
        int shown = 0;
        // The transcript is cleared in the base SetUp, so the count covers the whole test so far,
        // not just the last operation.
        for (const Headless::Event& event : TheHost().transcript.OfKind("alert"))
            if (event.data.contains("id") && event.data["id"] == alertId) ++shown;
        return shown;
    }

    std::string paletteAtStart; // PalettePicture() when the test began
};

} // namespace FlatcardTest
