// SPDX-License-Identifier: GPL-3.0-or-later
// font-sheet OUT.png: draws the built-in font as a picture to look at. All 256 glyphs stand
// enlarged in a 16x16 grid labelled with their hex codes, and below them sample texts at 1:1
// and doubled show how the glyphs read side by side.
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "gfx/cp866.h"
#include "gfx/text.h"
#include "platform/png/png_write.h"

namespace {

struct Rgb {
    uint8_t r, g, b;
};

constexpr Rgb BACKGROUND{18, 22, 30};
constexpr Rgb CELL_PAPER{34, 40, 54};
constexpr Rgb GRID_LINE{72, 80, 100};
constexpr Rgb INK{255, 255, 255};
constexpr Rgb LABEL{236, 196, 84};
constexpr Rgb CAPTION{140, 200, 255};

constexpr int GLYPH_SIZE = 8;
constexpr int ZOOM = 4;                 // the glyphs in the grid
constexpr int LABEL_ZOOM = 2;           // the hex codes around the grid
constexpr int CELL = GLYPH_SIZE * ZOOM; // one glyph, without the grid line
constexpr int MARGIN = 12;
// Two digits of 8 * 2 pixels and a gap of 8: 40 pixels.
constexpr int ROW_LABEL_WIDTH = 2 * GLYPH_SIZE * LABEL_ZOOM + 8;
constexpr int COLUMN_LABEL_HEIGHT = GLYPH_SIZE * LABEL_ZOOM + 6;
// Each cell has a line before it and one more closes the grid: 16 * 33 + 1 = 529 pixels.
constexpr int GRID_SIZE = 16 * (CELL + 1) + 1;

class Canvas {
  public:
    // Three bytes per pixel, all zero at first. The size is fixed from here on.
    Canvas(int width, int height) : width_(width), height_(height), rgb_(3u * width * height) {}

    int width() const { return width_; }
    int height() const { return height_; }
    const uint8_t* data() const { return rgb_.data(); }

    // Parts outside the canvas are dropped pixel by pixel in put, and a width or height of zero or
    // less draws nothing.
    void fill(int x, int y, int w, int h, Rgb colour) {
        for (int row = y; row < y + h; ++row)
            for (int column = x; column < x + w; ++column) put(column, row, colour);
    }

    // One glyph of the built-in font with its top left corner at (x, y), each pixel a
    // zoom x zoom square; the paper is left as it is.
    void glyph(uint8_t code, int x, int y, int zoom, Rgb ink) {
        const uint8_t* rows = builtin_glyph(static_cast<uint8_t>(code));
        // The highest bit is the leftmost pixel: a row of 0x81 inks columns 0 and 7.
        for (int row = 0; row < GLYPH_SIZE; ++row)
            for (int column = 0; column < GLYPH_SIZE; ++column)
                if (rows[row] & (0x80 >> column))
                    fill(x + column * zoom, y + row * zoom, zoom, zoom, ink);
    }

    // One byte is one glyph, and the line never wraps; what runs past the right edge is cut off.
    void text(std::string_view cp866Bytes, int x, int y, int zoom, Rgb ink) {
        for (char byte : cp866Bytes) {
            // The cast keeps bytes from 0x80 up in 128..255 where char is signed.
            glyph(static_cast<uint8_t>(byte), x, y, zoom, ink);
            x += GLYPH_SIZE * zoom;
        }
    }

  private:
    void put(int x, int y, Rgb colour) {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
        // Rows lie one after another without padding: on a canvas 100 wide, (5, 2) starts at byte
        // 3 * 205 = 615. The test above has already ruled out negative coordinates.
        uint8_t* pixel = &rgb_[3u * (static_cast<unsigned>(y) * width_ + x)];
        pixel[0] = colour.r;
        pixel[1] = colour.g;
        pixel[2] = colour.b;
    }

