// DgObservers.cpp - the toolkit's observer base classes and the compound item observer.
#include "DG.hpp"
#include "Host.hpp"

#include <algorithm>
#include <atomic>

namespace {

// Attachments alive anywhere. An observer that was never attached leaves the host alone when it goes, so
// observers made before or after the host exists cost nothing.
std::atomic<long> attachments{0};

template <class T>
bool Erase(std::vector<T*>& list, T* observer) {
    auto it = std::find(list.begin(), list.end(), observer);
    if (it == list.end()) return false;
    list.erase(it);
    --attachments;
    return true;
}

template <class T>
void EraseEverywhere(std::vector<T*> Headless::PanelState::*member, T* observer) {
    if (attachments.load() == 0) return;
    for (Headless::PanelState* panel : Headless::Host::Get().toolkit.Panels())
        Erase(panel->*member, observer);
}

} // namespace

namespace DG {

// An observer that goes while still attached is forgotten, so no event reaches a destroyed object.
PanelObserver::~PanelObserver() {
    EraseEverywhere(&Headless::PanelState::panelObservers, this);
}
void PanelObserver::PanelOpened(const PanelOpenEvent&) {}
void PanelObserver::PanelCloseRequested(const PanelCloseRequestEvent&, bool*) {}
void PanelObserver::PanelResized(const PanelResizeEvent&) {}

ButtonItemObserver::~ButtonItemObserver() = default;
void ButtonItemObserver::ButtonClicked(const ButtonClickEvent&) {}

ListBoxObserver::~ListBoxObserver() = default;
void ListBoxObserver::ListBoxSelectionChanged(const ListBoxSelectionEvent&) {}
void ListBoxObserver::ListBoxClicked(const ListBoxSelectionEvent&) {}
void ListBoxObserver::ListBoxDoubleClicked(const ListBoxSelectionEvent&) {}

CompoundItemObserver::~CompoundItemObserver() {
    EraseEverywhere(&Headless::PanelState::itemObservers, this);
}

// The derived object is asked, event by event, whether it observes the item's kind (ButtonItemObserver,
// ListBoxObserver); attaching once covers every item of the panel.
void CompoundItemObserver::AttachToAllItems(const Panel& panel) {
    Headless::PanelState* state = Headless::Host::Get().toolkit.Find(panel.GetId());
    if (state == nullptr) return;
    auto& list = state->itemObservers;
    if (std::find(list.begin(), list.end(), this) != list.end()) return;
    list.push_back(this);
    ++attachments;
}

void CompoundItemObserver::DetachFromAllItems(const Panel& panel) {
    Headless::PanelState* state = Headless::Host::Get().toolkit.Find(panel.GetId());
    if (state != nullptr) Erase(state->itemObservers, this);
}

void Panel::Attach(PanelObserver& observer) {
    Headless::PanelState* state = Headless::Host::Get().toolkit.Find(panelId);
    if (state == nullptr) return;
    auto& list = state->panelObservers;
    if (std::find(list.begin(), list.end(), &observer) != list.end()) return;
    list.push_back(&observer);
    ++attachments;
}

void Panel::Detach(PanelObserver& observer) {
    Headless::PanelState* state = Headless::Host::Get().toolkit.Find(panelId);
    if (state != nullptr) Erase(state->panelObservers, &observer);
}

} // namespace DG

namespace Headless {

// Attachments of a destroyed panel go with it.
void ForgetAttachments(const PanelState& panel) {
    attachments -= static_cast<long>(panel.panelObservers.size() + panel.itemObservers.size());
}

} // namespace Headless
