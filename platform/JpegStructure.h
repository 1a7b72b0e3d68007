#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// A JFIF file's structure read from its markers, without decoding a pixel: the frame header and
// whether every segment is whole, from the start-of-image marker through at least one scan to the
// end-of-image marker. For a decoder that would otherwise take a damaged file as it comes
// (Windows Imaging Component decodes the whole picture at open, at any size the header claims,
// and shows a cut file padded with grey).
namespace jpegdecode {

struct Frame {
    int width = 0;
    int height = 0;
    int components = 0;
    int precision = 0;
    int process = 0;  // the SOF marker's low byte: 0 baseline, 1 extended, 2 progressive
};

// Empty when the structure is sound, `frame` then filled in; otherwise why not, in libjpeg's
// words where libjpeg has them. Refuses pictures larger than kMaxPixels, other precisions than 8
// bits, and colour models other than grey (one component) and three-component colour.
std::string CheckStructure(const std::uint8_t* data, std::size_t size, Frame& frame);

}
