// StampCreation.cpp - the creation command: one new stamp per TOP, linked to the TOP's rooms.
#include "DG.hpp"
#include "Flatcard.hpp"
#include "MemoGuard.hpp"
#include "ParamArrays.hpp"
#include "Preferences.hpp"
#include "RS.hpp"
#include "Reservation.hpp"
#include "ResourceIds.hpp"
#include "Vocabulary.hpp"

#include <cstring>
#include <vector>

namespace {

// fc_apartmentId holds at most this many code units; the last of the capacity is the terminator.
constexpr USize MaxTopIdLength = API_AddParStrLen - 1;

// The prepared label's lines as the label defaults give them, so that every stamp of one command starts
// from the part's marker and gets lines from its own categories, not from the previous stamp's.
class PreparedLines {
public:
    // Copies the raw bytes along with the dimensions, because CreateFlatcard later overwrites the
    // same handles. Parameters are remembered by position, so Restore needs a memo with the same
    // parameter list.
    explicit PreparedLines(const API_ElementMemo& memo) {
        const Int32 count = GetParamCount(memo);
        for (Int32 i = 0; i < count; ++i) {
            const API_AddParType& param = (*memo.params)[i];
            if (!ParamArrays::IsArray(param) ||
                !(IsParamNamed(param, Vocabulary::Lines) || IsParamNamed(param, Vocabulary::LineTexts)))
                continue;
            Saved saved{i, param.dim1, param.dim2, {}};
            const GSSize bytes = ParamArrays::ValueBytes(param);
            if (bytes > 0) saved.bytes.assign(*param.value.array, *param.value.array + bytes);
            lines.push_back(std::move(saved));
        }
    }

