// AddOnMain.cpp - the add-on's entry points, its menu commands and its element and project notifications.
#include "AddOnMain.hpp"

extern "C" {
API_AddonType CheckEnvironment(API_EnvirParams*) {
    return APIAddon_Normal;
}
GSErrCode RegisterInterface(void) {
    return NoError;
}
GSErrCode Initialize(void) {
    return NoError;
}
GSErrCode FreeData(void) {
    return NoError;
}
}

GSErrCode MenuCommandHandler(const API_MenuParams*) {
    return NoError;
}
GSErrCode ElementEventHandlerProc(const API_NotifyElementType*) {
    return NoError;
}
GSErrCode ProjectEventHandlerProc(API_NotifyEventID, Int32) {
    return NoError;
}
