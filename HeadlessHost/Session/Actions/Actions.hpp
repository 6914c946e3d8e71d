// Actions.hpp - the handlers of every user action, one function each; ActionTable.cpp gives them their names.
#pragma once

#include "ActionTable.hpp"

namespace Headless {

// ProjectActions.cpp
ActionHandlers OpenAction();
ActionHandlers NewAction();
ActionHandlers ImportAction();
ActionHandlers SaveAction();
// SelectionActions.cpp
ActionHandlers SelectAction();
ActionHandlers StoryAction();
// UserInterfaceActions.cpp
ActionHandlers MenuAction();
ActionHandlers AnswerAction();
ActionHandlers PaletteAction();
// ElementActions.cpp
ActionHandlers SetAction();
ActionHandlers UnsetAction();
ActionHandlers MoveAction();
ActionHandlers CopyAction();
ActionHandlers DeleteAction();
// PlacementActions.cpp
ActionHandlers PlaceAction();
ActionHandlers ArriveAction();
// LayerActions.cpp
ActionHandlers LockAction();
ActionHandlers UnlockAction();
ActionHandlers LayerAction();
ActionHandlers CombinationAction();
ActionHandlers SuspendGroupsAction();
// TeamworkActions.cpp
ActionHandlers HoldAction();
ActionHandlers FreeAction();
ActionHandlers RefuseReservationAction();
// HistoryActions.cpp
ActionHandlers UndoAction();
ActionHandlers RedoAction();
// StagingActions.cpp
ActionHandlers NotifyAction();
ActionHandlers FaultAction();
ActionHandlers DefaultAction();
ActionHandlers ZoneCategoriesAction();
// AddOnActions.cpp
ActionHandlers ReloadAction();
// CheckActions.cpp
ActionHandlers ExpectAction();
ActionHandlers ShowAction();
ActionHandlers DumpAction();
// ExportActions.cpp; WriteImportedIfc also serves --export-ifc: false and *problem when it cannot.
ActionHandlers ExportIfcAction();
bool WriteImportedIfc(const std::string& path, std::string* problem);
// OutputActions.cpp
ActionHandlers RenderAction();
ActionHandlers ScheduleAction();
ActionHandlers EchoAction();
// ReportActions.cpp
ActionHandlers ReportAction();

} // namespace Headless
