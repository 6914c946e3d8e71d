// Resources.hpp - the add-on's resource file: string lists, alerts, dialog layouts, library parts.
#pragma once

#include "Model.hpp"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace Headless {

// The resource module id the loaded add-on's ACAPI_GetOwnResModule answers.
constexpr GSResModule OwnResModule = 1;

struct AlertResource {
    short id = 0;
    std::u16string largeText; // ^1 .. ^4 stand for the four parameters
    std::u16string smallText;
    std::vector<std::u16string> buttons; // button 1 first
};

struct DialogItemResource {
    short id = 0;
    std::string kind; // "button", "separator", "lefttext", "listbox", "icon"
    short x = 0, y = 0, width = 0, height = 0;
    std::u16string text;
};

struct DialogResource {
    short id = 0;
    bool palette = false;
    std::u16string title;
    short width = 0, height = 0;
    std::vector<DialogItemResource> items;
};

struct LibPartResource {
    GSResID id = 0;
    std::string guid; // "XXXXXXXX-XXXX-..." without braces
    std::u16string name;
    ParamList params;
};

struct ResourceFile {
    std::map<GSResID, std::vector<std::u16string>> stringLists; // item 1 is [0]
    std::map<short, AlertResource> alerts;
    std::map<short, DialogResource> dialogs;
    std::map<GSResID, LibPartResource> libParts;
    // Menu items whose string list says `checked`: they start with their check mark.
    std::set<GSResID> checkedMenus;

    // Reads the plain text format (docs/resources.md). On failure: false and "file:line: problem", and
    // this file is left as it was.
    [[nodiscard]] bool Load(const std::string& path, std::string* error);
    // The same on the file's text; fileName is the name the problem gives.
    [[nodiscard]] bool Parse(const std::string& text, const std::string& fileName, std::string* error);
};

} // namespace Headless
