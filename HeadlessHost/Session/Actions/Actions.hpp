// Actions.hpp - the handlers of every user action, one function each; ActionTable.cpp gives them their names.
#pragma once

#include "ActionTable.hpp"
#include "Model.hpp"

#include <memory>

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
// ExportActions.cpp
ActionHandlers ExportIfcAction();
// BcfActions.cpp
ActionHandlers BcfAction();
ActionHandlers BcfInAction();
// CompareActions.cpp; LoadVersion also serves the workspace: another version of a building read from a
// project file or an IFC file (imported with the mapping file and settings given), beside the open project
// whose built-in library parts it takes; false and *problem when it cannot.
ActionHandlers CompareAction();
[[nodiscard]] bool LoadVersion(const std::string& path, const std::string& mappingPath,
                               const std::vector<std::string>& settings, const Model& open,
                               std::unique_ptr<Model>* model, std::string* problem);
// IdsActions.cpp
ActionHandlers IdsAction();
// OutputActions.cpp
ActionHandlers RenderAction();
ActionHandlers ScheduleAction();
ActionHandlers EchoAction();
// ReportActions.cpp
ActionHandlers ReportAction();

} // namespace Headless
