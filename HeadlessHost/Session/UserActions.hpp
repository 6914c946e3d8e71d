// UserActions.hpp - what a user does to the project: each action one undo step and one batch of
// notifications.
//
// The model is changed first, then the batch is delivered inside the same undo step, so that what the add-on
// does in answer joins the user's step, as in the host. Elements are notified in the order the action names
// them. Notifications are sent for every element concerned; the notifier passes on those the add-on asked
// for.
#pragma once

#include "Model.hpp"

#include <functional>
#include <string>
#include <vector>

namespace Headless {

// Settings (notification 3, change) or graphical edits (4, edit) of the given elements; each element's state
// before the action is kept for the add-on to read.
void ChangeElements(const std::string& step, const std::vector<API_Guid>& elements, API_NotifyElementID kind,
                    const std::function<void(Element&)>& change);
// New elements (1), in the order given; answers their GUIDs.
std::vector<API_Guid> PlaceElements(const std::string& step, std::vector<Element> elements);
// Copies (2) moved by offset: mine, unobserved, without links. copyId names a single copy; empty: made up.
std::vector<API_Guid> CopyElements(const std::string& step, const std::vector<API_Guid>& sources,
                                   API_Coord offset, const std::string& copyId);
void DeleteElements(const std::string& step, const std::vector<API_Guid>& elements); // 5
// Takes the last step back (redo: brings it again) and notifies what it did: 6, 7, 8 (redo 9, 10, 11) for
// elements brought back, changed and removed, 12 for those whose links alone changed. false: no step.
bool UndoLastStep(bool redo, std::string* stepName);
// Any notification number for the given elements, as one batch; the model is not changed.
void NotifyByHand(API_NotifyElementID id, const std::vector<API_Guid>& elements);
// A change no notification reports (locks, layers, teamwork holders), as an undo step of its own.
void ChangeQuietly(const std::string& step, const std::function<void(Model&)>& change);

// Moves an element's geometry: a zone's position and outline, a label's points, a wall's ends.
void Translate(Element& element, API_Coord offset);

} // namespace Headless
