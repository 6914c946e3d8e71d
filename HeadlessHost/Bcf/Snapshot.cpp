// Snapshot.cpp - regions of an SVG drawing rendered to PNG through librsvg into a cairo image surface.
#include "Snapshot.hpp"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>

// Text is laid out through Pango and fontconfig, and fontconfig keeps the fonts' configuration it loads for
// the life of the process, which the leak checker of a sanitized build reports at exit. That cache is no leak
// of ours: it is left out of the report, and nothing else is. The area report says the same: both are weak,
// so a program with both links one of them.
#if defined(__SANITIZE_ADDRESS__)
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions();
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
#endif

namespace Bcf {

// The drawing is rendered once into a recording surface; each snapshot replays it through its own transform,
// which spares librsvg's styling and text layout per picture.
struct SvgPicture::Held {
    cairo_surface_t* recording = nullptr;
    Region box;
    ~Held() {
        if (recording != nullptr) cairo_surface_destroy(recording);
    }
};

SvgPicture::SvgPicture() : held(std::make_unique<Held>()) {}
SvgPicture::~SvgPicture() = default;

bool SvgPicture::Load(const std::string& svg, std::string* problem) {
    GError* error = nullptr;
    RsvgHandle* handle =
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error);
    if (handle == nullptr) {
        *problem =
            std::string("the plan cannot be drawn: ") + (error != nullptr ? error->message : "unknown");
        if (error != nullptr) g_error_free(error);
        return false;
    }
    held = std::make_unique<Held>();
    gboolean hasWidth = FALSE, hasHeight = FALSE, hasBox = FALSE;
    RsvgLength width, height;
    RsvgRectangle box;
    rsvg_handle_get_intrinsic_dimensions(handle, &hasWidth, &width, &hasHeight, &height, &hasBox, &box);
    if (!hasBox || box.width <= 0 || box.height <= 0) {
        g_object_unref(handle);
        *problem = "the plan has no viewBox";
        return false;
    }
    held->box = {box.x, box.y, box.width, box.height};
    cairo_rectangle_t extent{0, 0, box.width, box.height};
    held->recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extent);
    cairo_t* cr = cairo_create(held->recording);
    RsvgRectangle viewport{0, 0, box.width, box.height};
    const bool drawn = rsvg_handle_render_document(handle, cr, &viewport, &error) != FALSE;
    cairo_destroy(cr);
    g_object_unref(handle);
    if (!drawn) {
        *problem =
            std::string("the plan cannot be drawn: ") + (error != nullptr ? error->message : "unknown");
        if (error != nullptr) g_error_free(error);
        held = std::make_unique<Held>();
    }
    return drawn;
}

Region SvgPicture::Extent() const {
    return held->box;
}

namespace {

cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

bool SvgPicture::RenderPng(const Region& region, int width, int height, std::string* png,
                           std::string* problem) const {
    if (held->recording == nullptr) return (*problem = "no drawing is loaded", false);
    if (width < 1 || height < 1 || width > 1500 || height > 1500 || region.width <= 0 || region.height <= 0)
        return (*problem = "a snapshot of " + std::to_string(width) + " x " + std::to_string(height) +
                           " pixels cannot be drawn",
                false);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    // The drawing moved and scaled so that the region fills the picture.
    const double k = width / region.width;
    cairo_scale(cr, k, k);
    cairo_translate(cr, -(region.x - held->box.x), -(region.y - held->box.y));
    cairo_set_source_surface(cr, held->recording, 0, 0);
    cairo_paint(cr);
    const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    if (!drawn)
        *problem = std::string("the plan cannot be drawn: ") + cairo_status_to_string(cairo_status(cr));
    cairo_destroy(cr);
    png->clear();
    const bool written =
        drawn && cairo_surface_write_to_png_stream(surface, Append, png) == CAIRO_STATUS_SUCCESS;
    if (drawn && !written) *problem = "the snapshot cannot be written as PNG";
    cairo_surface_destroy(surface);
    return written;
}

} // namespace Bcf
