// SelfTest.cpp - the built-in self-test behind menu command 32508: two rooms, one stamp, one count.
#include "SelfTest.hpp"

#include "Flatcard.hpp"
#include "MemoGuard.hpp"

namespace {

void ReportUnexpected(GSErrCode err) {
    ACAPI_WriteReport("Unexpected err: %d", false, static_cast<int>(err));
}

// Replaces whatever the defaults put into the memo's handle, so nothing allocated by the host is lost.
template <class T>
bool AllocateArray(T**& handle, USize count) {
    if (handle != nullptr) BMKillHandle(reinterpret_cast<GSHandle*>(&handle));
    handle =
        reinterpret_cast<T**>(BMAllocateHandle(static_cast<GSSize>(count * sizeof(T)), ALLOCATE_CLEAR, 0));
    return handle != nullptr;
}

// A closed right triangle with legs of 1 whose first corner is at origin; entry 0 stays at (0, 0).
void SetTriangle(API_Element& element, API_ElementMemo& memo, API_Coord origin) {
    API_Coord* coords = *memo.coords;
    coords[1] = {origin.x, origin.y};
    coords[2] = {origin.x + 1.0, origin.y};
    coords[3] = {origin.x + 1.0, origin.y + 1.0};
    coords[4] = {origin.x, origin.y};
    element.zone.pos = origin;
}

GSErrCode CreateTestRooms() {
    API_Element element = {};
    element.header.typeID = API_ZoneID;
    element.header.variationID = APIVarId_Generic;
    API_ElementMemo memo = {};
    MemoGuard memoGuard(memo);

    GSErrCode err = ACAPI_Element_GetDefaults(&element, &memo);
    if (err != NoError) {
        ReportUnexpected(err);
        return err;
    }

    element.zone.poly.nCoords = 4;
    element.zone.poly.nSubPolys = 1;
    element.zone.poly.nArcs = 0;
    if (!AllocateArray(memo.coords, 5) || !AllocateArray(memo.pends, 2) ||
        !AllocateArray(memo.vertexIDs, 5)) {
        ReportUnexpected(APIERR_GENERAL);
        return APIERR_GENERAL;
    }
    (*memo.pends)[0] = 0;
    (*memo.pends)[1] = 4;
    const UInt32 vertexIds[5] = {5, 1, 2, 3, 1};
    for (int i = 0; i < 5; ++i)
        (*memo.vertexIDs)[i] = vertexIds[i];

    for (const API_Coord origin : {API_Coord{0.0, 0.0}, API_Coord{3.0, 0.0}}) {
        SetTriangle(element, memo, origin);
        err = ACAPI_Element_Create(&element, &memo);
        if (err != NoError) {
            ReportUnexpected(err);
            return err;
        }
    }
    return NoError;
}

} // namespace

void ASSERT(bool condition) {
    if (!condition) ACAPI_WriteReport("Condition failed", false);
}

void TEST_CreateFlatcardsForAllOnFloorOrSelected() {
    // The drawing body reports its own failures; the test goes on to see what the creation makes of it.
    ACAPI_CallUndoableCommand("Create Rooms for Test", [] { return CreateTestRooms(); });

    GS::HashSet<API_Guid> inconsistentRooms;
    GS::HashSet<API_Guid> wrongStamps;
    GSErrCode err = CreateFlatcardsForAllOnFloorOrSelected(inconsistentRooms, wrongStamps);
    if (err != NoError) {
        ReportUnexpected(err);
        return;
    }

    int count = 0;
    err = CountFlatcards(count);
    if (err != NoError) {
        ReportUnexpected(err);
        return;
    }
    ASSERT(count == 1);
}

void RunAllTests() {
    TEST_CreateFlatcardsForAllOnFloorOrSelected();
}
