// SPDX-License-Identifier: GPL-3.0-or-later
// The art kit: palette files, pixel maps, the registry of code-drawn items and the drawing
// helpers.
#include "assets/tool/art.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "gfx/text.h"
#include "platform/codepage.h"

namespace {

// Shared palette state: red, green and blue for index i sit at bytes 3i to 3i+2, each kept in
// 0..63 as read, and unnamed indexes stay black. load_palette() fills this together with
// colourIndex, which colour() reads, so art_load() has to run before anything is drawn.
std::vector<uint8_t> paletteBytes(768, 0);
std::map<std::string, int> colourIndex;

// The map is a local static so that it is built on first use. A registration made during static
// initialisation then finds it ready, whatever order the source files are initialised in.
std::map<std::string, ArtMaker>& makers() {
    static std::map<std::string, ArtMaker> m;
    return m;
}

std::string where(const std::filesystem::path& file, int line) {
    return file.string() + ":" + std::to_string(line) + ": ";
}

// Entries add up over calls, so the checks for a repeated name or index also hold between files.
void load_palette(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string text;
    int lineNo = 0;
    while (std::getline(in, text)) {
        ++lineNo;
        if (text.empty() || text[0] == '#') continue;
        std::istringstream ls(text);
        int index, r, g, b;
        std::string name;
        // Only a truly empty line or a '#' in the first column is skipped above; a line of spaces
        // fails here. Text after the name is ignored.
        if (!(ls >> index >> r >> g >> b >> name) || index < 0 || index > 255 || r < 0 || r > 63 ||
            g < 0 || g > 63 || b < 0 || b > 63)
            art_fail(where(file, lineNo) + "expected: index red green blue name (0..63)");
        if (colourIndex.count(name)) art_fail(where(file, lineNo) + "colour named twice: " + name);
        for (auto& [n, i] : colourIndex)
            if (i == index) art_fail(where(file, lineNo) + "index used twice: " + n + ", " + name);
        colourIndex[name] = index;
        paletteBytes[index * 3] = static_cast<uint8_t>(r);
        paletteBytes[index * 3 + 1] = static_cast<uint8_t>(g);
        paletteBytes[index * 3 + 2] = static_cast<uint8_t>(b);
    }
}

} // namespace

Image::Image(int width, int height, uint8_t fill)
    : w(width), h(height), px(static_cast<size_t>(width) * height, fill) {}

void Image::fill_rect(int x, int y, int rw, int rh, uint8_t c) {
    for (int j = y; j < y + rh; ++j)
        for (int i = x; i < x + rw; ++i) put(i, j, c);
}

// Both ends of hline() and vline() are included, hence the -1. They also swap reversed ends, so a
// zero size would still draw; rw and rh must be at least 1.
void Image::frame_rect(int x, int y, int rw, int rh, uint8_t c) {
    hline(x, x + rw - 1, y, c);
    hline(x, x + rw - 1, y + rh - 1, c);
    vline(x, y, y + rh - 1, c);
    vline(x + rw - 1, y, y + rh - 1, c);
}

void Image::hline(int x0, int x1, int y, uint8_t c) {
    for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x) put(x, y, c);
}

void Image::vline(int x, int y0, int y1, uint8_t c) {
    for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y) put(x, y, c);
}

// Bresenham's line with both ends drawn. dy is held negative, and e2 is taken once so that both
// tests see the same error; when both pass, the step is diagonal. From (0,0) to (2,1) it draws
// (0,0), (1,1), (2,1).
void Image::line(int x0, int y0, int x1, int y1, uint8_t c) {
    int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        put(x0, y0, c);
        if (x0 == x1 && y0 == y1) break;
        int e2 = 2 * err;
        if (e2 >= dy) err += dy, x0 += sx;
        if (e2 <= dx) err += dx, y0 += sy;
    }
}

