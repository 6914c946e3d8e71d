// IdsOutput.hpp - a check's report as a person reads it (text lines, ids.html) and as programs read it
// (ids.json).
#pragma once

#include "IdsResult.hpp"

#include <nlohmann/json.hpp>

#include <string>

namespace Headless::Ids {

// "passed", "failed"
const char* StatusName(SpecificationStatus status);
// One specification: its outcome on the first line ("specification 'Units': failed, 3 of 21 elements miss
// a requirement"), then one indented line per failure.
// Text as XML and HTML hold it: & < > and " written as entities (the reports and the IDS written).
std::string XmlEscaped(const std::string& text);

std::string SpecificationText(const SpecificationResult& spec);
// The whole report's outcome in one line ("2 of 3 specifications passed").
std::string SummaryText(const IdsReport& report);
nlohmann::ordered_json SpecificationJson(const SpecificationResult& spec);
nlohmann::ordered_json ReportJson(const IdsReport& report);
// A standalone page: each specification with its outcome and a table of its failing elements.
std::string ReportHtml(const IdsReport& report);

} // namespace Headless::Ids
