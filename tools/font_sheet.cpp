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

constexpr Rgb kBackground{18, 22, 30};
constexpr Rgb kCellPaper{34, 40, 54};
constexpr Rgb kGridLine{72, 80, 100};
constexpr Rgb kInk{255, 255, 255};
constexpr Rgb kLabel{236, 196, 84};
constexpr Rgb kCaption{140, 200, 255};

constexpr int kGlyphSize = 8;
constexpr int kZoom = 4;                  // the glyphs in the grid
constexpr int kLabelZoom = 2;             // the hex codes around the grid
constexpr int kCell = kGlyphSize * kZoom; // one glyph, without the grid line
constexpr int kMargin = 12;
constexpr int kRowLabelWidth = 2 * kGlyphSize * kLabelZoom + 8;
constexpr int kColumnLabelHeight = kGlyphSize * kLabelZoom + 6;
constexpr int kGridSize = 16 * (kCell + 1) + 1;

class Canvas {
  public:
    Canvas(int width, int height) : width_(width), height_(height), rgb_(3u * width * height) {}

    int width() const { return width_; }
    int height() const { return height_; }
    const uint8_t* data() const { return rgb_.data(); }

    void fill(int x, int y, int w, int h, Rgb colour) {
        for (int row = y; row < y + h; ++row)
            for (int column = x; column < x + w; ++column) put(column, row, colour);
    }

    // One glyph of the built-in font with its top left corner at (x, y), each pixel a
    // zoom x zoom square; the paper is left as it is.
    void glyph(uint8_t code, int x, int y, int zoom, Rgb ink) {
        const uint8_t* rows = builtin_glyph(static_cast<uint8_t>(code));
        for (int row = 0; row < kGlyphSize; ++row)
            for (int column = 0; column < kGlyphSize; ++column)
                if (rows[row] & (0x80 >> column))
                    fill(x + column * zoom, y + row * zoom, zoom, zoom, ink);
    }

    void text(std::string_view cp866Bytes, int x, int y, int zoom, Rgb ink) {
        for (char byte : cp866Bytes) {
            glyph(static_cast<uint8_t>(byte), x, y, zoom, ink);
            x += kGlyphSize * zoom;
        }
    }

  private:
    void put(int x, int y, Rgb colour) {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
        uint8_t* pixel = &rgb_[3u * (static_cast<unsigned>(y) * width_ + x)];
        pixel[0] = colour.r;
        pixel[1] = colour.g;
        pixel[2] = colour.b;
    }

    int width_;
    int height_;
    std::vector<uint8_t> rgb_;
};

struct Sample {
    std::string_view bytes;
    int zoom;
    Rgb ink;
};

constexpr auto kRussian = cp866("Кто там? Съешь же еще этих мягких французских булок");
constexpr auto kRussian1 = cp866("Кто там? Съешь же еще этих мягких");
constexpr auto kRussian2 = cp866("французских булок");
constexpr auto kRussianCapitals = cp866("АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ");
constexpr auto kRussianSmall = cp866("абвгдежзийклмнопрстуфхцчшщъыьэюя");
constexpr auto kWide = cp866("ЖЖ ФФ ЦЦ ШШ ЩЩ ЮЮ жж фф цц шш щщ юю");
constexpr auto kLookalikes = cp866("Il1| O0 З3 б6 Сс Оо Шш Кк Ээ Зз");

// A frame of double and single lines, a shaded bar and the blocks, in code page 866 bytes.
constexpr char kFrameTop[] = "\xC9\xCD\xCD\xD1\xCD\xCD\xBB \xDA\xC4\xC4\xC2\xC4\xC4\xBF "
                             "\xD5\xCD\xCD\xB8 \xD6\xC4\xC4\xB7";
constexpr char kFrameMiddle[] = "\xBA\xB0\xB1\xB3\xB2\xDB\xBA \xB3\xDC\xDF\xB3\xDD\xDE\xB3 "
                                "\xB3  \xB3 \xBA  \xBA";
constexpr char kFrameCross[] = "\xCC\xCD\xCD\xD8\xCD\xCD\xB9 \xC3\xC4\xC4\xC5\xC4\xC4\xB4 "
                               "\xC6\xCD\xCD\xB5 \xC7\xC4\xC4\xB6";
