// ProjectFile.hpp - the project file: a JSON description of a whole project, read into a model and written
// back.
//
// The format is documented in docs/project-format.md. Reading never touches the running host: a file is read
// into a new model, and only a file read without a problem replaces the open project.
#pragma once

#include "Model.hpp"
#include "PreferencesRecord.hpp"

#include "Json.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Headless {


struct LoadedProject {
    std::unique_ptr<Model> model;
    std::optional<PreferencesRecord> preferences; // present when the file states them
};

// Reads the file. builtInParts are the library parts the add-on brought; they come first in the library,
// so that labels may name them. On a problem: an empty model and "file:place: problem" in *error, where the
// place is a line for malformed JSON and a JSON pointer (with the element's id) otherwise.
LoadedProject LoadProjectFile(const std::string& path, const std::vector<LibraryPart>& builtInParts,
                              std::string* error);
LoadedProject ParseProject(const std::string& text, const std::string& fileName,
                           const std::vector<LibraryPart>& builtInParts, std::string* error);

// The whole model (living elements only, the add-on's own library parts left out) and the stored
// preferences, when given, as the file holds them. Reading it back gives the same model.
Json ProjectToJson(const Model& model, const PreferencesRecord* preferences);
// The same as text, as it is saved (written straight, not through a JSON document).
std::string ProjectText(const Model& model, const PreferencesRecord* preferences);
// Why the model cannot be written as a file its reader takes (a coordinate that is not a finite number, a
// label attached to an element that is gone), naming the element; empty when it can.
std::string UnwritableElement(const Model& model);
[[nodiscard]] bool SaveProjectFile(const std::string& path, const Model& model, const PreferencesRecord* preferences,
                     std::string* error);

// One element as the project file holds it, with its GUID; a deleted element is marked "deleted": true.
Json ElementToJson(const Model& model, const Element& element);
// Parameters as the project file holds them: a JSON object in memo order, each value decoded.
Json ParamsToJson(const ParamList& params);
// Reads parameter values (the project file's form). declared: the library part's declarations, whose type a
// bare value takes; may be null. false and *problem on a malformed value.
[[nodiscard]] bool ParamFromJson(const std::string& name, const Json& value, const ParamValue* declared, ParamValue* out,
                   std::string* problem);

// How a reference names an element in files and scripts: its id, else its GUID text.
std::string ElementRef(const Element& element);
std::string GuidText(const API_Guid& guid); // upper case, no braces

} // namespace Headless
