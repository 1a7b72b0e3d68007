#pragma once
#include <cstdint>

// A picture of 24-bit pixels (blue, green, red bytes), rows top down, `stride` bytes apart.
struct Bgr24View {
    const std::uint8_t* pixels;
    int width, height, stride;
};

// Scales `from` to `width` x `height` into `to` (rows `toStride` bytes apart) by area averaging:
// every target pixel is the mean of the source area it covers, weighted by how much of each source
// pixel lies in it. Smooth when enlarging by a fraction and when reducing alike; an integer
// enlargement repeats pixels exactly.
void ResampleBgr24(const Bgr24View& from, std::uint8_t* to, int width, int height, int toStride);
