/*
 * Turns a 24-bit picture into indices into a short colour list, spreading each pixel's error over
 * its neighbours. DitherTo works left to right and top to bottom, asking Nearest for each pixel's
 * colour. The errors travel in two row buffers, which swap after each row.
 */
#include "platform/picture/Dither.h"

#include <algorithm>
#include <cstddef>

namespace jpegdecode {

namespace {

int Nearest(const std::vector<Rgb>& colours, int r, int g, int b)
{
    int best = 0;
    long bestDistance = -1;
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const long dr = r - colours[i].r, dg = g - colours[i].g, db = b - colours[i].b;
        // Weighted as the eye weighs them, green most.
        const long d = 3 * dr * dr + 6 * dg * dg + db * db;
        // Strictly less, so of equally distant colours the earliest wins; -1 marks that none has
        // been measured yet.
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

}  // namespace

Image DitherTo(const Image& bgr, const std::vector<Rgb>& colours)
{
    Image out;
    // With more than 256 colours an index would not fit its byte; such input gives an empty image.
    if (colours.empty() || colours.size() > 256 || bgr.width <= 0 || bgr.height <= 0) return out;
    out.width = bgr.width;
    out.height = bgr.height;
    out.stride = (bgr.width + 3) & ~3;
    out.pixels.assign(static_cast<std::size_t>(out.stride) * out.height, 0);
    out.palette = colours;
    // The error carried to this row and the next, per channel, in sixteenths.
    const std::size_t w = static_cast<std::size_t>(bgr.width);
    // One spare pixel at each end lets the shares for x - 1 and x + 1 be written without edge
    // tests; what lands there is never read.
    std::vector<int> here((w + 2) * 3, 0), next((w + 2) * 3, 0);
    for (int y = 0; y < bgr.height; ++y) {
        std::fill(next.begin(), next.end(), 0);
        const std::uint8_t* row = bgr.pixels.data() + static_cast<std::size_t>(y) * bgr.stride;
        for (std::size_t x = 0; x < w; ++x) {
            int want[3];
            for (int c = 0; c < 3; ++c)
                want[c] = std::clamp(row[3 * x + 2 - c] + here[(x + 1) * 3 + c] / 16, 0, 255);  // r, g, b
            const int i = Nearest(colours, want[0], want[1], want[2]);
            out.pixels[static_cast<std::size_t>(y) * out.stride + x] = static_cast<std::uint8_t>(i);
            const int got[3] = {colours[i].r, colours[i].g, colours[i].b};
            for (int c = 0; c < 3; ++c) {
                // In the first row, a grey of 100 shown as 128 leaves -28; the next pixel gets 7 *
                // -28 / 16, cut to -12, so a 100 there is matched as 88.
                const int e = want[c] - got[c];
                here[(x + 2) * 3 + c] += 7 * e;
                next[x * 3 + c] += 3 * e;
                next[(x + 1) * 3 + c] += 5 * e;
                next[(x + 2) * 3 + c] += e;
            }
        }
        std::swap(here, next);
    }
    return out;
}

const std::vector<Rgb>& ColoursEveryScreenShows()
{
    static const std::vector<Rgb> colours = {
        {0, 0, 0},     {128, 128, 128}, {255, 255, 255}, {255, 0, 0},   {0, 255, 0},
        {0, 0, 255},   {255, 255, 0},   {255, 0, 255},   {0, 255, 255},
    };
    return colours;
}

}  // namespace jpegdecode
