// PlanScale.hpp - the drawing scale of a plan: chosen or fitted, stated, and drawn as a scale bar and north
// arrow.
#pragma once

#include <string>
#include <string_view>

namespace Headless {

// Picture units are CSS pixels, 96 to the inch; the plan's width and height are stated in millimetres, so
// that the picture printed at its own size is at its scale.
inline constexpr double PxPerMm = 96.0 / 25.4;

// The scales a plan may be fitted to, largest first; a stated scale may be any 1:N with N in this range.
inline constexpr int LeastScaleDenominator = 1;
inline constexpr int GreatestScaleDenominator = 100000;

// Reads "1:100" (also "1 : 100") into 100; false with *error ("scale "...": ...") otherwise.
[[nodiscard]] bool ParseScale(std::string_view text, int* denominator, std::string* error);

// The largest usual scale (1:50, 1:100, 1:200, 1:500, ...) at which a plan whose larger side is extent
// metres fits an A1 sheet.
int FittedScale(double extentMetres);

// Pixels per metre of the model at 1:denominator.
double PxPerMetre(int denominator);

// The smallest ISO A sheet, upright or across, that holds a picture of this size in millimetres ("A3");
// "larger than A0" beyond.
std::string SheetFor(double widthMm, double heightMm);

// The scale bar: its length in metres (1, 2 or 5 times a power of ten) chosen to be near wantedPx long.
double ScaleBarMetres(int denominator, double wantedPx);

// SVG for the scale bar with its left end at (x, y) and for the north arrow centred on (x, y).
std::string ScaleBarSvg(double x, double y, int denominator);
std::string NorthArrowSvg(double x, double y);

} // namespace Headless
