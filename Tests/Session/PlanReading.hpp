// PlanReading.hpp - a written plan read back as a reader sees it: rooms, their labels, stamps, walls, scale.
#pragma once

#include <gtest/gtest.h>

#include "PlanGeometry.hpp"
#include "Render.hpp"

#include <cmath>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace PlanReading {

struct Point {
    double x = 0, y = 0;
};

struct Room {
    std::string id, top, fill;
    std::vector<Headless::Ring> rings;
    std::vector<Point> textAnchors; // every text of the room's label
};

struct Plan {
    double mmPerUnit = 0;
    std::vector<Room> rooms;
    std::vector<Headless::Rect> stamps;
    std::vector<double> stampFontPx;
    double thickestWallPx = 0;
    int scale = 0;        // N of the stated 1:N
    double barUnits = 0;  // the scale bar's drawn length
    double barMetres = 0; // the length it states
    bool northArrow = false;
};

inline double Attr(const std::string& element, const std::string& name) {
    const std::regex re("\\s" + name + "=\"([-0-9.]+)");
    std::smatch m;
    return std::regex_search(element, m, re) ? std::stod(m[1]) : std::nan("");
}

inline std::string TextAttr(const std::string& element, const std::string& name) {
    const std::regex re("\\s" + name + "=\"([^\"]*)\"");
    std::smatch m;
    return std::regex_search(element, m, re) ? std::string(m[1]) : std::string();
}

inline Plan Read(const std::string& svg) {
    Plan plan;
    std::smatch m;
    if (std::regex_search(svg, m, std::regex("<svg [^>]*width=\"([0-9.]+)mm\"[^>]*viewBox=\"0 0 ([0-9.]+) ")))
        plan.mmPerUnit = std::stod(m[1]) / std::stod(m[2]);
    const std::regex roomStart("<g class=\"room[^\"]*\" data-id=\"([^\"]*)\"( data-top=\"([^\"]*)\")?>");
    for (std::sregex_iterator it(svg.begin(), svg.end(), roomStart), end; it != end; ++it) {
        Room room;
        room.id = (*it)[1];
        room.top = (*it)[3];
        const std::size_t from = static_cast<std::size_t>(it->position());
        const std::string body = svg.substr(from, svg.find("</g>", from) - from);
        std::smatch path;
        if (std::regex_search(body, path, std::regex("<path d=\"([^\"]*)\"[^>]*fill=\"(#[0-9a-f]{6})\""))) {
            room.fill = path[2];
            const std::string d = path[1];
            const std::regex point("([MLZ])\\s*(([-0-9.]+),([-0-9.]+))?");
            for (std::sregex_iterator p(d.begin(), d.end(), point), e; p != e; ++p) {
                if ((*p)[1] == "M") room.rings.emplace_back();
                if ((*p)[1] != "Z") room.rings.back().push_back({std::stod((*p)[3]), std::stod((*p)[4])});
            }
        }
        const std::regex text("<text [^>]*class=\"room-[a-z]+\"[^>]*>");
        for (std::sregex_iterator t(body.begin(), body.end(), text), e; t != e; ++t)
            room.textAnchors.push_back({Attr((*t)[0], "x"), Attr((*t)[0], "y")});
        plan.rooms.push_back(std::move(room));
    }
    const std::regex stamp("<g class=\"stamp[^\"]*\"[^>]*>\\s*<rect ([^>]*)>");
    for (std::sregex_iterator it(svg.begin(), svg.end(), stamp), end; it != end; ++it) {
        const std::string r = (*it)[1];
        const double x = Attr(" " + r, "x"), y = Attr(" " + r, "y");
        plan.stamps.push_back({x, y, x + Attr(" " + r, "width"), y + Attr(" " + r, "height")});
    }
    const std::regex stampTop("<text [^>]*class=\"stamp-top\"[^>]*>");
    for (std::sregex_iterator it(svg.begin(), svg.end(), stampTop), end; it != end; ++it)
        plan.stampFontPx.push_back(Attr((*it)[0], "font-size"));
    const std::size_t walls = svg.find("<g id=\"walls\">");
    if (walls != std::string::npos) {
        const std::string body = svg.substr(walls, svg.find("</g>", walls) - walls);
        const std::regex line("<line [^>]*>");
        for (std::sregex_iterator it(body.begin(), body.end(), line), end; it != end; ++it)
            plan.thickestWallPx = std::max(plan.thickestWallPx, Attr((*it)[0], "stroke-width"));
    }
    if (std::regex_search(svg, m, std::regex("class=\"plan-scale\"[^>]*>Scale 1:([0-9]+)")))
        plan.scale = std::stoi(m[1]);
    if (std::regex_search(svg, m, std::regex("<rect class=\"scale-bar-frame\"[^>]*>")))
        plan.barUnits = Attr(m[0], "width");
    if (std::regex_search(svg, m, std::regex("class=\"scale-bar-length\"[^>]*>([0-9.]+) m<")))
        plan.barMetres = std::stod(m[1]);
    plan.northArrow = svg.find("<g id=\"north-arrow\">") != std::string::npos;
    return plan;
}

struct Findings {
    std::size_t labels = 0, underStamp = 0, neighbourPairs = 0, closeColours = 0;
    std::vector<std::string> faults; // the first few, for the message
};

// What makes a plan hard to read: room label texts whose anchor lies in a stamp's box, and neighbouring rooms
// of different TOPs (within the thickest wall of each other) filled in colours closer than 20 in Delta E.
inline Findings Inspect(const Plan& plan) {
    Findings f;
    for (const Room& room : plan.rooms)
        for (const Point& p : room.textAnchors) {
            ++f.labels;
            for (const Headless::Rect& s : plan.stamps)
                if (s.Holds({p.x, p.y})) {
                    ++f.underStamp;
                    if (f.faults.size() < 5) f.faults.push_back("a label of " + room.id + " under a stamp");
                    break;
                }
        }
    // The drawing rounds coordinates to hundredths of a pixel.
    const double reach = plan.thickestWallPx * 1.001 + 0.05;
    for (std::size_t i = 0; i < plan.rooms.size(); ++i)
        for (std::size_t j = i + 1; j < plan.rooms.size(); ++j) {
            const Room& a = plan.rooms[i];
            const Room& b = plan.rooms[j];
            if (a.top.empty() || b.top.empty() || a.top == b.top || a.rings.empty() || b.rings.empty())
                continue;
            if (Headless::OutlineDistance(a.rings, b.rings) > reach) continue;
            ++f.neighbourPairs;
            if (Headless::DeltaE76(a.fill, b.fill) < 20) {
                ++f.closeColours;
                if (f.faults.size() < 5) f.faults.push_back(a.id + " and " + b.id + " look alike");
            }
        }
    return f;
}

// The plan states its scale, draws north, its scale bar is as long as it says, and its stamps' text is
// textHeight metres at the scale.
inline void ExpectDrawnToScale(const Plan& plan, double textHeightMetres = 0.25) {
    ASSERT_GT(plan.scale, 0);
    ASSERT_GT(plan.mmPerUnit, 0);
    EXPECT_TRUE(plan.northArrow);
    EXPECT_GT(plan.barMetres, 0);
    EXPECT_NEAR(plan.barUnits * plan.mmPerUnit, plan.barMetres * 1000 / plan.scale, 0.01);
    for (double px : plan.stampFontPx)
        EXPECT_NEAR(px * plan.mmPerUnit, textHeightMetres * 1000 / plan.scale, 0.01);
}

} // namespace PlanReading
