// IdsOutput.cpp - the report as text, JSON and HTML.
#include "IdsOutput.hpp"

namespace Headless::Ids {

namespace {

// Renders a finished IdsReport as text, JSON and HTML without changing it. Each format has a
// function for the whole report that goes through its specifications in order; the plain text has
// one for a single specification and one for the summary line, which the HTML page reuses. Text
// and HTML share the wording helpers, and StatusName gives all three formats the same status
// words. Text placed in the page goes through XmlEscaped, while the JSON library does its own
// escaping.
std::string Count(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Parts that are empty are left out together with their space, so an instance without GlobalId or
// name shows as its entity alone.
std::string Element(const IdsFinding& f) {
    std::string out = f.entity;
    if (!f.globalId.empty()) out += " " + f.globalId;
    if (!f.name.empty()) out += " '" + f.name + "'";
    return out;
}


// Counts elements, not findings: an element missing two requirements has two failures but counts
// once here. Both numbers are unsigned, so passing must not exceed applicable or the result wraps
// round to a huge count.
std::size_t FailingElements(const SpecificationResult& spec) { return spec.applicable - spec.passing; }

} // namespace

// Goes through the text once and appends to a new string, so the & of an entity just written is
// not escaped again. A single quote stays as it is, so attribute values built with this need
// double quotes.
std::string XmlEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

const char* StatusName(SpecificationStatus status) {
    return status == SpecificationStatus::Passed ? "passed" : "failed";
}

std::string SpecificationText(const SpecificationResult& spec) {
    std::string out = "specification '" + spec.name + "' (" + spec.cardinality + "): " + StatusName(spec.status);
    // A problem with the specification as a whole takes the place of the counts. Otherwise a
    // prohibited specification counts its findings and the others count elements: 21 applicable
    // with 18 passing gives "3 of 21 elements miss a requirement".
    if (!spec.problem.empty())
        out += ", " + spec.problem;
    else if (spec.cardinality == "prohibited")
        out += ", " + Count(spec.failures.size(), "element is", "elements are") + " prohibited";
    else
        out += ", " + std::to_string(FailingElements(spec)) + " of " + Count(spec.applicable, "element", "elements") +
               " miss a requirement";
    // The note does not depend on the outcome, so a passed specification shows it too.
    if (!spec.note.empty()) out += " (" + spec.note + ")";
    for (const IdsFinding& f : spec.failures)
        out += "\n  " + Element(f) + ": " + f.requirement;
    return out;
}

std::string SummaryText(const IdsReport& report) {
    std::size_t passed = 0;
    for (const SpecificationResult& s : report.specifications)
        if (s.status == SpecificationStatus::Passed) ++passed;
    return report.ifcFile + " against " + report.idsFile + ": " + std::to_string(passed) + " of " +
           Count(report.specifications.size(), "specification", "specifications") + " passed";
}

nlohmann::ordered_json SpecificationJson(const SpecificationResult& spec) {
    nlohmann::ordered_json failures = nlohmann::ordered_json::array();
    for (const IdsFinding& f : spec.failures)
        failures.push_back({{"globalId", f.globalId}, {"entity", f.entity}, {"name", f.name},
                            {"requirement", f.requirement}, {"step", f.stepId}, {"line", f.line}});
    nlohmann::ordered_json out = {{"specification", spec.name}, {"status", StatusName(spec.status)},
                                  {"cardinality", spec.cardinality}, {"applicable", spec.applicable},
                                  {"passing", spec.passing}};
    // Empty texts leave their key out altogether, so a program reading the JSON must test whether
    // these four are there.
    if (!spec.identifier.empty()) out["identifier"] = spec.identifier;
    if (!spec.description.empty()) out["description"] = spec.description;
    if (!spec.problem.empty()) out["problem"] = spec.problem;
    if (!spec.note.empty()) out["note"] = spec.note;
    // The ordered JSON type keeps keys as they were inserted, so adding the list here puts it
    // after the optional keys.
    out["failures"] = std::move(failures);
    return out;
}

nlohmann::ordered_json ReportJson(const IdsReport& report) {
    nlohmann::ordered_json specs = nlohmann::ordered_json::array();
    for (const SpecificationResult& s : report.specifications) specs.push_back(SpecificationJson(s));
    // A report without specifications counts as passed, because Passed looks for a failed one.
    return {{"ids", report.idsFile}, {"title", report.title}, {"ifc", report.ifcFile},
            {"schema", report.schema}, {"passed", report.Passed()}, {"specifications", std::move(specs)}};
}

std::string ReportHtml(const IdsReport& report) {
    // Without a title the page's title falls back to the IDS file's name, and the heading further
    // down to "IDS check".
    std::string out = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>IDS check: " +
                      XmlEscaped(report.title.empty() ? report.idsFile : report.title) +
                      "</title>\n<style>body{font:14px sans-serif;margin:2em}h2{margin-top:1.5em}"
                      ".passed{color:#176c2e}.failed{color:#b3261e}table{border-collapse:collapse}"
                      "td,th{border:1px solid #ccc;padding:3px 8px;text-align:left}th{background:#f3f3f3}"
                      "</style></head><body>\n";
    out += "<h1>" + XmlEscaped(report.title.empty() ? "IDS check" : report.title) + "</h1>\n<p>" +
           XmlEscaped(SummaryText(report)) + " (" + XmlEscaped(report.schema) + ")</p>\n";
    for (const SpecificationResult& s : report.specifications) {
        // The status word doubles as the CSS class, so the .passed and .failed rules above must
        // change along with StatusName.
        out += "<h2 class=\"" + std::string(StatusName(s.status)) + "\">" + XmlEscaped(s.name) + ": " +
               StatusName(s.status) + "</h2>\n";
        if (!s.description.empty()) out += "<p>" + XmlEscaped(s.description) + "</p>\n";
        // The page counts the elements that pass, where SpecificationText counts those that fail.
        out += "<p>" + XmlEscaped(s.cardinality) + "; " + std::to_string(s.passing) + " of " +
               Count(s.applicable, "element", "elements") + " meet every requirement";
        if (!s.problem.empty()) out += "; " + XmlEscaped(s.problem);
        if (!s.note.empty()) out += " (" + XmlEscaped(s.note) + ")";
        out += "</p>\n";
        // Leaves out the table, header row included, when there is nothing to list.
        if (s.failures.empty()) continue;
        out += "<table><tr><th>GlobalId</th><th>Entity</th><th>Name</th><th>Requirement missed</th></tr>\n";
        for (const IdsFinding& f : s.failures)
            out += "<tr><td>" + XmlEscaped(f.globalId) + "</td><td>" + XmlEscaped(f.entity) + "</td><td>" + XmlEscaped(f.name) +
                   "</td><td>" + XmlEscaped(f.requirement) + "</td></tr>\n";
        out += "</table>\n";
    }
    return out + "</body></html>\n";
}

} // namespace Headless::Ids
