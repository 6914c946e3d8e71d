// ApiElementsTest.cpp - element lists, filters, reads, refusals, create, change, delete, tools, selection.
#include "Support/HostFixture.hpp"

#include <cstring>

namespace HostTest {
namespace {

// Runs the host's element calls against a model filled by the fixture: listing, filtering,
// reading, creating, changing, deleting, the lock and group tools, quantities, defaults, selection
// and fault injection. State is set up directly in the model, the call goes through the API, and
// the outcome is checked on either side. Two rules recur: a refused call leaves the elements as
// they were, and memo handles given out by the host are released by the caller.
class ApiElementsTest : public HostFixture {
protected:
    // Uses EXPECT, since ASSERT cannot be used in a function that returns a value. A failed read
    // marks the test as failed but still returns the record.
    static API_Element Read(const API_Guid& guid) {
        API_Element element{};
        element.header.guid = guid;
        EXPECT_EQ(ACAPI_Element_Get(&element), NoError);
        return element;
    }

    static GS::Array<API_Guid> List(API_ElemTypeID type, API_ElemFilterFlags flags = APIFilt_None) {
        GS::Array<API_Guid> list;
        EXPECT_EQ(ACAPI_Element_GetElemList(type, &list, flags), NoError);
        return list;
    }

    // Marks just the room name by filling its bytes in the mask. The other fields of the element
    // stay zero, which does no harm because unmarked fields are not applied.
    static GSErrCode Rename(const API_Guid& zone, const std::u16string& name) {
        API_Element element{}, mask{};
        element.header.guid = zone;
        Headless::CopyText(element.zone.roomName, API_UniLongNameLen, name);
        std::memset(mask.zone.roomName, 0xFF, sizeof mask.zone.roomName);
        return ACAPI_Element_Change(&element, &mask, nullptr, 0, true);
    }
};

TEST_F(ApiElementsTest, ListsComeInCreationOrderAndFiltersKeepIt) {
    Headless::Model& model = TheModel();
    model.stories.push_back(Headless::Story{1, u"First floor", 3.0});
    AddLayer(2, APILay_Hidden);
    model.team.shared = true;
    API_Guid a = AddZone("a");
    API_Guid wall = AddWall("w");
    API_Guid b = AddZone("b", 1);
    API_Guid c = AddZone("c", 0, 2);
    // Each zone differs in what a filter looks at: b is on story 1, c on hidden layer 2 and held
    // by nobody, d held by someone else. The wall lies between a and b in creation order, so the
    // zone list has to skip it.
    API_Guid d = AddZone("d");
    Element(a).holder = model.team.me;
    Element(b).holder = model.team.me;
    Element(d).holder = "anna";

    struct Case {
        API_ElemFilterFlags flags;
        GS::Array<API_Guid> expected;
    } cases[] = {
        {APIFilt_None, {a, b, c, d}},
        {APIFilt_FromFloorplan, {a, b, c, d}},
        {APIFilt_OnVisLayer, {a, b, d}},
        {APIFilt_OnActFloor, {a, c, d}},
        {APIFilt_OnVisLayer | APIFilt_OnActFloor, {a, d}},
        {APIFilt_InMyWorkspace, {a, b}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(List(API_ZoneID, c.flags), c.expected) << "filter " << c.flags;
        // The filter call must agree with the list for each zone, both those the list contains and
        // those it leaves out.
        for (const API_Guid& guid : model.ElementsOfType(API_ZoneID))
            EXPECT_EQ(ACAPI_Element_Filter(guid, c.flags), c.expected.Contains(guid)) << "filter " << c.flags;
    }
    EXPECT_EQ(List(API_WallID), GS::Array<API_Guid>{wall});
    // Zone d still names another holder, but holders do not count while the project is not shared.
    model.team.shared = false;
    EXPECT_TRUE(ACAPI_Element_Filter(d, APIFilt_InMyWorkspace)) << "an unshared project is all mine";
}

TEST_F(ApiElementsTest, ADeletedElementAnswersGoneToEveryRead) {
    API_Guid zone = AddZone();
    API_Guid other = AddZone();
    ASSERT_EQ(ACAPI_Element_Delete({zone}), NoError);

    API_Element element{};
    element.header.guid = zone;
    API_Elem_Head header{};
    header.guid = zone;
    API_ElementMemo memo{};
    API_ZoneQuantity zoneQuantities{};
    API_Quantities quantities{&zoneQuantities};
    EXPECT_EQ(ACAPI_Element_Get(&element), APIERR_DELETED);
    EXPECT_EQ(ACAPI_Element_GetHeader(&header), APIERR_DELETED);
    EXPECT_EQ(ACAPI_Element_GetMemo(zone, &memo), APIERR_DELETED);
    EXPECT_EQ(ACAPI_Element_GetQuantities(zone, nullptr, &quantities, nullptr), APIERR_DELETED);
    EXPECT_EQ(ACAPI_Element_Change(&element, nullptr, nullptr, 0, true), APIERR_DELETED);
    EXPECT_EQ(ACAPI_Element_Delete({zone}), APIERR_DELETED);
    EXPECT_EQ(ACAPI_Element_AttachObserver(zone, 0), APIERR_DELETED);
    // The living zone comes first and the deleted one second, so the link call has to check both
    // ends.
    EXPECT_EQ(ACAPI_Element_Link(other, zone, 0), APIERR_DELETED);
    EXPECT_FALSE(ACAPI_Element_Filter(zone, APIFilt_None));
    EXPECT_EQ(List(API_ZoneID), GS::Array<API_Guid>{other});
    // A caller cannot tell a deleted element from one that was never there.
    element.header.guid = TheModel().NewGuid();
    EXPECT_EQ(ACAPI_Element_Get(&element), APIERR_DELETED) << "a GUID that never existed reads the same";
}

TEST_F(ApiElementsTest, RefusedChangesAnswerTheirReasonAndChangeNothing) {
    Headless::Model& model = TheModel();
    AddLayer(2, APILay_Locked);
    AddLayer(3, APILay_Hidden);
    struct Case {
        const char* what;
        // A plain function pointer takes only lambdas without captures, which is why the rows
        // reach the model through TheModel() and not the local reference.
        void (*prepare)(Headless::Element& zone);
        // The lock tool has its own expected answer because it is less strict than a change: a
        // locked or grouped element is no obstacle to it. If it refused locked elements, they
        // could not be unlocked again.
        GSErrCode change;
        GSErrCode tool;
    } cases[] = {
        {"locked element", [](Headless::Element& z) { z.locked = true; }, APIERR_LOCKEDELEM, NoError},
        {"locked layer", [](Headless::Element& z) { z.layer = 2; }, APIERR_LOCKEDLAYER, APIERR_LOCKEDLAYER},
        {"hidden layer", [](Headless::Element& z) { z.layer = 3; }, APIERR_HIDDENLAYER, APIERR_HIDDENLAYER},
        {"held by another member",
         [](Headless::Element& z) {
             TheModel().team.shared = true;
             z.holder = "anna";
         },
         APIERR_NOTMINE, APIERR_NOTMINE},
        {"grouped", [](Headless::Element& z) { z.group = TheModel().NewGuid(); }, APIERR_GROUPED, NoError},
    };
    for (const Case& c : cases) {
        // The row with another holder switches sharing on in the common model, so each row starts
        // by switching it off.
        model.team.shared = false;
        API_Guid zone = AddZone();
        c.prepare(Element(zone));
        EXPECT_EQ(Rename(zone, u"Hall"), c.change) << c.what;
        EXPECT_EQ(Element(zone).name, u"") << c.what;
        API_Guid deletable = AddZone();
        // The deletable zone comes first in the list. It survives only if the host checks the
        // whole list before it deletes anything.
        EXPECT_EQ(ACAPI_Element_Delete({deletable, zone}), c.change) << c.what;
        EXPECT_TRUE(Element(zone).IsAlive() && Element(deletable).IsAlive()) << c.what << ": all or nothing";
        // Must be the last call of the row: where the tool succeeds it locks the zone, and a
        // locked zone would answer the earlier calls with APIERR_LOCKEDELEM.
        EXPECT_EQ(ACAPI_Element_Tool({zone}, APITool_Lock, nullptr), c.tool) << c.what;
    }

    // A new zone is needed, because the grouped one from the table has just been locked by the
    // tool.
    API_Guid grouped = AddZone();
    Element(grouped).group = model.NewGuid();
    // Suspending groups is a mode of the whole project, so the element list is empty.
    ASSERT_EQ(ACAPI_Element_Tool({}, APITool_SuspendGroups, nullptr), NoError);
    bool suspended = false;
    ASSERT_EQ(ACAPI_Environment(APIEnv_IsSuspendGroupOnID, &suspended), NoError);
    EXPECT_TRUE(suspended);
    EXPECT_EQ(Rename(grouped, u"Hall"), NoError) << "with groups suspended a group member may change";
}

TEST_F(ApiElementsTest, ToolLocksAndUnlocksAndAllOrNothing) {
    API_Guid a = AddZone();
    API_Guid b = AddZone();
    ASSERT_EQ(ACAPI_Element_Tool({a, b}, APITool_Lock, nullptr), NoError);
    EXPECT_EQ(Read(a).header.lockFlag, 1);
    EXPECT_EQ(Rename(a, u"x"), APIERR_LOCKEDELEM);
    ASSERT_EQ(ACAPI_Element_Delete({b}), APIERR_LOCKEDELEM);
    API_Guid gone = AddZone();
    ASSERT_EQ(ACAPI_Element_Delete({gone}), NoError);
    // The living element stands before the deleted one, so a tool that worked through the list
    // without checking it first would already have unlocked a.
    EXPECT_EQ(ACAPI_Element_Tool({a, gone}, APITool_Unlock, nullptr), APIERR_DELETED);
    EXPECT_TRUE(Element(a).locked) << "a refused tool changes none of its elements";
    EXPECT_EQ(ACAPI_Element_Tool({a, b}, APITool_Unlock, nullptr), NoError);
    EXPECT_EQ(Rename(a, u"x"), NoError);
    EXPECT_EQ(ACAPI_Element_Tool({a}, 0x58585858, nullptr), APIERR_BADPARS);
}

TEST_F(ApiElementsTest, CreateZoneFromMemoOutlineAndLabelFromRecord) {
    // The zone tool's defaults, as the self-test draws its rooms: a right triangle with legs of 1.
    API_Element zone{};
    zone.header.typeID = API_ZoneID;
    API_ElementMemo memo{};
    ASSERT_EQ(ACAPI_Element_GetDefaults(&zone, &memo), NoError);
    ASSERT_NE(memo.params, nullptr);
    // Four coordinates, one contour and no arcs. Three corners need four coordinates because the
    // last one repeats the first to close the outline.
    zone.zone.poly = {4, 1, 0};
    // The memo arrays are 1-based with an unused place 0, hence 4 + 1 coordinates and vertex ids
    // and 1 + 1 contour ends. ALLOCATE_CLEAR leaves the places not filled below at 0.
    memo.coords = reinterpret_cast<API_Coord**>(BMAllocateHandle(5 * sizeof(API_Coord), ALLOCATE_CLEAR, 0));
    memo.pends = reinterpret_cast<Int32**>(BMAllocateHandle(2 * sizeof(Int32), ALLOCATE_CLEAR, 0));
    memo.vertexIDs = reinterpret_cast<UInt32**>(BMAllocateHandle(5 * sizeof(UInt32), ALLOCATE_CLEAR, 0));
    API_Coord coords[] = {{0, 0}, {0, 0}, {1, 0}, {1, 1}, {0, 0}};
    std::memcpy(*memo.coords, coords, sizeof coords);
    (*memo.pends)[1] = 4;
    ASSERT_EQ(ACAPI_Element_Create(&zone, &memo), NoError);
    ACAPI_DisposeElemMemoHdls(&memo);
    API_Guid created = zone.header.guid;
    ASSERT_NE(created, APINULLGuid);
    // The corners (0,0), (1,0) and (1,1) enclose 1 * 1 / 2 = 0.5. The first four places are the
    // area, net, reduced and floor area, and the fifth is the inset area, which is 0 here.
    EXPECT_EQ(Element(created).areas, (std::array<double, 5>{0.5, 0.5, 0.5, 0.5, 0.0}));
    // The memo has been disposed by now, so the element must hold its own copy of the parameters.
    EXPECT_EQ(Element(created).params, TheModel().zoneDefault.params);

    API_Element label{};
    label.header.typeID = API_LabelID;
    // The label's defaults are not read here, so its layer has to be given by hand.
    label.header.layer = 1;
    label.label.labelClass = APILblClass_Symbol;
    label.label.begC = {3, 4};
    label.label.parent = created;
    label.label.parentType.typeID = API_ZoneID;
    Headless::ParamList params = {TextParam("fc_apartmentId", u"TOP 1"), RealsParam("fc_lines", 1, 1, {-2})};
    API_ElementMemo labelMemo{};
    labelMemo.params = Headless::EncodeParams(params);
    ASSERT_EQ(ACAPI_Element_Create(&label, &labelMemo), NoError);
    ACAPI_DisposeElemMemoHdls(&labelMemo);
    API_Element read = Read(label.header.guid);
    EXPECT_EQ(read.label.labelClass, APILblClass_Symbol);
    EXPECT_EQ(read.label.parent, created);
    EXPECT_EQ(read.label.begC.y, 4.0);
    EXPECT_EQ(Element(label.header.guid).params, params);

    // A copy of the label that worked, with just the layer changed, so the missing layer 9 is the
    // reason for the refusal.
    API_Element onMissingLayer = label;
    onMissingLayer.header.layer = 9;
    EXPECT_EQ(ACAPI_Element_Create(&onMissingLayer, nullptr), APIERR_BADINDEX);
    API_Element zoneWithoutOutline{};
    zoneWithoutOutline.header.typeID = API_ZoneID;
    // The layer is valid, which leaves the missing outline as the reason for APIERR_BADPARS.
    zoneWithoutOutline.header.layer = 1;
    EXPECT_EQ(ACAPI_Element_Create(&zoneWithoutOutline, nullptr), APIERR_BADPARS);
}

TEST_F(ApiElementsTest, ChangeAppliesMarkedFieldsAndParamsOnly) {
    API_Guid zone = AddZone();
    API_Element element = Read(zone);
    Headless::CopyText(element.zone.roomName, API_UniLongNameLen, u"Living");
    Headless::CopyText(element.zone.roomNoStr, API_UniNumberLen, u"12");
    element.zone.catInd = 5;
    API_Element mask{};
    // The record carries a new name, number and category, but the mask marks the category alone.
    mask.zone.catInd = 1;
    API_ElementMemo memo{};
    memo.params = Headless::EncodeParams({TextParam("stApartmentId", u"B")});
    ASSERT_EQ(ACAPI_Element_Change(&element, &mask, &memo, 0, true), NoError);
    EXPECT_EQ(Element(zone).category, 5);
    EXPECT_EQ(Element(zone).name, u"") << "an unmarked field stays";
    EXPECT_EQ(Element(zone).params[0].text, u"A") << "params change only with memo mask 4";
    // A null mask marks no field: the number 12 is still in the record, yet the zone's number is
    // empty when it is checked at the end.
    ASSERT_EQ(ACAPI_Element_Change(&element, nullptr, &memo, APIMemoMask_AddPars, true), NoError);
    EXPECT_EQ(Element(zone).params[0].text, u"B");

    // A malformed value is refused before anything changes.
    BMReallocHandle(reinterpret_cast<GSHandle>(memo.params), sizeof(API_AddParType) - 8, 0, 0);
    // The number is now marked and would become 12 if fields were written before the memo was
    // checked. The handle was cut 8 bytes short of one record, so decoding it must fail first.
    std::memset(mask.zone.roomNoStr, 1, sizeof mask.zone.roomNoStr);
    EXPECT_EQ(ACAPI_Element_Change(&element, &mask, &memo, APIMemoMask_AddPars, true), APIERR_BADMEMO);
    EXPECT_EQ(Element(zone).number, u"");
    ACAPI_DisposeElemMemoHdls(&memo);
}

TEST_F(ApiElementsTest, MemoAndQuantitiesOfAZone) {
    API_Guid zone = AddZone();
    Element(zone).areas = {10, 9, 8, 7, 1.5};
    Element(zone).areasGiven = true;
    API_ElementMemo memo{};
    ASSERT_EQ(ACAPI_Element_GetMemo(zone, &memo, APIMemoMask_All), NoError);
    ASSERT_NE(memo.coords, nullptr);
    // Five coordinates, the closing one included, plus the unused place 0 give 6. The contour end
    // checked below is therefore 5.
    EXPECT_EQ(BMGetHandleSize(reinterpret_cast<GSConstHandle>(memo.coords)), 6 * (GSSize)sizeof(API_Coord));
    EXPECT_EQ((*memo.coords)[3].x, 2.0) << "coordinates are 1-based";
    EXPECT_EQ((*memo.pends)[1], 5);
    Headless::ParamList params;
    ASSERT_EQ(Headless::DecodeParams(memo.params, &params), NoError);
    EXPECT_EQ(params, Element(zone).params);
    ACAPI_DisposeElemMemoHdls(&memo);
    EXPECT_EQ(memo.params, nullptr);
    // The memo can be used again because disposing it has reset its handles. With only the
    // parameters asked for, the coordinates stay null.
    ASSERT_EQ(ACAPI_Element_GetMemo(zone, &memo, APIMemoMask_AddPars), NoError);
    EXPECT_EQ(memo.coords, nullptr);
    ACAPI_DisposeElemMemoHdls(&memo);

    API_ZoneQuantity values;
    // Filled with a non-zero pattern, so a 0 found later was written by the call and not left over
    // from the set-up.
    std::memset(&values, 0x7F, sizeof values);
    API_Quantities quantities{&values};
    ASSERT_EQ(ACAPI_Element_GetQuantities(zone, nullptr, &quantities, nullptr), NoError);
    EXPECT_EQ(values.area, 10);
    EXPECT_EQ(values.netArea, 9);
    EXPECT_EQ(values.reducedArea, 8);
    EXPECT_EQ(values.floorArea, 7);
    EXPECT_EQ(values.insetArea, 1.5);
    EXPECT_EQ(values.perimeter, 0) << "other places are 0";
    API_QuantitiesMask mask{};
    mask.zone.netArea = 1;
    ASSERT_EQ(ACAPI_Element_GetQuantities(zone, nullptr, &quantities, &mask), NoError);
    // The area held 10 from the call before, so unmarked quantities are cleared and not merely
    // skipped.
    EXPECT_EQ(values.area, 0);
    EXPECT_EQ(values.netArea, 9);
    EXPECT_EQ(ACAPI_Element_GetQuantities(AddLabel(), nullptr, &quantities, nullptr), APIERR_BADPARS);
}

TEST_F(ApiElementsTest, LabelDefaultsCarryTheDefaultPartsParams) {
    Headless::Model& model = TheModel();
    Headless::LibraryPart part;
    part.unId = "{11111111-2222-3333-4444-555555555555}";
    part.params = {TextParam("fc_apartmentId", u""), RealParam("fc_version", 0)};
    // The label default stores only the index of the part. The parameters expected in the memo are
    // those declared by the part itself.
    model.labelDefault.libInd = model.AddLibraryPart(part);
    model.labelDefault.labelClass = APILblClass_Symbol;
    API_Element label{};
    label.header.typeID = API_LabelID;
    API_ElementMemo memo{};
    ASSERT_EQ(ACAPI_Element_GetDefaults(&label, &memo), NoError);
    EXPECT_EQ(label.label.u_symbol.libInd, 1);
    Headless::ParamList params;
    ASSERT_EQ(Headless::DecodeParams(memo.params, &params), NoError);
    EXPECT_EQ(params, part.params);
    ACAPI_DisposeElemMemoHdls(&memo);
    API_Element wall{};
    wall.header.typeID = API_WallID;
    EXPECT_EQ(ACAPI_Element_GetDefaults(&wall, nullptr), APIERR_BADPARS);
}

TEST_F(ApiElementsTest, SelectionInOrderSelectedWithoutDeletedElements) {
    Headless::Model& model = TheModel();
    API_SelectionInfo info{};
    GS::Array<API_Neig> neigs;
    EXPECT_EQ(ACAPI_Selection_Get(&info, &neigs, false), APIERR_NOSEL);
    EXPECT_EQ(info.typeID, API_SelEmpty);

    API_Guid zone = AddZone();
    API_Guid wall = AddWall();
    API_Guid label = AddLabel();
    API_Guid gone = AddZone();
    // Neither the creation order nor an order by type, so the result shows that the selection's
    // own order is kept. The zone in second place is deleted next and must vanish without
    // disturbing the rest.
    model.selection = {label, gone, zone, wall};
    ASSERT_EQ(ACAPI_Element_Delete({gone}), NoError);
    ASSERT_EQ(ACAPI_Selection_Get(&info, &neigs, false), NoError);
    EXPECT_EQ(info.typeID, API_SelElems);
    EXPECT_EQ(info.sel_nElem, 3);
    // ASSERT stops the test here if the size is wrong, since the loop below reads three entries.
    ASSERT_EQ(neigs.GetSize(), 3u);
    API_NeigID expected[] = {APINeig_Label, APINeig_Zone, APINeig_Wall};
    API_ElemTypeID types[] = {API_LabelID, API_ZoneID, API_WallID};
    for (UIndex i = 0; i < 3; ++i) {
        EXPECT_EQ(neigs[i].neigID, expected[i]);
        // Starts from a type that is not expected in any round, so a conversion that wrote nothing
        // would be noticed.
        API_ElemTypeID type = API_ZombieElemID;
        EXPECT_EQ(ACAPI_Goodies_NeigIDToElemType(neigs[i].neigID, type), NoError);
        EXPECT_EQ(type, types[i]);
    }
    EXPECT_EQ(neigs[1].guid, zone);
}

TEST_F(ApiElementsTest, FaultInjectionFailsTheNthCallOnce) {
    API_Guid zone = AddZone();
    // The 2 picks the second call from now: the first succeeds, the second gets the error and the
    // third succeeds again. The failed call is counted as well, which makes 3.
    TheHost().faults.Arm("ACAPI_Element_Get", 2, APIERR_GENERAL);
    API_Element element{};
    element.header.guid = zone;
    EXPECT_EQ(ACAPI_Element_Get(&element), NoError);
    EXPECT_EQ(ACAPI_Element_Get(&element), APIERR_GENERAL);
    EXPECT_EQ(ACAPI_Element_Get(&element), NoError);
    EXPECT_TRUE(TheHost().faults.Fired());
    EXPECT_EQ(TheHost().faults.Counts().at("ACAPI_Element_Get"), 3u);

    TheHost().faults.Arm("ACAPI_Element_Filter", 1, APIERR_GENERAL);
    EXPECT_FALSE(ACAPI_Element_Filter(zone, APIFilt_None)) << "a bool function answers false";
    TheHost().faults.Arm("ACAPI_DisposeElemMemoHdls", 1, APIERR_GENERAL);
    API_ElementMemo memo{};
    ASSERT_EQ(ACAPI_Element_GetMemo(zone, &memo), NoError);
    ACAPI_DisposeElemMemoHdls(&memo); // a void function only counts: the memo is still released
    EXPECT_EQ(memo.params, nullptr);
}

} // namespace
} // namespace HostTest
