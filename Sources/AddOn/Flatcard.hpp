// Flatcard.hpp - the stamp engine and the live-update handlers: stamps, rooms, TOPs and their links.
#pragma once

#include "ACAPinc.hpp"
#include "ErrorCodes.hpp"

#include <cstring>
#include <string_view>

// ---- The stamp library part and its parameters ---------------------------------------------------------
enum FCBuiltInLibParts { StampLibPart = 0 };

extern GS::HashTable<FCBuiltInLibParts, GS::Guid> builtInLibPartGuids;
extern GS::HashTable<FCBuiltInLibParts, Int64> builtInLibPartsResIDs;

// The part's index in the host's library. Returns 0 or the host's code.
GSErrCode FindLibPart(FCBuiltInLibParts part, Int32& libInd);

// Reads the element's string parameter paramName into value. Returns 0, FC_ERR_NO_SUCH_PARAM, or the
// host's code when the memo cannot be read. value is left as it was on failure.
GSErrCode GetSingleUniStringParam(const API_Guid& elemGuid, const GS::UniString& paramName,
                                  GS::UniString& value);
// The same on a memo already read (only read). Returns 0 or FC_ERR_NO_SUCH_PARAM.
GSErrCode GetSingleUniStringParam(const API_ElementMemo& memo, const GS::UniString& paramName,
                                  GS::UniString& value);

// The two TOP ID parameters as texts (their names: Vocabulary.hpp): a room's zone stamp carries its TOP ID in
// stApartmentId, a stamp its own in fc_apartmentId.
extern const GS::UniString RoomTopIdParam;
extern const GS::UniString StampTopIdParam;

// Inside a change notification: reads the string parameter paramName of the element's previous state.
// Returns the host's code of fetching that state; readResult gets the code of reading the parameter from
// it (0 or FC_ERR_NO_SUCH_PARAM).
GSErrCode GetPreviousStringParam(const GS::UniString& paramName, GS::UniString& value, GSErrCode& readResult);

// An element record with every byte zero (an empty initialiser clears only the union's first member).
API_Element ZeroedElement();

// Helpers over a memo's parameter records.
Int32 GetParamCount(const API_ElementMemo& memo);
// Exactly the name (letter case counts). The name's length is known at the call (a literal's at compile
// time), so a record is compared once, byte for byte; a name that fills the whole field has no terminator.
inline bool IsParamNamed(const API_AddParType& param, std::string_view name) {
    if (name.size() > static_cast<std::size_t>(API_NameLen)) return false;
    return std::memcmp(param.name, name.data(), name.size()) == 0 &&
           (name.size() == static_cast<std::size_t>(API_NameLen) || param.name[name.size()] == '\0');
}
// A label whose symbol is the stamp part (libInd from FindLibPart).
bool IsStamp(const API_Element& element, Int32 stampLibInd);
// The host answers "deleted" (0x8106012E) for the element; any other failure does not make it gone.
bool IsGone(const API_Guid& element);

// ---- Rooms, TOPs and areas -----------------------------------------------------------------------------
// TOP ID -> rooms, in the order TOP IDs were first added; rooms in the order met.
using TopTable = GS::HashTable<GS::UniString, GS::Array<API_Guid>>;

struct RoomAreas {
    double area0; // zone quantity 1
    double area1; // 14
    double area2; // 17
    double area3; // 18
    double area4; // 26
};

GSErrCode GetRoomsInTopFromApartmentIDParam(const GS::Array<API_Guid>& rooms, TopTable& tops);
GSErrCode GetSelectedRooms(GS::Array<API_Guid>& rooms);
GSErrCode FilterTopsContainingRooms(const TopTable& tops, const GS::Array<API_Guid>& rooms, TopTable& result);
GSErrCode GetTopListOfCurrentFloor(GS::HashSet<GS::UniString>& tops);
GSErrCode GetRoomAreasAndCats(const GS::Array<API_Guid>& rooms, GS::Array<RoomAreas>& areas,
                              GS::Array<int>& cats);
bool GreaterWithTol(double a, double b, double tol);
API_ElemType Neig_To_ElemID(API_NeigID neigId);

// ---- Stamp content -------------------------------------------------------------------------------------
// Computes the stamp's parameters from its rooms into memo.params, in place; fills usedCats. On failure
// neither the memo nor the set has been touched.
GSErrCode UpdateStampMemo(const GS::Array<API_Guid>& rooms, API_ElementMemo& memo,
                          GS::HashSet<int>& usedCats);

// ---- Creation, update, check ---------------------------------------------------------------------------
GSErrCode CreateFlatcardsForAllOnFloorOrSelected(GS::HashSet<API_Guid>& inconsistentRooms,
                                                 GS::HashSet<API_Guid>& wrongStamps);
GSErrCode CreateFlatcard(const GS::UniString& topId, GS::Array<API_Guid> rooms, API_Element& element,
                         API_ElementMemo& memo);
GSErrCode UpdateAllStamps(GS::HashSet<API_Guid>& wrongStamps, GS::HashSet<API_Guid>& inconsistentRooms);
GSErrCode UpdateStamps(GS::HashSet<API_Guid>& wrongStamps, GS::HashSet<API_Guid>& inconsistentRooms);
GSErrCode CheckAllRooms(GS::HashSet<API_Guid>& inconsistentRooms);
GSErrCode CheckRooms(GS::Array<API_Guid> rooms, GS::HashSet<API_Guid>& inconsistentRooms);
GSErrCode CountFlatcards(int& count);

// ---- Live update ---------------------------------------------------------------------------------------
GSErrCode RelinkZoneToFlatcards(API_Guid room, GS::HashSet<API_Guid>& relatedStamps,
                                GS::HashSet<API_Guid>& failedStamps);
GSErrCode HandleCopiedZone(API_Guid room, GS::HashSet<API_Guid>& relatedStamps,
                           GS::HashSet<API_Guid>& failedStamps);
GSErrCode HandleZoneUpdate(API_Guid room, GS::HashSet<API_Guid>& relatedStamps,
                           GS::HashSet<API_Guid>& failedStamps);
GSErrCode HandleDeletedZone(API_Guid room, GS::HashSet<API_Guid>& relatedStamps,
                            GS::HashSet<API_Guid>& failedStamps);

GSErrCode HandleNewFlatcard(API_Guid label, bool& markAsWrong);
GSErrCode HandleNewStampByDifferentUser(const API_Element& stamp);
GSErrCode HandleCopiedStamp(API_Guid copy, const API_Element& source);

GSErrCode HandleLabelUpdate(API_Guid stamp);
GSErrCode HandleApartmentIDChangeInStamps(API_Guid stamp);
