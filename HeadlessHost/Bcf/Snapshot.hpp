// Snapshot.hpp - PNG pictures of regions of one SVG drawing (librsvg and cairo), the drawing read once.
#pragma once

#include <memory>
#include <string>

namespace Bcf {

// A rectangle in the drawing's own units (its viewBox).
struct Region {
    double x = 0, y = 0, width = 0, height = 0;
};

class SvgPicture {
public:
    SvgPicture();
    ~SvgPicture();
    SvgPicture(const SvgPicture&) = delete;
    SvgPicture& operator=(const SvgPicture&) = delete;

    // Reads the drawing; false with *problem when librsvg cannot.
    [[nodiscard]] bool Load(const std::string& svg, std::string* problem);
    // The region drawn into a PNG of width x height pixels (the region's shape, at most 1500 pixels a side);
    // false with *problem when it cannot be drawn.
    [[nodiscard]] bool RenderPng(const Region& region, int width, int height, std::string* png,
                                 std::string* problem) const;
    // The drawing's viewBox.
    Region Extent() const;

private:
    struct Held;
    std::unique_ptr<Held> held;
};

} // namespace Bcf
