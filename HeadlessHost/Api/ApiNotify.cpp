// ApiNotify.cpp - the add-on's notification requests: project events, observers, new elements, parents.
#include "ACAPinc.hpp"
#include "Host.hpp"
#include "MemoCodec.hpp"

#include <cstring>

using Headless::Host;

// There is one project handler slot, so a new call replaces both the handler and the mask. A null
// handler also clears the mask, whatever eventMask says.
GSErrCode ACAPI_Notify_CatchProjectEvent(GSFlags eventMask, APIProjectEventHandlerProc* handlerProc) {
    if (GSErrCode err = Host::Get().faults.Enter("ACAPI_Notify_CatchProjectEvent")) return err;
    Headless::Notifier& notifier = Host::Get().notifier;
    notifier.projectHandler = handlerProc;
    notifier.projectEventMask = handlerProc != nullptr ? eventMask : 0;
    return NoError;
}

GSErrCode ACAPI_Notify_InstallElementObserver(APIElementEventHandlerProc* handlerProc) {
    if (GSErrCode err = Host::Get().faults.Enter("ACAPI_Notify_InstallElementObserver")) return err;
    // Null is stored like any other value and so removes the current observer handler.
    Host::Get().notifier.observerHandler = handlerProc;
    return NoError;
}

GSErrCode ACAPI_Notify_CatchNewElement(const API_ToolBoxItem* elemType,
                                       APIElementEventHandlerProc* handlerProc) {
    if (GSErrCode err = Host::Get().faults.Enter("ACAPI_Notify_CatchNewElement")) return err;
    if (elemType == nullptr) return APIERR_BADPARS;
    // One handler is kept per element type, keyed by typeID alone. Registering again replaces it,
    // and a null handler removes it; removing a type that has none is harmless and still returns
    // NoError.
    auto& handlers = Host::Get().notifier.newElementHandlers;
    if (handlerProc == nullptr)
        handlers.erase(elemType->type.typeID);
    else
        handlers[elemType->type.typeID] = handlerProc;
    return NoError;
}

GSErrCode ACAPI_Notify_GetParentElement(API_Element* element, API_ElementMemo* memo, UInt64 mask,
                                        API_ElementUserData* userData) {
    if (GSErrCode err = Host::Get().faults.Enter("ACAPI_Notify_GetParentElement")) return err;
    Host& host = Host::Get();
    const Headless::Notification* note = host.notifier.Current();
    // Only a change or edit (previous state) and a copy (its source) have a parent, and only while the
    // notification is being delivered.
    if (note == nullptr) return APIERR_GENERAL;
    const Headless::Element* parent = nullptr;
    // The previous state wins over the source when a notification has both. parent then points
    // into the notification itself, so it must not be kept beyond this call.
    if (note->previous.has_value())
        parent = &*note->previous;
    else if (note->source != APINULLGuid)
        parent = host.model().Find(note->source);
    // Also reached when the source of a copy can no longer be found in the model.
    if (parent == nullptr) return APIERR_GENERAL;
    // Each output is optional and filled on its own; mask is passed on for the memo only, and user
    // data comes back zeroed.
    if (element != nullptr) Headless::FillRecord(*parent, element);
    if (memo != nullptr) Headless::FillMemo(*parent, memo, mask);
    if (userData != nullptr) std::memset(userData, 0, sizeof *userData);
    return NoError;
}
