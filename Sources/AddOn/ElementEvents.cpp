// ElementEvents.cpp - the element notification dispatcher and the findings of a batch of notifications.
#include "AddOnMain.hpp"

#include "CheckPalette.hpp"
#include "Flatcard.hpp"
#include "Preferences.hpp"
#include "ResourceIds.hpp"

namespace {

// What one batch of notifications found; emptied when the host opens a batch, handed on when it closes it.
struct BatchFindings {
    // The alert flags stand in for immediate messages: ten stamps refused in one batch lead to one
    // alert in EndBatch.
    bool updateError = false;
    bool unofficialStamp = false;
    bool roomWOApartmentID = false;
    bool stampsUndone = false; // an undo or redo took stamps away or brought them back
    // Sets, so an element reported several times in a batch counts once. The same element may be
    // in both the wrong and the correct set; EndBatch settles that by its order.
    GS::HashSet<API_Guid> wrongStamps;
    GS::HashSet<API_Guid> correctStamps;
    GS::HashSet<API_Guid> inconsistentRooms;
    GS::HashSet<API_Guid> consistentRooms;
};

void ShowErrorAlert(GSErrCode err) {
    char buffer[256] = {};
    GS::UniString code;
    // If the code cannot be turned into text the alert still appears, with an empty code.
    if (GS::valuetostr(err, buffer, sizeof(buffer)) == NoError) code = GS::UniString(buffer);
    DG::Alert(ACAPI_GetOwnResModule(), FC_ALERT_ERROR, code, GS::UniString(), GS::UniString(),
              GS::UniString());
}

void ShowPlainAlert(short alertId) {
    DG::Alert(ACAPI_GetOwnResModule(), alertId, GS::UniString(), GS::UniString(), GS::UniString(),
              GS::UniString());
}

void BeginBatch(BatchFindings& findings) {
    // A full reset, because EndBatch clears its flags but leaves the guid sets filled.
    findings = BatchFindings();
}

void EndBatch(BatchFindings& findings) {
    if (findings.updateError) {
        ShowPlainAlert(FC_ALERT_UPDATE_REFUSED);
        // Cleared once shown, so another end message without a new begin does not repeat the
        // alert.
        findings.updateError = false;
    }
    if (findings.unofficialStamp) {
        ShowPlainAlert(FC_ALERT_UNOFFICIAL_STAMP);
        findings.unofficialStamp = false;
    }
    if (findings.roomWOApartmentID) {
        ShowRoomsWoApartmentIdWarning();
        findings.roomWOApartmentID = false;
    }

    // Done before the early return below, since an undo may change which rows can be shown without
    // adding any finding.
    if (findings.stampsUndone) {
        CheckPalette::RefreshStampRows();
        findings.stampsUndone = false;
    }

    const bool anyFinding = !findings.consistentRooms.IsEmpty() || !findings.inconsistentRooms.IsEmpty() ||
                            !findings.correctStamps.IsEmpty() || !findings.wrongStamps.IsEmpty();
    // GetInstance builds the palette on first use, so a batch without findings must not get that
    // far.
    if (!anyFinding) return;
    try {
        CheckPalette& palette = CheckPalette::GetInstance();
        // Drops before additions, so an element found both ways in one batch ends up listed.
        if (!findings.consistentRooms.IsEmpty()) palette.ConsiderConsistent(findings.consistentRooms);
        // Only additions bring the palette up; drops just shorten its lists.
        if (!findings.inconsistentRooms.IsEmpty()) {
            palette.AddInconsistentRooms(findings.inconsistentRooms);
            palette.Show(-32768);
        }
        if (!findings.correctStamps.IsEmpty()) palette.ConsiderStampsCorrect(findings.correctStamps);
        if (!findings.wrongStamps.IsEmpty()) {
            palette.AddWrongStamps(findings.wrongStamps);
            palette.Show(-32768);
        }
    } catch (...) {
        DG::ErrorAlert("An unexpected error happened in the \"Flatcard\" Add-On.", GS::UniString(), "OK");
    }
}

// The stamp's rooms pass the area check: they leave the inconsistent list. Returns the check's result.
GSErrCode CheckLinkedRooms(const API_Guid& stamp, BatchFindings& findings) {
    GS::Array<API_Guid> links;
    GSErrCode err = ACAPI_Element_GetLinks(stamp, &links);
    if (err == APIERR_DELETED)
        return NoError; // the label is gone (a placed label replaced by a new stamp): nothing to check
    if (err != NoError) return err;
    err = CheckRooms(links, findings.inconsistentRooms);
    // The rooms count as consistent only when the whole group passes. If one fails, none of them
    // is taken off the list here.
    if (err == NoError) {
        for (const API_Guid& room : links)
            findings.consistentRooms.Add(room);
    }
    return err;
}

GSErrCode HandleStampChange(const API_NotifyElementType& note, BatchFindings& findings) {
    const API_Guid& stamp = note.elemHead.guid;
    // A locked stamp, or one outside the user's workspace, is left as it is and produces no
    // finding from this handler.
    if (note.elemHead.lockFlag != 0 ||
        !ACAPI_Element_Filter(stamp, APIFilt_InMyWorkspace, APIVarId_Generic, APINULLGuid))
        return NoError;

    GSErrCode err = HandleApartmentIDChangeInStamps(stamp);
    // Unreserved rooms end the handling without marking the stamp as wrong; ReportResults lets
    // this code pass silently.
    if (err == FC_ERR_ROOMS_NOT_RESERVED) return err;
    if (err != NoError && err != FC_ERR_ROOM_WITHOUT_TOP_ID) {
        findings.wrongStamps.Add(stamp);
        return err;
    }
    // The flag has to be set here because the next call overwrites err, and ReportResults would
    // never see this code. A missing TOP ID does not stop the label update.
    if (err == FC_ERR_ROOM_WITHOUT_TOP_ID) findings.roomWOApartmentID = true;
    err = HandleLabelUpdate(stamp);
    if (err != NoError) findings.wrongStamps.Add(stamp);
    return err;
}

// Returns the handler's result d and sets the room check's result c.
GSErrCode DispatchStamp(const API_NotifyElementType& note, BatchFindings& findings, GSErrCode& check) {
    const API_Guid& stamp = note.elemHead.guid;
    GSErrCode result = NoError;
    switch (note.notifID) {
    case APINotifyElement_New: {
        bool markAsWrong = false;
        result = HandleNewFlatcard(stamp, markAsWrong);
        // A failure alone does not list the new stamp; the handler decides through markAsWrong.
        if (result != NoError && markAsWrong) findings.wrongStamps.Add(stamp);
        break;
    }
    case APINotifyElement_Copy: {
        API_Element source = {};
        // The copy's original comes from the current notification. If it cannot be read, the copy
        // is not handled and the error is returned.
        result = ACAPI_Notify_GetParentElement(&source, nullptr, 0, nullptr);
        if (result == NoError) result = HandleCopiedStamp(stamp, source);
        break;
    }
    case APINotifyElement_Change:
        result = HandleStampChange(note, findings);
        break;
    case APINotifyElement_Delete:
        // Counting a deleted stamp as correct is what takes it off the wrong list in EndBatch.
        findings.correctStamps.Add(stamp);
        break;
    case APINotifyElement_Undo_Created:
    case APINotifyElement_Undo_Modified:
    case APINotifyElement_Undo_Deleted:
    case APINotifyElement_Redo_Created:
    case APINotifyElement_Redo_Modified:
    case APINotifyElement_Redo_Deleted:
    case APINotifyElement_UndoRedo_Links:
        // A listed stamp stays listed: an undo that takes it away hides its row, the redo that brings it
        // back shows it again, and its rooms are as wrong as they were.
        findings.stampsUndone = true;
        break;
    case APINotifyElement_Recalculated: {
        GS::Array<API_Guid> links;
        // A failed check marks the stamp here without becoming the result. If the links cannot be
        // read, CheckLinkedRooms below asks again and passes that error on.
        if (ACAPI_Element_GetLinks(stamp, &links) == NoError &&
            CheckRooms(links, findings.inconsistentRooms) != NoError)
            findings.wrongStamps.Add(stamp);
        break;
    }
    default:
        break;
    }
    // Runs after the handler, so it checks the links as the handler left them, and for every kind
    // of notification. Its result is kept apart from the handler's, so that neither hides the
    // other.
    check = CheckLinkedRooms(stamp, findings);
    return result;
}

GSErrCode DispatchRoom(const API_NotifyElementType& note, BatchFindings& findings, GSErrCode& check) {
    const API_Guid& room = note.elemHead.guid;
    // Failed stamps are listed as wrong in any case, related ones only when the room's own check
    // finds it inconsistent.
    GS::HashSet<API_Guid> relatedStamps;
    GS::HashSet<API_Guid> failedStamps;
    GSErrCode result = NoError;
    switch (note.notifID) {
    case APINotifyElement_New:
        result = ACAPI_Element_AttachObserver(room, 0);
        // An already observed room is as good as a newly attached one, so relinking goes ahead and
        // its result replaces the observer's code.
        if (result == NoError || result == APIERR_OBSERVED)
            result = RelinkZoneToFlatcards(room, relatedStamps, failedStamps);
        break;
    case APINotifyElement_Copy:
        result = HandleCopiedZone(room, relatedStamps, failedStamps);
        break;
    case APINotifyElement_Change:
    case APINotifyElement_Edit:
        result = HandleZoneUpdate(room, relatedStamps, failedStamps);
        break;
    case APINotifyElement_Delete:
        result = HandleDeletedZone(room, relatedStamps, failedStamps);
        // Only a deletion that was handled without error takes the room off the list at this
        // point.
        if (result == NoError) findings.consistentRooms.Add(room);
        break;
    // Other notifications, such as undo and redo, call no handler, but the room is still checked
    // below.
    default:
        break;
    }

    for (const API_Guid& stamp : failedStamps)
        findings.wrongStamps.Add(stamp);
    check = CheckRooms(GS::Array<API_Guid>{room}, findings.inconsistentRooms);
    // An error other than inconsistent rooms adds the room to neither set here; ReportResults
    // shows it as an alert.
    if (check == NoError) {
        findings.consistentRooms.Add(room);
    } else if (check == FC_ERR_INCONSISTENT_ROOMS) {
        // The stamps that show this room's areas are wrong with it.
        for (const API_Guid& stamp : relatedStamps)
            findings.wrongStamps.Add(stamp);
    }
    return result;
}

// Findings become flags for the batch's end; failures are shown at once. Returns the callback's result.
GSErrCode ReportResults(GSErrCode result, GSErrCode check, BatchFindings& findings) {
    GSErrCode returned = NoError;
    switch (result) {
    // Missing reservations are passed over without a message, and the host gets NoError.
    case NoError:
    case FC_ERR_STAMPS_NOT_RESERVED:
    case FC_ERR_ROOMS_NOT_RESERVED:
        break;
    case FC_ERR_STAMP_CHANGE_REFUSED:
        findings.updateError = true;
        break;
    case FC_ERR_UNOFFICIAL_STAMP:
        findings.unofficialStamp = true;
        break;
    case FC_ERR_ROOM_WITHOUT_TOP_ID:
        findings.roomWOApartmentID = true;
        break;
    default:
        ShowErrorAlert(result);
        // Only codes not named above are returned to the host; those with a flag wait for EndBatch
        // and count as handled.
        returned = result;
        break;
    }
    // Inconsistent rooms already reach the user through the palette. Other check errors are shown
    // but do not change the returned code.
    if (check != NoError && check != FC_ERR_INCONSISTENT_ROOMS) ShowErrorAlert(check);
    return returned;
}

} // namespace

GSErrCode ElementEventHandlerProc(const API_NotifyElementType* elemType) {
    // Static, because the host calls once per notification and the findings must last from the
    // begin message to the end message.
    static BatchFindings findings;
    if (elemType == nullptr) return NoError;

    GSErrCode result = NoError;
    GSErrCode check = NoError;
    switch (elemType->elemHead.typeID) {
    // The batch's begin and end arrive under this type and concern no element, so they return
    // before any dispatch.
    case API_ZombieElemID:
        if (elemType->notifID == APINotifyElement_BeginEvents)
            BeginBatch(findings);
        else if (elemType->notifID == APINotifyElement_EndEvents)
            EndBatch(findings);
        return NoError;
    case API_LabelID:
        result = DispatchStamp(*elemType, findings, check);
        break;
    case API_ZoneID:
        result = DispatchRoom(*elemType, findings, check);
        break;
    default:
        return NoError;
    }
    return ReportResults(result, check, findings);
}
