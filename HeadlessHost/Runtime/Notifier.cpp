// Notifier.cpp - delivery of project events and of batches of element notifications to the add-on.
#include "Notifier.hpp"
#include "TextFormat.hpp"

#include "Host.hpp"
#include "MemoCodec.hpp"

#include <cstdio>
#include <string>

namespace Headless {

namespace {

// Carries batches of element notifications and project events to the handlers the add-on
// installed, and writes the handlers' answers to the host's transcript. A batch is first matched
// against the model and the installed handlers, then sent between a begin and an end mark. While
// one record is with its handler, the notifier's current pointer names the notification behind it,
// so code called from that handler can ask for it. Undo and redo steps are turned into the same
// kind of notification list. Project events take a path of their own, through a single handler and
// its bit mask.
const char* NotificationName(API_NotifyElementID id) {
    switch (id) {
    case APINotifyElement_New:
        return "new";
    case APINotifyElement_Copy:
        return "copied";
    case APINotifyElement_Change:
        return "changed";
    case APINotifyElement_Edit:
        return "edited";
    case APINotifyElement_Delete:
        return "deleted";
    case APINotifyElement_Undo_Created:
        return "undo created";
    case APINotifyElement_Undo_Modified:
        return "undo modified";
    case APINotifyElement_Undo_Deleted:
        return "undo deleted";
    case APINotifyElement_Redo_Created:
        return "redo created";
    case APINotifyElement_Redo_Modified:
        return "redo modified";
    case APINotifyElement_Redo_Deleted:
        return "redo deleted";
    case APINotifyElement_UndoRedo_Links:
        return "undo/redo links";
    case APINotifyElement_Recalculated:
        return "recalculated";
    default:
        return "other";
    }
}

// Only wording for the transcript: SendProjectEvent prints the number beside the name, so an event
// that falls to "other" can still be told apart.
const char* ProjectEventName(API_NotifyEventID id) {
    switch (id) {
    case APINotify_New:
        return "new";
    case APINotify_NewAndReset:
        return "new and reset";
    case APINotify_Open:
        return "open";
    default:
        return "other";
    }
}

// Makes the record that opens or closes a batch. The braces zero the other fields, and the zombie
// type says that the record stands for no element.
API_NotifyElementType BatchMark(API_NotifyElementID id) {
    API_NotifyElementType mark{};
    mark.notifID = id;
    mark.elemHead.typeID = API_ZombieElemID;
    return mark;
}

} // namespace

// Works in two passes: the first picks the handler for each notification, the second calls them.
// The split is needed because the begin mark must reach every handler concerned before the first
// element record goes out.
int Notifier::DeliverBatch(const std::vector<Notification>& notes) {
    Host& host = Host::Get();
    Model& model = host.model();
    struct Delivery {
        const Notification* note;
        APIElementEventHandlerProc* handler;
        const Element* element;
    };
    std::vector<Delivery> deliveries;
    std::vector<APIElementEventHandlerProc*> handlers; // in the order first concerned
    deliveries.reserve(notes.size());
    for (const Notification& note : notes) {
        const Element* element = model.Find(note.guid);
        // A guid the model cannot find is dropped without a word and is not counted.
        if (element == nullptr) continue;
        APIElementEventHandlerProc* handler = nullptr;
        // New and copied elements are routed by element type alone; the observer handler is not
        // asked, even when the element is already observed.
        if (note.id == APINotifyElement_New || note.id == APINotifyElement_Copy) {
            auto it = newElementHandlers.find(element->type);
            handler = it == newElementHandlers.end() ? nullptr : it->second;
        } else if (element->observed || (note.previous && note.previous->observed))
            handler = observerHandler;
        if (handler == nullptr) continue;
        deliveries.push_back(Delivery{&note, handler, element});
        // A handler is listed once however many records it gets, so three changes for one observer
        // handler give one begin mark, three records and one end mark.
        if (std::find(handlers.begin(), handlers.end(), handler) == handlers.end())
            handlers.push_back(handler);
    }
    if (!deliveries.empty()) {
        const API_NotifyElementType begin = BatchMark(APINotifyElement_BeginEvents);
        for (APIElementEventHandlerProc* handler : handlers)
            handler(&begin);
        for (const Delivery& delivery : deliveries) {
            // The element is read afresh: an earlier handler of the batch may have changed it.
            const Element* element = model.Find(delivery.note->guid);
            API_NotifyElementType record{};
            record.notifID = delivery.note->id;
            FillHeader(element != nullptr ? *element : *delivery.element, &record.elemHead);
            // Set just around the call, because Current() must answer nullptr outside a delivery;
            // it is therefore also nullptr while the begin and end marks are sent.
            current = delivery.note;
            // A nonzero answer does not stop the batch: it is noted in the transcript and the next
            // record is sent.
            GSErrCode result = delivery.handler(&record);
            current = nullptr;
            std::string id = element != nullptr ? element->id : std::string();
            host.transcript.Emit(
                "notify",
                std::string("notify ") + NotificationName(delivery.note->id) + " " + id +
                    (result != NoError ? " -> " + std::to_string(result) : std::string()),
                {{"notification", static_cast<int>(delivery.note->id)}, {"element", id}, {"result", result}});
        }
        const API_NotifyElementType end = BatchMark(APINotifyElement_EndEvents);
        for (APIElementEventHandlerProc* handler : handlers)
            handler(&end);
    }
    // The handlers may have replaced the project (they cannot, but a script could between batches).
    host.model().PurgeDeletedLinks();
    // Counts element records only, not the marks.
    return static_cast<int>(deliveries.size());
}

GSErrCode Notifier::SendProjectEvent(API_NotifyEventID eventId) {
    Host& host = Host::Get();
    const int id = static_cast<int>(eventId);
    std::string what = "project event " + std::to_string(id) + " (" + ProjectEventName(eventId) + ")";
    if (projectHandler == nullptr || (projectEventMask & static_cast<GSFlags>(eventId)) == 0) {
        // Said only where an add-on could have heard it: without one there is nobody to tell.
        if (host.loader.IsLoaded())
            host.transcript.Emit(
                "project",
                what + " not sent: the add-on " +
                    (projectHandler == nullptr ? "catches no project events" : "does not catch this event"),
                {{"event", id}, {"delivered", false}});
        return NoError;
    }
    GSErrCode result = projectHandler(eventId, 0);
    host.transcript.Emit("project", what + " answered " + std::to_string(result) + " (" + ErrorCodeHex(result) + ")",
                         {{"event", id}, {"delivered", true}, {"result", result}});
    return result;
}

// The mask goes together with the handler it belongs to, so a newly loaded add-on starts with no
// events caught.
void Notifier::Reset() {
    observerHandler = nullptr;
    newElementHandlers.clear();
    projectHandler = nullptr;
    projectEventMask = 0;
    current = nullptr;
}

// Gives one notification per restored element, in the order received. The state before is left
// empty, so DeliverBatch goes by whether the element is observed now.
std::vector<Notification> Notifier::UndoRedoNotifications(const std::vector<Model::Restored>& restored,
                                                          bool redo) {
    std::vector<Notification> notes;
    notes.reserve(restored.size());
    for (const Model::Restored& r : restored) {
        Notification note;
        note.guid = r.guid;
        switch (r.what) {
        case Model::RestoredBack:
            note.id = redo ? APINotifyElement_Redo_Created : APINotifyElement_Undo_Created;
            break;
        case Model::RestoredRemoved:
            note.id = redo ? APINotifyElement_Redo_Deleted : APINotifyElement_Undo_Deleted;
            break;
        // Links have one number for both directions, so redo plays no part here.
        case Model::RestoredLinks:
            note.id = APINotifyElement_UndoRedo_Links;
            break;
        default:
            note.id = redo ? APINotifyElement_Redo_Modified : APINotifyElement_Undo_Modified;
            break;
        }
        notes.push_back(std::move(note));
    }
    return notes;
}

} // namespace Headless
