#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The decoder behind TJPEGImage: libjpeg, in every build (JpegDecode.cpp, which includes
// jpeglib.h and never <windows.h>: the two disagree on `boolean`). This header includes neither.
namespace jpegdecode {

// The largest picture the decoder takes, checked from the header before any buffer of the
// picture's size exists: damaged headers can claim up to 65500 x 65500.
constexpr unsigned long long kMaxPixels = 64ull * 1024 * 1024;

enum class Output {
    Bgr24,       // 3 bytes a pixel, blue first, the order a 24-bit DIB wants
    Palette236,  // 1 byte a pixel, an index into a palette of at most 236 colours, dithered
};

// Palette size for the 8-bit path: 256 less the 20 colours a palette display keeps for itself.
constexpr int kPaletteColours = 236;

struct Rgb {
    std::uint8_t r, g, b;
};

struct Image {
    int width = 0;
    int height = 0;
    int stride = 0;                    // bytes a row, padded to 4 as DIB rows are
    std::vector<std::uint8_t> pixels;  // height rows, top row first
    std::vector<Rgb> palette;          // Palette236 only
};

struct Result {
    bool ok = false;
    std::string error;  // the decoder's own text when !ok
};

// Decodes a complete JFIF file held in memory. Never ends the process and never throws for bad
// data: a decoder error (or a file that ends early) comes back as !ok with its message; the
// decoder's objects are released on every path.
Result Decode(const std::uint8_t* data, std::size_t size, Output output, Image& image);

}