    // Puts size, bytes and dimensions back in that order; the handle has to have its old size
    // before the bytes are copied in. If it cannot be resized, parameters handled earlier are
    // already restored and the caller must give up the memo.
    GSErrCode Restore(API_ElementMemo& memo) const {
        for (const Saved& saved : lines) {
            API_AddParType& param = (*memo.params)[saved.index];
            if (!ParamArrays::Resize(param, static_cast<GSSize>(saved.bytes.size())))
                return ParamArrays::OutOfMemory;
            if (!saved.bytes.empty()) std::memcpy(*param.value.array, saved.bytes.data(), saved.bytes.size());
            // CreateFlatcard looks for its marker where dim1 is 1. After a stamp with three
            // categories dim1 is 3, and without this reset the next stamp would keep those three
            // lines.
            param.dim1 = saved.dim1;
            param.dim2 = saved.dim2;
        }
        return NoError;
    }

private:
    struct Saved {
        Int32 index;
        Int32 dim1;
        Int32 dim2;
        std::vector<char> bytes;
    };
    std::vector<Saved> lines;
};

// A layer that does not exist counts as refusing. Other read errors do not decide by themselves:
// the flags, zero from the start, do.
bool LayerRefusesStamps(API_AttributeIndex layerIndex) {
    API_Attribute layer{};
    layer.header.typeID = API_LayerID;
    layer.header.index = layerIndex;
    const GSErrCode err = ACAPI_Attribute_Get(&layer);
    if (err == APIERR_BADINDEX || err == APIERR_NOATTRIBUTE || err == APIERR_DELETED) return true;
    return (layer.header.flags & (APILay_Hidden | APILay_Locked)) != 0;
}

// The stamp stands at the room with the least number text on the current story; (0, 0) when the TOP has no
// room there.
GSErrCode ChoosePlace(const GS::Array<API_Guid>& rooms, short currentStory, API_Coord& point) {
    // Numbers are compared as texts, so "10" comes before "9". With equal numbers the room listed
    // first keeps the place, as the comparison is strict. A room that cannot be read ends the
    // search with its error.
    GS::UniString best;
    point = API_Coord{0.0, 0.0};
    for (const API_Guid& room : rooms) {
        API_Element element{};
        element.header.guid = room;
        const GSErrCode err = ACAPI_Element_Get(&element, 0);
        if (err != NoError) return err;
        if (element.header.floorInd != currentStory) continue;
        USize length = 0;
        while (length < API_UniNumberLen && element.zone.roomNoStr[length] != 0)
            ++length;
        const GS::UniString number(element.zone.roomNoStr, length);
        if (best.IsEmpty() || number < best) {
            best = number;
            point = element.zone.pos;
        }
    }
    return NoError;
}

// Reads the label defaults once and reuses the same element and memo for each TOP, resetting what
// the previous stamp changed. The first real error ends the loop. Inconsistent rooms are no such
// error: their stamp is created all the same and noted in wrongStamps.
GSErrCode CreateStampsForTops(const TopTable& tops, GS::HashSet<API_Guid>& inconsistentRooms,
                              GS::HashSet<API_Guid>& wrongStamps) {
    API_StoryInfo storyInfo{};
    HandleGuard<API_StoryType> storyGuard(storyInfo.data);
    GSErrCode err = ACAPI_Environment(APIEnv_GetStorySettingsID, &storyInfo);
    if (err != NoError) return err;
    const short currentStory = storyInfo.actStory;

    Int32 libInd = 0;
    err = FindLibPart(StampLibPart, libInd);
    if (err != NoError) return err;

    API_Element element{};
    element.header.typeID = API_LabelID;
    API_ElementMemo memo{};
    MemoGuard memoGuard(memo);
    err = ACAPI_Element_GetDefaults(&element, &memo);
    if (err != NoError) return err;

    // The user has been told by the alert, so the command ends without an error and without
    // stamps.
    if (LayerRefusesStamps(element.header.layer)) {
        DG::Alert(ACAPI_GetOwnResModule(), FC_ALERT_LABEL_LAYER, GS::UniString(), GS::UniString(),
                  GS::UniString(), GS::UniString());
        return NoError;
    }

    // The default label is drawn by another library part, so its parameters do not fit the stamp.
    // They are released before the memo is cleared, or their handles would leak, and the stamp
    // part's own parameters take their place.
    if (element.label.u_symbol.libInd != libInd) {
        ACAPI_DisposeElemMemoHdls(&memo);
        memo = API_ElementMemo{};
        Int32 addParNum = 0;
        err = ACAPI_LibPart_GetParams(libInd, nullptr, nullptr, &addParNum, &memo.params);
        if (err != NoError) return err;
    }

    // The text label's own settings are left to the host's defaults: a stamp only uses the symbol's.
    element.header.hasMemo = true;
    element.label.parentType = API_ElemType{API_ZombieElemID, APIVarId_Generic};
    element.label.parent = APINULLGuid;
    element.label.labelClass = APILblClass_Symbol;
    element.label.u_symbol.libInd = libInd;

    // Has to be taken before the loop, while the lines are still those of the defaults.
    const PreparedLines preparedLines(memo);
    bool first = true;
    for (const auto& top : tops) {
        API_Coord point{};
        err = ChoosePlace(top.value, currentStory, point);
        if (err != NoError) return err;

        element.header.floorInd = currentStory;
        element.label.begC = point;
        element.label.midC = point;
        element.label.endC = point;

        // The first stamp finds the memo as it was saved; from the second on, the previous stamp's
        // lines have to be removed.
        if (!first) {
            err = preparedLines.Restore(memo);
            if (err != NoError) return err;
        }
        first = false;

        err = CreateFlatcard(top.key, top.value, element, memo);
        if (err != NoError) return err;

        // CreateFlatcard has left the new stamp's guid in the element header, which is what goes
        // into wrongStamps.
        err = CheckRooms(top.value, inconsistentRooms);
        if (err == FC_ERR_INCONSISTENT_ROOMS)
            wrongStamps.Add(element.header.guid);
        else if (err != NoError)
            return err;
    }
    return NoError;
}

} // namespace

// Groups the rooms of the whole project by TOP first, then uses the selection to filter that
// table. Grouping the selected rooms alone would miss a TOP's rooms on other stories. The undoable
// command starts only after the reservation step has passed.
GSErrCode CreateFlatcardsForAllOnFloorOrSelected(GS::HashSet<API_Guid>& inconsistentRooms,
                                                 GS::HashSet<API_Guid>& wrongStamps) {
    GS::Array<API_Guid> allRooms;
    GSErrCode err = ACAPI_Element_GetElemList(API_ZoneID, &allRooms, APIFilt_None, APINULLGuid);
    if (err != NoError) return err;

    TopTable allTops;
    err = GetRoomsInTopFromApartmentIDParam(allRooms, allTops);
    // Rooms without a TOP ID bring a warning, and the command goes on with the table built from
    // the others.
    if (err == FC_ERR_ROOM_WITHOUT_TOP_ID)
        ShowRoomsWoApartmentIdWarning();
    else if (err != NoError)
        return err;

    GS::Array<API_Guid> meantRooms;
    err = GetSelectedRooms(meantRooms);
    if (err != NoError) return err;
    // With no room selected, the rooms on visible layers of the active story are meant.
    if (meantRooms.IsEmpty()) {
        err = ACAPI_Element_GetElemList(API_ZoneID, &meantRooms, APIFilt_OnVisLayer | APIFilt_OnActFloor,
                                        APINULLGuid);
        if (err != NoError) return err;
    }

    TopTable tops;
    FilterTopsContainingRooms(allTops, meantRooms, tops);

    err = HandleNotReservedRooms(tops);
    // Rooms that could not be reserved end the command quietly: the caller gets no error, though
    // no stamp was made.
    if (err == FC_ERR_ROOMS_NOT_RESERVED) return NoError;
    if (err != NoError) return err;

    GS::UniString undoName;
    RSGetIndString(&undoName, FC_MENU_CREATE, 1, ACAPI_GetOwnResModule());
    return ACAPI_CallUndoableCommand(
        undoName, [&]() { return CreateStampsForTops(tops, inconsistentRooms, wrongStamps); });
}