    int width_;
    int height_;
    std::vector<uint8_t> rgb_;
};

// The bytes are only a view, so the text behind them must outlive the sample.
struct Sample {
    std::string_view bytes;
    int zoom;
    Rgb ink;
};

// These named constants own the bytes that the views in SAMPLES point to.
constexpr auto RUSSIAN = cp866("Кто там? Съешь же еще этих мягких французских булок");
// The sentence is split for the doubled size: its 51 characters would need 816 pixels and widen
// the picture, while these 33 take 528.
constexpr auto RUSSIAN1 = cp866("Кто там? Съешь же еще этих мягких");
constexpr auto RUSSIAN2 = cp866("французских булок");
constexpr auto RUSSIAN_CAPITALS = cp866("АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ");
constexpr auto RUSSIAN_SMALL = cp866("абвгдежзийклмнопрстуфхцчшщъыьэюя");
constexpr auto WIDE = cp866("ЖЖ ФФ ЦЦ ШШ ЩЩ ЮЮ жж фф цц шш щщ юю");
constexpr auto LOOKALIKES = cp866("Il1| O0 З3 б6 Сс Оо Шш Кк Ээ Зз");

// A frame of double and single lines, a shaded bar and the blocks, in code page 866 bytes.
constexpr char FRAME_TOP[] = "\xC9\xCD\xCD\xD1\xCD\xCD\xBB \xDA\xC4\xC4\xC2\xC4\xC4\xBF "
                             "\xD5\xCD\xCD\xB8 \xD6\xC4\xC4\xB7";
// All five frame strings are 25 bytes long so that their columns line up. In such a literal a
// digit or a letter A to F straight after an escape would be read as part of it.
constexpr char FRAME_MIDDLE[] = "\xBA\xB0\xB1\xB3\xB2\xDB\xBA \xB3\xDC\xDF\xB3\xDD\xDE\xB3 "
                                "\xB3  \xB3 \xBA  \xBA";
constexpr char FRAME_CROSS[] = "\xCC\xCD\xCD\xD8\xCD\xCD\xB9 \xC3\xC4\xC4\xC5\xC4\xC4\xB4 "
                               "\xC6\xCD\xCD\xB5 \xC7\xC4\xC4\xB6";
constexpr char FRAME_INNER[] = "\xC7\xC4\xC4\xD7\xC4\xC4\xB6 \xB3  \xB3  \xB3 "
                               "\xCE\xCB\xCA\xCE \xD7\xD2\xD0\xD7";
constexpr char FRAME_BOTTOM[] = "\xC8\xCD\xCD\xCF\xCD\xCD\xBC \xC0\xC4\xC4\xC1\xC4\xC4\xD9 "
                                "\xD4\xCD\xCD\xBE \xD3\xC4\xC4\xBD";

const Sample SAMPLES[] = {
    {RUSSIAN.c_str(), 1, INK},
    {"The quick brown fox jumps over the lazy dog 0123456789", 1, INK},
    {RUSSIAN_CAPITALS.c_str(), 1, INK},
    {RUSSIAN_SMALL.c_str(), 1, INK},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz", 1, INK},
    {"!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~", 1, INK},
    {RUSSIAN1.c_str(), 2, INK},
    {RUSSIAN2.c_str(), 2, INK},
    {"The quick brown fox jumps over", 2, INK},
    {"the lazy dog 0123456789", 2, INK},
    {RUSSIAN_CAPITALS.c_str(), 2, INK},
    {RUSSIAN_SMALL.c_str(), 2, INK},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 2, INK},
    {"abcdefghijklmnopqrstuvwxyz", 2, INK},
    {"!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~", 2, INK},
    {WIDE.c_str(), 2, INK},
    {LOOKALIKES.c_str(), 2, INK},
    {FRAME_TOP, 2, INK},
    {FRAME_MIDDLE, 2, INK},
    {FRAME_CROSS, 2, INK},
    {FRAME_INNER, 2, INK},
    {FRAME_BOTTOM, 2, INK},
};

// Only the low four bits count, so the index stays inside the string: 10 gives 'A', 16 gives '0'.
char hexDigit(int value) {
    return "0123456789ABCDEF"[value & 15];
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: font-sheet OUT.png\n");
        return 2;
    }

    // The grid starts at (52, 34), which leaves room for the labels on its left and above it.
    const int gridX = MARGIN + ROW_LABEL_WIDTH;
    const int gridY = MARGIN + COLUMN_LABEL_HEIGHT;
    int width = gridX + GRID_SIZE + MARGIN;
    int height = gridY + GRID_SIZE + MARGIN;
    const int samplesY = height + GLYPH_SIZE; // a caption line above the samples
    height = samplesY + GLYPH_SIZE + 4;
    // This pass only measures, and its steps must match the drawing loop at the end. The width
    // grows only for a line that does not fit beside both margins; the longest here needs 584 of
    // the 593 pixels the grid already takes.
    for (const Sample& sample : SAMPLES) {
        const int lineWidth = static_cast<int>(sample.bytes.size()) * GLYPH_SIZE * sample.zoom;
        if (MARGIN + lineWidth + MARGIN > width) width = MARGIN + lineWidth + MARGIN;
        height += GLYPH_SIZE * sample.zoom + 4;
    }
    height += MARGIN;

    Canvas canvas(width, height);
    canvas.fill(0, 0, width, height, BACKGROUND);

    for (int i = 0; i < 16; ++i) {
        const char column[] = {hexDigit(i), 0};
        // Centres the 16-pixel digit over its 32-pixel cell: for column 3, 52 + 1 + 99 + 8 = 160.
        canvas.text(column, gridX + 1 + i * (CELL + 1) + (CELL - GLYPH_SIZE * LABEL_ZOOM) / 2,
                    MARGIN, LABEL_ZOOM, LABEL);
        // The label is the code of the row's first glyph, such as "A0"; the closing zero ends the
        // string for text.
        const char row[] = {hexDigit(i), '0', 0};
        canvas.text(row, MARGIN, gridY + 1 + i * (CELL + 1) + (CELL - GLYPH_SIZE * LABEL_ZOOM) / 2,
                    LABEL_ZOOM, LABEL);
    }

    // The whole square is filled with the line colour first; the cells painted over it leave
    // one-pixel lines between them.
    canvas.fill(gridX, gridY, GRID_SIZE, GRID_SIZE, GRID_LINE);
    for (int code = 0; code < 256; ++code) {
        // The low hex digit picks the column and the high one the row: code 0x41 goes to column 1,
        // row 4, at (86, 167).
        const int x = gridX + 1 + (code % 16) * (CELL + 1);
        const int y = gridY + 1 + (code / 16) * (CELL + 1);
        // The paper goes down before the glyph, which paints only its inked pixels.
        canvas.fill(x, y, CELL, CELL, CELL_PAPER);
        canvas.glyph(static_cast<uint8_t>(code), x, y, ZOOM, INK);
    }

    canvas.text("Samples at 1:1 and 2:1", MARGIN, samplesY, 1, CAPTION);
    // Starts below the caption at the height where the measuring pass began to add lines, so the
    // last sample ends above the bottom margin.
    int y = samplesY + GLYPH_SIZE + 4;
    for (const Sample& sample : SAMPLES) {
        canvas.text(sample.bytes, MARGIN, y, sample.zoom, sample.ink);
        y += GLYPH_SIZE * sample.zoom + 4;
    }

    // A failed write exits with 1, wrong usage with 2.
    if (!png_write_rgb(argv[1], canvas.data(), canvas.width(), canvas.height())) {
        std::fprintf(stderr, "font-sheet: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
