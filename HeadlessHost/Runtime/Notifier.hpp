// Notifier.hpp - the host's notification service: project events and batches of element notifications.
#pragma once

#include "Model.hpp"

#include <map>
#include <optional>
#include <vector>

namespace Headless {

struct Notification {
    API_NotifyElementID id = APINotifyElement_Change;
    API_Guid guid = APINULLGuid;
    std::optional<Element> previous; // change (3), edit (4): the state before; read by GetParentElement
    API_Guid source = APINULLGuid;   // copy (2): the element copied
};

class Notifier {
public:
    APIElementEventHandlerProc* observerHandler = nullptr;
    std::map<API_ElemTypeID, APIElementEventHandlerProc*> newElementHandlers;
    APIProjectEventHandlerProc* projectHandler = nullptr;
    GSFlags projectEventMask = 0;

    // One user action: -1, then every notification that reaches a handler (new and copied elements of a
    // caught type; anything else of an observed element while the observer handler is installed), then -2,
    // to each handler concerned. Nothing reaches a handler: no batch at all. Afterwards the links of
    // deleted elements are purged. Returns the number of element notifications delivered.
    int DeliverBatch(const std::vector<Notification>& notes);
    // Sends the project event to the project handler when its mask holds it; returns the handler's result.
    // A "project" transcript event says what the handler answered, or why the event was not sent.
    GSErrCode SendProjectEvent(API_NotifyEventID eventId);

    // The notification being delivered, or nullptr outside a delivery.
    const Notification* Current() const { return current; }
    void Reset(); // forget every handler (unload)

    // The notifications of an undo (redo false) or redo of one step, from what Model::Undo/Redo reported:
    // named by what the undo or redo did to the element: 6/9 it came (back) into being, 7/10 it changed,
    // 8/11 it went, 12 only its links changed.
    static std::vector<Notification> UndoRedoNotifications(const std::vector<Model::Restored>& restored,
                                                           bool redo);

private:
    const Notification* current = nullptr;
};

} // namespace Headless
