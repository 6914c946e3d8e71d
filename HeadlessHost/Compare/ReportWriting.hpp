// ReportWriting.hpp - the comparison as a person reads it (text), as data (JSON, JSON lines) and as a table
// for a spreadsheet (CSV).
#pragma once

#include "CompareReport.hpp"

#include <nlohmann/json.hpp>

#include <string>

namespace Headless::Compare {

// The report for the transcript: a summary line, then each unit that changed with its figures and room
// changes, the unchanged units in one list, and the totals per storey and of the building.
std::string ReportText(const CompareReport& report);

// One room change in a line: "room A102 Kitchen (storey 1 Level 1, Unit A): moved from Unit A to Unit B".
std::string RoomChangeText(const CompareReport& report, const RoomChange& change);

// The summary line alone: "3 units: 1 changed, 1 added, 1 unchanged; 4 room changes".
std::string SummaryText(const CompareReport& report);

// The whole report as one JSON document (docs/compare.md).
nlohmann::ordered_json ReportJson(const CompareReport& report);

// The same as JSON lines: one record a line, "record" saying which ("summary", "unit", "room", "storey",
// "building").
std::string ReportJsonLines(const CompareReport& report);

// One row per unit, then per storey, then the building; for each figure its value before, after and the
// change. Text cells a spreadsheet would run as formulas are made inert.
std::string ReportCsv(const CompareReport& report);

// How the report names a kind of change: "changed", "added", "split", ...
const char* KindName(UnitChangeKind kind);
const char* KindName(RoomChangeKind kind);

} // namespace Headless::Compare
