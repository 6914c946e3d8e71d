// AddOnMain.hpp - the host's doors into the add-on: menu commands, element and project notifications.
#pragma once

#include "ACAPinc.hpp"

GSErrCode MenuCommandHandler(const API_MenuParams* menuParams);
GSErrCode ElementEventHandlerProc(const API_NotifyElementType* elemType);
GSErrCode ProjectEventHandlerProc(API_NotifyEventID notifID, Int32 param);