constexpr char kFrameInner[] = "\xC7\xC4\xC4\xD7\xC4\xC4\xB6 \xB3  \xB3  \xB3 "
                               "\xCE\xCB\xCA\xCE \xD7\xD2\xD0\xD7";
constexpr char kFrameBottom[] = "\xC8\xCD\xCD\xCF\xCD\xCD\xBC \xC0\xC4\xC4\xC1\xC4\xC4\xD9 "
                                "\xD4\xCD\xCD\xBE \xD3\xC4\xC4\xBD";

const Sample kSamples[] = {
    {kRussian.c_str(), 1, kInk},
    {"The quick brown fox jumps over the lazy dog 0123456789", 1, kInk},
    {kRussianCapitals.c_str(), 1, kInk},
    {kRussianSmall.c_str(), 1, kInk},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz", 1, kInk},
    {"!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~", 1, kInk},
    {kRussian1.c_str(), 2, kInk},
    {kRussian2.c_str(), 2, kInk},
    {"The quick brown fox jumps over", 2, kInk},
    {"the lazy dog 0123456789", 2, kInk},
    {kRussianCapitals.c_str(), 2, kInk},
    {kRussianSmall.c_str(), 2, kInk},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 2, kInk},
    {"abcdefghijklmnopqrstuvwxyz", 2, kInk},
    {"!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~", 2, kInk},
    {kWide.c_str(), 2, kInk},
    {kLookalikes.c_str(), 2, kInk},
    {kFrameTop, 2, kInk},
    {kFrameMiddle, 2, kInk},
    {kFrameCross, 2, kInk},
    {kFrameInner, 2, kInk},
    {kFrameBottom, 2, kInk},
};

char hexDigit(int value) {
    return "0123456789ABCDEF"[value & 15];
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: font-sheet OUT.png\n");
        return 2;
    }

    const int gridX = kMargin + kRowLabelWidth;
    const int gridY = kMargin + kColumnLabelHeight;
    int width = gridX + kGridSize + kMargin;
    int height = gridY + kGridSize + kMargin;
    const int samplesY = height + kGlyphSize; // a caption line above the samples
    height = samplesY + kGlyphSize + 4;
    for (const Sample& sample : kSamples) {
        const int lineWidth = static_cast<int>(sample.bytes.size()) * kGlyphSize * sample.zoom;
        if (kMargin + lineWidth + kMargin > width) width = kMargin + lineWidth + kMargin;
        height += kGlyphSize * sample.zoom + 4;
    }
    height += kMargin;

    Canvas canvas(width, height);
    canvas.fill(0, 0, width, height, kBackground);

    for (int i = 0; i < 16; ++i) {
        const char column[] = {hexDigit(i), 0};
        canvas.text(column, gridX + 1 + i * (kCell + 1) + (kCell - kGlyphSize * kLabelZoom) / 2,
                    kMargin, kLabelZoom, kLabel);
        const char row[] = {hexDigit(i), '0', 0};
        canvas.text(row, kMargin,
                    gridY + 1 + i * (kCell + 1) + (kCell - kGlyphSize * kLabelZoom) / 2, kLabelZoom,
                    kLabel);
    }

    canvas.fill(gridX, gridY, kGridSize, kGridSize, kGridLine);
    for (int code = 0; code < 256; ++code) {
        const int x = gridX + 1 + (code % 16) * (kCell + 1);
        const int y = gridY + 1 + (code / 16) * (kCell + 1);
        canvas.fill(x, y, kCell, kCell, kCellPaper);
        canvas.glyph(static_cast<uint8_t>(code), x, y, kZoom, kInk);
    }

    canvas.text("Samples at 1:1 and 2:1", kMargin, samplesY, 1, kCaption);
    int y = samplesY + kGlyphSize + 4;
    for (const Sample& sample : kSamples) {
        canvas.text(sample.bytes, kMargin, y, sample.zoom, sample.ink);
        y += kGlyphSize * sample.zoom + 4;
    }

    if (!png_write_rgb(argv[1], canvas.data(), canvas.width(), canvas.height())) {
        std::fprintf(stderr, "font-sheet: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
