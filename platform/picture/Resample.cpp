#include "platform/picture/Resample.h"
#include <algorithm>
#include <vector>

namespace {

// For each target index along one axis, the source indices it covers and their weights (summing
// to one), from the overlap of [i, i + 1) * source / target with each source pixel.
struct Tap {
    int index;
    double weight;
};
std::vector<std::vector<Tap>> Taps(int source, int target)
{
    std::vector<std::vector<Tap>> taps(static_cast<std::size_t>(target));
    const double scale = static_cast<double>(source) / target;
    for (int i = 0; i < target; ++i) {
        const double from = i * scale, to = (i + 1) * scale;
        for (int s = static_cast<int>(from); s < source && s < to; ++s) {
            const double overlap = std::min<double>(to, s + 1) - std::max<double>(from, s);
            if (overlap > 1e-9) taps[static_cast<std::size_t>(i)].push_back({s, overlap / scale});
        }
    }
    return taps;
}

}  // namespace

void ResampleBgr24(const Bgr24View& from, std::uint8_t* to, int width, int height, int toStride)
{
    if (from.width <= 0 || from.height <= 0 || width <= 0 || height <= 0) return;
    const auto across = Taps(from.width, width), down = Taps(from.height, height);
    // Across first, into one row of sums per source row; then down.
    std::vector<double> rows(static_cast<std::size_t>(from.height) * width * 3);
    for (int y = 0; y < from.height; ++y) {
        const std::uint8_t* src = from.pixels + static_cast<std::size_t>(y) * from.stride;
        double* row = rows.data() + static_cast<std::size_t>(y) * width * 3;
        for (int x = 0; x < width; ++x)
            for (const Tap& t : across[static_cast<std::size_t>(x)])
                for (int c = 0; c < 3; ++c) row[x * 3 + c] += t.weight * src[t.index * 3 + c];
    }
    for (int y = 0; y < height; ++y) {
        std::uint8_t* dst = to + static_cast<std::size_t>(y) * toStride;
        for (int x = 0; x < width * 3; ++x) {
            double v = 0;
            for (const Tap& t : down[static_cast<std::size_t>(y)])
                v += t.weight * rows[static_cast<std::size_t>(t.index) * width * 3 + x];
            dst[x] = static_cast<std::uint8_t>(std::clamp(v + 0.5, 0.0, 255.0));
        }
    }
}