// Paints each pixel whose distance to the segment is within r, which gives round ends. The extra
// 0.3 fills out the edge: with r = 2.4 the limit is 6.06, so an offset of (2,1) is in and (2,2) is
// out.
void Image::stroke(int ax, int ay, int bx, int by, double r, uint8_t c) {
    int x0 = std::min(ax, bx) - static_cast<int>(r) - 1;
    int x1 = std::max(ax, bx) + static_cast<int>(r) + 1;
    int y0 = std::min(ay, by) - static_cast<int>(r) - 1;
    int y1 = std::max(ay, by) + static_cast<int>(r) + 1;
    double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            // t is the nearest point along the segment. When both ends coincide len2 is 0, and t =
            // 0 turns the stroke into a disc.
            double t = len2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / len2 : 0;
            t = std::clamp(t, 0.0, 1.0);
            double ex = ax + t * dx - x, ey = ay + t * dy - y;
            if (ex * ex + ey * ey <= r * r + 0.3) put(x, y, c);
        }
}

// Covers 2rx+1 by 2ry+1 pixels. The added half pixel keeps small shapes full: radii 1,1 give a
// whole 3 x 3 square, and 2,2 a 5 x 5 one without its corners. A zero radius leaves a single row
// or column.
void Image::fill_ellipse(int cx, int cy, int rx, int ry, uint8_t c) {
    if (rx < 0 || ry < 0) return;
    for (int y = -ry; y <= ry; ++y)
        for (int x = -rx; x <= rx; ++x) {
            double nx = rx ? double(x) / (rx + 0.5) : 0, ny = ry ? double(y) / (ry + 0.5) : 0;
            if (nx * nx + ny * ny <= 1.0) put(cx + x, cy + y, c);
        }
}

// Keeps the pixels of the filled shape that have a clear neighbour, so the ring fits
// fill_ellipse() with the same radii exactly. The mask has a clear margin of one pixel, which the
// -1 in the final put() takes off again.
void Image::ellipse(int cx, int cy, int rx, int ry, uint8_t c) {
    Image mask(2 * rx + 3, 2 * ry + 3);
    mask.fill_ellipse(rx + 1, ry + 1, rx, ry, 1);
    for (int y = 0; y < mask.h; ++y)
        for (int x = 0; x < mask.w; ++x)
            if (mask.get(x, y) && (!mask.get(x - 1, y) || !mask.get(x + 1, y) ||
                                   !mask.get(x, y - 1) || !mask.get(x, y + 1)))
                put(cx - rx - 1 + x, cy - ry - 1 + y, c);
}

// Even-odd scanline fill, sampled at pixel centres. The right and bottom edges are left out:
// corners (0,0), (4,0), (4,4), (0,4) fill columns and rows 0 to 3. Fewer than three points draw
// nothing.
void Image::fill_polygon(const std::vector<int>& xy, uint8_t c) {
    size_t n = xy.size() / 2;
    if (n < 3) return;
    int ymin = xy[1], ymax = xy[1];
    for (size_t i = 0; i < n; ++i)
        ymin = std::min(ymin, xy[2 * i + 1]), ymax = std::max(ymax, xy[2 * i + 1]);
    for (int y = ymin; y <= ymax; ++y) {
        std::vector<double> xs;
        double sy = y + 0.5;
        for (size_t i = 0; i < n; ++i) {
            double x0 = xy[2 * i], y0 = xy[2 * i + 1];
            double x1 = xy[2 * ((i + 1) % n)], y1 = xy[2 * ((i + 1) % n) + 1];
            // Corners are whole numbers and sy ends in .5, so no scanline meets a corner and
            // crossings come in pairs. A horizontal edge never passes the test, which keeps y1 -
            // y0 from being zero in the division.
            if ((y0 <= sy && y1 > sy) || (y1 <= sy && y0 > sy))
                xs.push_back(x0 + (sy - y0) * (x1 - x0) / (y1 - y0));
        }
        std::sort(xs.begin(), xs.end());
        for (size_t k = 0; k + 1 < xs.size(); k += 2)
            for (int x = static_cast<int>(xs[k] + 0.5); x < static_cast<int>(xs[k + 1] + 0.5); ++x)
                put(x, y, c);
    }
}

// Runs from all a in the top row to all b in the bottom one. With rh = 5 the middle row gets (32 +
// 2) / 4 = 8, half of each; a single row is all a.
void Image::dither_v(int x, int y, int rw, int rh, uint8_t a, uint8_t b) {
    for (int j = 0; j < rh; ++j) {
        int share = rh > 1 ? (j * 16 + (rh - 1) / 2) / (rh - 1) : 0;
        for (int i = 0; i < rw; ++i) put(x + i, y + j, bayer4(x + i, y + j) < share ? b : a);
    }
}

