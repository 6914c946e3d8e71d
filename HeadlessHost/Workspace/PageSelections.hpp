// PageSelections.hpp - each open page's own selection, made the host's while that page's action runs.
//
// Two people at two pages work on two rooms: a click in one page selects in that page alone. The host keeps
// one selection (the add-on's commands read it), so it is the acting page's for the length of its action.
#pragma once

#include "Guid.hpp"
#include "Selection.hpp"

#include <list>
#include <map>
#include <string>

namespace Headless {

class Model;

// A page's id: 1 to 64 letters, digits and '-' (the page makes one when it loads); empty: no page.
bool IsPageId(const std::string& page);

class PageSelections {
public:
    // The host's selection becomes the page's (empty for a page not seen before); no page: left as it is.
    void Enter(Model& model, const std::string& page);
    // The page keeps what the host's selection has become.
    void Leave(const Model& model, const std::string& page);
    // The page's selection, or the host's for no page.
    const Selection& Of(const Model& model, const std::string& page) const;
    // A new project: every page starts with nothing selected.
    void Clear();

    static constexpr std::size_t PagesKept = 256; // the pages least recently heard from are forgotten

private:
    std::map<std::string, Selection> byPage;
    std::list<std::string> recent; // most recent last
    void Touch(const std::string& page);
};

} // namespace Headless
