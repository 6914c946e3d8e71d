// PageSelections.cpp - each open page's own selection.
#include "PageSelections.hpp"

#include "Model.hpp"

#include <algorithm>

namespace Headless {

// Gives each page a selection of its own although the model holds only one. Enter loads the page's
// selection into the model before its action, and Leave stores the result afterwards, so the two
// must be called as a pair. An empty page id leaves both sides unchanged.
bool IsPageId(const std::string& page) {
    return !page.empty() && page.size() <= 64 &&
           std::all_of(page.begin(), page.end(), [](char c) {
               return std::isalnum(static_cast<unsigned char>(c)) || c == '-';
           });
}

void PageSelections::Touch(const std::string& page) {
    // Moves a known page to the end, so that the front is the one to forget once more than 256 are
    // kept.
    recent.remove(page);
    recent.push_back(page);
    while (recent.size() > PagesKept) {
        byPage.erase(recent.front());
        recent.pop_front();
    }
}

void PageSelections::Enter(Model& model, const std::string& page) {
    if (page.empty()) return;
    Touch(page);
    // What another page deleted meanwhile is no longer selected.
    std::vector<API_Guid> alive;
    for (const API_Guid& guid : byPage[page])
        if (model.FindAlive(guid) != nullptr) alive.push_back(guid);
    model.selection = alive;
}

void PageSelections::Leave(const Model& model, const std::string& page) {
    if (page.empty()) return;
    byPage[page] = model.selection;
}

const Selection& PageSelections::Of(const Model& model, const std::string& page) const {
    static const Selection none;
    if (page.empty()) return model.selection;
    const auto it = byPage.find(page);
    return it != byPage.end() ? it->second : none;
}

void PageSelections::Clear() {
    byPage.clear();
    recent.clear();
}

} // namespace Headless
