// Render.hpp - the headless host's pictures and tables: plans per story, the palette, the area schedule.
#pragma once

#include "AreaSchedule.hpp"
#include "PaletteSvg.hpp"
#include "PlanGeometry.hpp"
#include "PlanScale.hpp"
#include "PlanSvg.hpp"
#include "RoomFacts.hpp"
#include "StampDrawing.hpp"
#include "UnitColours.hpp"