// Holds 0 to 15 once each, so "less than n" picks n pixels of every 4 x 4 block. Callers pass
// image coordinates, so neighbouring areas share one unbroken pattern.
int bayer4(int x, int y) {
    static const int m[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    return m[y & 3][x & 3];
}

void Image::dither_fill(int x, int y, int rw, int rh, uint8_t a, uint8_t b, int share16) {
    for (int j = y; j < y + rh; ++j)
        for (int i = x; i < x + rw; ++i) put(i, j, bayer4(i, j) < share16 ? b : a);
}

// Index 0 counts as clear and leaves the target as it was, unless transparent is false; then zeros
// are copied too.
void Image::blit(const Image& src, int x, int y, bool transparent) {
    for (int j = 0; j < src.h; ++j)
        for (int i = 0; i < src.w; ++i) {
            uint8_t c = src.px[j * src.w + i];
            if (c || !transparent) put(x + i, y + j, c);
        }
}

// Expects code page 866 bytes, one per character, so UTF-8 goes through to_cp866() first. Only set
// glyph bits are painted, the high bit leftmost. The returned advance equals text_width().
int Image::text(const std::string& s, int x, int y, uint8_t c, int scale) {
    int pen = x;
    for (unsigned char ch : s) {
        const uint8_t* glyph = builtin_glyph(ch);
        for (int r = 0; r < 8; ++r)
            for (int i = 0; i < 8; ++i)
                if (glyph[r] & (0x80 >> i))
                    fill_rect(pen + i * scale, y + r * scale, scale, scale, c);
        pen += 8 * scale;
    }
    return pen - x;
}

Image Image::mirrored() const {
    Image m(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) m.px[y * w + x] = px[y * w + (w - 1 - x)];
    return m;
}

// The line grows outward into clear pixels, so a shape touching the image border gets none on that
// side. Neighbours are read from a copy; otherwise fresh outline pixels would count as shape and
// the colour would spread right and down.
void Image::outline(uint8_t c) {
    Image copy = *this;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (!copy.get(x, y) && (copy.get(x - 1, y) || copy.get(x + 1, y) ||
                                    copy.get(x, y - 1) || copy.get(x, y + 1)))
                put(x, y, c);
}

int text_width(const std::string& s, int scale) {
    return static_cast<int>(s.size()) * 8 * scale;
}

std::string to_cp866(const std::string& utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        uint32_t cp;
        i += utf8_decode(utf8.data() + i, utf8.size() - i, &cp);
        int code = cp866_from_unicode(cp);
        if (code < 0)
            art_fail("no code page 866 character for U+" + std::to_string(cp) + " in " + utf8);
        out.push_back(static_cast<char>(code));
    }
    return out;
}

// An unknown name ends the program, so a misspelt colour can't slip into a picture.
uint8_t colour(const std::string& name) {
    auto it = colourIndex.find(name);
    if (it == colourIndex.end()) art_fail("unknown colour " + name);
    return static_cast<uint8_t>(it->second);
}

const std::vector<uint8_t>& art_palette() {
    return paletteBytes;
}

// A later registration under the same name replaces the earlier one.
ArtRegistration::ArtRegistration(const char* name, ArtMaker maker) {
    makers()[name] = maker;
}

void art_load(const std::string& source_dir) {
    namespace fs = std::filesystem;
    std::vector<fs::path> palettes;
    for (auto& e : fs::recursive_directory_iterator(source_dir))
        if (e.is_regular_file() && e.path().filename() == "palette.txt")
            palettes.push_back(e.path());
    // Directory iteration has no fixed order; sorting makes the files load, and any clash get
    // reported, the same way each time.
    std::sort(palettes.begin(), palettes.end());
    for (auto& p : palettes) load_palette(p);
}

bool art_exists(const std::string& name) {
    return makers().count(name) != 0;
}

// Runs the maker afresh on each call. A maker may itself call art() for another item, as long as
// the items don't form a circle.
Image art(const std::string& name) {
    auto m = makers().find(name);
    if (m != makers().end()) return m->second();
    art_fail("no art named " + name);
}

void art_fail(const std::string& message) {
    std::fprintf(stderr, "ktotam-assets: %s\n", message.c_str());
    std::exit(1);
}
