// Placeholder until the glyphs are drawn.
#include "gfx/text.h"
const uint8_t builtinFont[3 + 256 * 8] = {8, 8, 0};
