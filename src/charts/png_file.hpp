#pragma once

#include <cairo.h>

#include <filesystem>

namespace zuna::charts {

// Writes an ARGB32 image surface as an RGB PNG, laid over white, with libpng's fast settings:
// charts are large flat areas, so the file grows a little while writing takes a fraction of
// cairo's own PNG output. Throws ChartError when the file cannot be written.
void write_png_file(cairo_surface_t* surface, const std::filesystem::path& path);

}  // namespace zuna::charts
