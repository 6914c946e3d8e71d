// CommandSummary.hpp - what a command did, in a person's words: "3 stamps made on story 2".
#pragma once

#include "Model.hpp"

#include <map>
#include <string>

namespace Headless {

// The project's counts a summary compares: stamps per story, rooms failing the area check.
struct ProjectCounts {
    std::map<short, int> stamps;
    int failingRooms = 0;
    int rooms = 0;
};
// withRooms: the failing rooms counted too (a pass over every room, for the commands that check).
ProjectCounts CountProject(const Model& model, bool withRooms);

// The summary of an action that took the project from before to after; verb names the action.
std::string CommandSummary(const std::string& verb, const ProjectCounts& before, const ProjectCounts& after);

} // namespace Headless