// Fills the memo, creates the label, then has it observed and links it to its rooms. Lines and
// LineTexts must come in as prepared, since the marker in Lines decides whether they are filled.
// An error after the creation is returned with the stamp already placed and its guid in element.
GSErrCode CreateFlatcard(const GS::UniString& topId, GS::Array<API_Guid> rooms, API_Element& element,
                         API_ElementMemo& memo) {
    // fc_apartmentId cannot hold it; cutting it would make a stamp of another TOP.
    if (topId.GetLength() > MaxTopIdLength) return FC_ERR_OWN_STEP_FAILED;

    GS::HashSet<int> usedCats;
    GSErrCode err = UpdateStampMemo(rooms, memo, usedCats);
    if (err != NoError) return err;

    // One line per used category, in the order the hash set yields them, which is not sorted. The
    // list is empty when no room has an area.
    std::vector<double> lines;
    for (int cat : usedCats)
        lines.push_back(static_cast<double>(cat));
    const Int32 lineCount = static_cast<Int32>(lines.size());

    const Int32 count = GetParamCount(memo);
    // Stays true unless a Lines parameter without the marker turns up; then the prepared lines and
    // their texts are both kept.
    bool initLines = true;
    for (Int32 i = 0; i < count; ++i) {
        API_AddParType& param = (*memo.params)[i];
        if (IsParamNamed(param, Vocabulary::StampTopId)) {
            if (ParamArrays::IsArray(param)) continue; // a handle there must not be overwritten by text
            // Clearing the whole field first leaves a terminator behind the text, as the length
            // check above keeps the last unit free.
            std::memset(param.value.uStr, 0, sizeof param.value.uStr);
            if (!topId.IsEmpty())
                std::memcpy(param.value.uStr, topId.ToUStr(), topId.GetLength() * sizeof(GS::uchar_t));
        } else if (IsParamNamed(param, Vocabulary::Lines)) {
            // The marker is a single row whose first real is -2.0. The size is checked before the
            // handle is read, so an empty array is not dereferenced for its first value.
            const bool holdsMarker = ParamArrays::IsArrayOfReals(param) && param.dim1 == 1 &&
                                     ParamArrays::ValueBytes(param) >= static_cast<GSSize>(sizeof(double)) &&
                                     reinterpret_cast<const double*>(*param.value.array)[0] == -2.0;
            if (initLines && holdsMarker) {
                err = ParamArrays::WriteReals(param, lineCount, 1, lines.data());
                if (err != NoError) return err;
            } else {
                initLines = false;
            }
        }
    }

    // A second pass, because LineTexts may stand before Lines in the list and the decision is
    // known only once all parameters were seen. With categories 2 and 5, Lines holds two rows and
    // LineTexts two copies of its first text.
    if (initLines) {
        for (Int32 i = 0; i < count; ++i) {
            API_AddParType& param = (*memo.params)[i];
            if (!IsParamNamed(param, Vocabulary::LineTexts)) continue;
            // Fails before anything is created: there must be exactly one prepared text row to
            // repeat.
            if (!ParamArrays::IsArray(param) || param.dim1 != 1) return FC_ERR_OWN_STEP_FAILED;
            const GS::UniString text = ParamArrays::FirstText(param);
            GS::Array<GS::UniString> texts;
            for (Int32 k = 0; k < lineCount; ++k)
                texts.Push(text);
            err = ParamArrays::WriteTexts(param, texts);
            if (err != NoError) return err;
        }
    }

    err = ACAPI_Element_Create(&element, &memo);
    if (err != NoError) return err;
    const API_Guid stamp = element.header.guid;

    // A stamp that is already observed is as good as one attached now.
    err = ACAPI_Element_AttachObserver(stamp, 0);
    if (err != NoError && err != APIERR_OBSERVED) return err;

    // Links go both ways: the refresh finds the rooms from the stamp, and the whole-project update
    // also looks up stamps from the rooms.
    for (const API_Guid& room : rooms) {
        err = ACAPI_Element_Link(room, stamp, 0);
        if (err == NoError) err = ACAPI_Element_Link(stamp, room, 0);
        if (err != NoError) return err;
    }
    return NoError;
}
