// Compare.hpp - comparing two versions of a building, unit by unit (docs/compare.md).
#pragma once

#include "CompareReport.hpp"
#include "OverlayPlan.hpp"
#include "ReportWriting.hpp"
#include "VersionRooms.hpp"
