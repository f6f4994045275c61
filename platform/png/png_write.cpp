// SPDX-License-Identifier: GPL-3.0-or-later
// PNG output through libpng.
#include "platform/png/png_write.h"
#include "platform/png/png_read.h"

#include <png.h>

#include <cstdio>

namespace {

// Writes pictures as PNG files through libpng and reads them back as 8-bit RGB. The two writers
// share write_rows, differing only in colour type and bytes a pixel, and rows must follow each
// other without padding. The reader uses libpng's simplified calls instead, which report failure
// by return value.
bool write_rows(const char* path, const uint8_t* pixels, int w, int h, int colourType,
                int bytesPerPixel) {
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = false;
    // A libpng error in the calls below jumps back here with a non-zero value, so the block is
    // skipped, ok stays false and the clean-up still runs.
    if (info && !setjmp(png_jmpbuf(png))) {
        png_init_io(png, f);
        png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
                     colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < h; ++y)
            png_write_row(
                png, const_cast<png_bytep>(pixels + static_cast<size_t>(y * w * bytesPerPixel)));
        png_write_end(png, nullptr);
        ok = true;
    }
    png_destroy_write_struct(&png, &info);
    // The close comes first so that it happens even after a failed write; it can itself fail when
    // the last buffered bytes go out.
    return std::fclose(f) == 0 && ok;
}

} // namespace

bool png_write_rgb(const char* path, const uint8_t* rgb, int w, int h) {
    return write_rows(path, rgb, w, h, PNG_COLOR_TYPE_RGB, 3);
}

bool png_write_rgba(const char* path, const uint8_t* rgba, int w, int h) {
    return write_rows(path, rgba, w, h, PNG_COLOR_TYPE_RGBA, 4);
}

bool png_read_rgb(const char* path, PngImage& out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) return false;
    // Set before PNG_IMAGE_SIZE, which counts by format: 320x200 gives 192000 bytes.
    image.format = PNG_FORMAT_RGB;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    return true;
}
