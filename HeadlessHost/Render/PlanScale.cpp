// PlanScale.cpp - reading and fitting scales, ISO sheet sizes, the scale bar and the north arrow.
#include "PlanScale.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace Headless {

namespace {

// Turns a scale's denominator into pixels and draws the plan's scale bar and north arrow as SVG
// fragments. ParseScale reads a scale given as text, while FittedScale picks one from the usual
// list by the plan's extent. PxPerMetre is the shared conversion: the bar's length is chosen and
// drawn through it, so both agree. SheetFor works on millimetres of paper instead.
constexpr double FitMm = 800.0; // an A1 sheet's long side less its margins
constexpr std::array<int, 8> UsualScales = {50, 100, 200, 500, 1000, 2000, 5000, 10000};

std::string Num(double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", v);
    return buffer;
}

// Strips spaces and tabs and returns a view into the caller's text, which must outlive it.
std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// "10", "2.5" or "0.5": a length without trailing zeros.
std::string Metres(double m) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", m);
    return buffer;
}

} // namespace

// Accepts blanks around both parts, as in " 1 : 100 ". The denominator is written on success alone
// and must not be null; error may be.
bool ParseScale(std::string_view text, int* denominator, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error != nullptr) *error = "scale \"" + std::string(text) + "\": " + why;
        return false;
    };
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return fail("not of the form 1:N");
    const std::string_view one = Trimmed(text.substr(0, colon));
    const std::string_view n = Trimmed(text.substr(colon + 1));
    if (one != "1") return fail("not of the form 1:N");
    int value = 0;
    const auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), value);
    // A parse that stops early is refused too, so "1:100a" and "1:2.5" fail, as does a number too
    // large for int.
    if (n.empty() || ec != std::errc() || end != n.data() + n.size()) return fail("N is not a whole number");
    if (value < LeastScaleDenominator || value > GreatestScaleDenominator)
        return fail("N must lie between " + std::to_string(LeastScaleDenominator) + " and " +
                    std::to_string(GreatestScaleDenominator));
    *denominator = value;
    return true;
}

int FittedScale(double extentMetres) {
    // An extent of 45 m is 900 mm at 1:50, too long, and 450 mm at 1:100, which is returned. The
    // negated comparison lets a NaN extent take the first scale; one too long for all gets the
    // last.
    for (int scale : UsualScales)
        if (!(extentMetres * 1000.0 / scale > FitMm)) return scale;
    return UsualScales.back();
}

// One metre is 1000 / denominator millimetres on paper, 20 mm at 1:50.
double PxPerMetre(int denominator) {
    return 1000.0 / denominator * PxPerMm;
}

std::string SheetFor(double widthMm, double heightMm) {
    const double longSide = std::max(widthMm, heightMm), shortSide = std::min(widthMm, heightMm);
    // ISO 216, millimetres: A4 first.
    constexpr std::array<std::array<double, 2>, 5> sheets = {
        {{210, 297}, {297, 420}, {420, 594}, {594, 841}, {841, 1189}}};
    // Sorting the sides makes orientation irrelevant. The smallest sheet is tried first: 300 by
    // 200 mm is too long for A4's 297 and gives A3.
    for (std::size_t k = 0; k < sheets.size(); ++k)
        if (shortSide <= sheets[k][0] && longSide <= sheets[k][1]) return "A" + std::to_string(4 - k);
    return "larger than A0";
}

double ScaleBarMetres(int denominator, double wantedPx) {
    const double wanted = wantedPx / PxPerMetre(denominator);
    double best = 1;
    for (double power = 1e-3; power <= 1e6; power *= 10)
        for (double step : {1.0, 2.0, 5.0})
            if (step * power <= wanted * 1.0000001) best = step * power;
    return best;
}

std::string ScaleBarSvg(double x, double y, int denominator) {
    const double metres = ScaleBarMetres(denominator, 200);
    const double length = metres * PxPerMetre(denominator);
    // The leading digit, 1, 2 or 5. The 1e-9 guards against a logarithm that falls just short of a
    // whole number.
    const double lead = metres / std::pow(10.0, std::floor(std::log10(metres) + 1e-9));
    // Gives parts of round length: 20 m splits into 4 of 5 m, 50 m into 5 of 10 m.
    const int parts = std::lround(lead) == 2 ? 4 : 5;
    const double h = 6;
    std::string out = "<g id=\"scale-bar\">\n";
    for (int k = 0; k < parts; ++k)
        out += "<rect class=\"scale-bar-part\" x=\"" + Num(x + length * k / parts) + "\" y=\"" + Num(y) +
               "\" width=\"" + Num(length / parts) + "\" height=\"" + Num(h) + "\" fill=\"" +
               (k % 2 == 0 ? "#202020" : "#ffffff") + "\" stroke=\"none\"/>\n";
    // The frame is drawn after the parts so that the white ones get a visible outline.
    out += "<rect class=\"scale-bar-frame\" x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" width=\"" +
           Num(length) + "\" height=\"" + Num(h) +
           "\" fill=\"none\" stroke=\"#202020\" stroke-width=\"0.75\"/>\n";
    out += "<text x=\"" + Num(x) + "\" y=\"" + Num(y + h + 12) +
           "\" text-anchor=\"middle\" font-size=\"10\">0</text>\n";
    out += "<text class=\"scale-bar-length\" x=\"" + Num(x + length) + "\" y=\"" + Num(y + h + 12) +
           "\" text-anchor=\"middle\" font-size=\"10\">" + Metres(metres) + " m</text>\n";
    out += "</g>\n";
    return out;
}

// Here x and y are the circle's centre. SVG's y grows downwards, so the tip at y - 11 points up
// the page.
std::string NorthArrowSvg(double x, double y) {
    std::string out = "<g id=\"north-arrow\">\n";
    out += "<circle cx=\"" + Num(x) + "\" cy=\"" + Num(y) +
           "\" r=\"13\" fill=\"#ffffff\" stroke=\"#202020\" stroke-width=\"1\"/>\n";
    out += "<path d=\"M" + Num(x) + "," + Num(y - 11) + " L" + Num(x + 6) + "," + Num(y + 8) + " L" + Num(x) +
           "," + Num(y + 4) + " L" + Num(x - 6) + "," + Num(y + 8) + " Z\" fill=\"#202020\"/>\n";
    out += "<text x=\"" + Num(x) + "\" y=\"" + Num(y - 17) +
           "\" text-anchor=\"middle\" font-size=\"12\" font-weight=\"bold\">N</text>\n";
    out += "</g>\n";
    return out;
}

} // namespace Headless
