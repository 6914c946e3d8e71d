// RoomQueries.cpp - rooms grouped by TOP ID, the selected and current-floor rooms, areas and categories.
#include "Flatcard.hpp"
#include "MemoGuard.hpp"

// Rooms without a TOP ID don't stop the grouping: the others are still sorted into tops, and
// FC_ERR_ROOM_WITHOUT_TOP_ID comes back only after the whole list is done, so callers can treat it
// as a warning. A host error returns at once and leaves tops partly filled.
GSErrCode GetRoomsInTopFromApartmentIDParam(const GS::Array<API_Guid>& rooms, TopTable& tops) {
    bool roomWithoutTopId = false;
    for (const API_Guid& room : rooms) {
        API_Element element{};
        element.header.guid = room;
        GSErrCode err = ACAPI_Element_Get(&element, 0);
        if (err != NoError) return err;

        API_ElementMemo memo{};
        MemoGuard memoGuard(memo);
        err = ACAPI_Element_GetMemo(room, &memo, APIMemoMask_AddPars);
        if (err != NoError) return err;

        GS::UniString topId;
        if (GetSingleUniStringParam(memo, RoomTopIdParam, topId) != NoError) {
            roomWithoutTopId = true;
            continue;
        }
        // Rooms keep their input order within a TOP: A with T1, B with T2 and C with T1 give T1 =
        // {A, C} and T2 = {B}. Entries already in tops are extended, not replaced.
        if (GS::Array<API_Guid>* topRooms = tops.GetPtr(topId))
            topRooms->Push(room);
        else
            tops.Add(topId, GS::Array<API_Guid>{room});
    }
    return roomWithoutTopId ? FC_ERR_ROOM_WITHOUT_TOP_ID : NoError;
}

// Appends the selected zones and skips other element types. An empty result with NoError means
// that no zone is selected, and CreateFlatcardsForAllOnFloorOrSelected then falls back to the
// current floor.
GSErrCode GetSelectedRooms(GS::Array<API_Guid>& rooms) {
    API_SelectionInfo selectionInfo{};
    GS::Array<API_Neig> selNeigs;
    const GSErrCode err = ACAPI_Selection_Get(&selectionInfo, &selNeigs, false, true, API_InsidePartially);
    if (err != NoError && err != APIERR_NOSEL) return err;
    if (selectionInfo.typeID == API_SelEmpty) return NoError;

    for (const API_Neig& neig : selNeigs) {
        API_ElemTypeID typeID = API_ZombieElemID;
        if (ACAPI_Goodies_NeigIDToElemType(neig.neigID, typeID) == NoError && typeID == API_ZoneID)
            rooms.Push(neig.guid);
    }
    return NoError;
}

// A TOP with one wanted room is taken over with its full room list: T1 = {1, 2, 3} and rooms {2}
// give T1 = {1, 2, 3}. Stamps can thus cover rooms that were neither selected nor on the current
// floor.
GSErrCode FilterTopsContainingRooms(const TopTable& tops, const GS::Array<API_Guid>& rooms,
                                    TopTable& result) {
    // A set instead of a linear search of the room list: the same answer, without quadratic cost.
    GS::HashSet<API_Guid> wanted;
    for (const API_Guid& room : rooms)
        wanted.Add(room);

    for (const auto& top : tops) {
        if (result.ContainsKey(top.key)) continue;
        for (const API_Guid& room : top.value) {
            if (wanted.Contains(room)) {
                result.Add(top.key, top.value);
                // One hit settles the TOP; going on would add the same key again.
                break;
            }
        }
    }
    return NoError;
}

// Zones without the parameter are passed over and reported at the end, so tops still holds the IDs
// of the other zones. Being a set, it lists an ID shared by several zones once.
GSErrCode GetTopListOfCurrentFloor(GS::HashSet<GS::UniString>& tops) {
    tops.Clear();

    GS::Array<API_Guid> zones;
    GSErrCode err =
        ACAPI_Element_GetElemList(API_ZoneID, &zones, APIFilt_OnVisLayer | APIFilt_OnActFloor, APINULLGuid);
    if (err != NoError) return err;

    bool zoneWithoutTopId = false;
    GSErrCode lastResult = NoError;
    for (const API_Guid& zone : zones) {
        GS::UniString topId;
        lastResult = GetSingleUniStringParam(zone, RoomTopIdParam, topId);
        if (lastResult == FC_ERR_NO_SUCH_PARAM) {
            zoneWithoutTopId = true;
            continue;
        }
        // A zone whose memo could not be read still counts, with the empty TOP ID.
        tops.Add(topId);
    }
    if (zoneWithoutTopId) return FC_ERR_ROOM_WITHOUT_TOP_ID;
    return lastResult;
}

// Entry k of areas and entry k of cats describe the same room, which UpdateStampMemo relies on.
// They need not match rooms by index: if the second of three rooms is deleted, both arrays grow by
// two.
GSErrCode GetRoomAreasAndCats(const GS::Array<API_Guid>& rooms, GS::Array<RoomAreas>& areas,
                              GS::Array<int>& cats) {
    API_QuantitiesMask mask{};
    mask.zone.area = 1.0;
    mask.zone.netArea = 1.0;
    mask.zone.reducedArea = 1.0;
    mask.zone.floorArea = 1.0;
    mask.zone.insetArea = 1.0;

    for (const API_Guid& room : rooms) {
        API_Element element{};
        element.header.guid = room;
        GSErrCode err = ACAPI_Element_Get(&element, 0);
        if (err == APIERR_DELETED) continue;
        if (err != NoError) return err;

        API_ZoneQuantity zoneQuantity{};
        API_Quantities quantities{};
        // The host writes through this pointer, so the zeroed local must outlive the call; a new
        // one per room keeps values from carrying over.
        quantities.zone = &zoneQuantity;
        err = ACAPI_Element_GetQuantities(room, nullptr, &quantities, &mask);
        if (err != NoError) return err;

        areas.Push(RoomAreas{zoneQuantity.area, zoneQuantity.netArea, zoneQuantity.reducedArea,
                             zoneQuantity.floorArea, zoneQuantity.insetArea});
        cats.Push(element.zone.catInd);
    }
    return NoError;
}

// True also when a falls short of b by less than tol: 1.0 against 1.05 with tol 0.1 gives -0.05 >
// -0.1, while 1.0 against 1.2 gives false. With tol 0 it is a strict comparison.
bool GreaterWithTol(double a, double b, double tol) {
    return a - b > -tol;
}

// A neig that can't be resolved yields API_ZombieElemID instead of an error.
API_ElemType Neig_To_ElemID(API_NeigID neigId) {
    API_ElemType type{API_ZombieElemID, APIVarId_Generic};
    API_ElemTypeID typeID = API_ZombieElemID;
    if (ACAPI_Goodies_NeigIDToElemType(neigId, typeID) == NoError) type.typeID = typeID;
    return type;
}
