#pragma once
// Test helpers for pictures: the banner as linked into the test program, picture streams built by
// hand, and a 24-bit canvas to draw on and read pixels back from.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace testpics {

using Bytes = std::vector<std::uint8_t>;

// The BANNER resource: the picture stream the main window's layout carries.
inline Bytes BannerStream()
{
    HMODULE self = GetModuleHandleA(nullptr);
    HRSRC info = FindResourceA(self, "BANNER", MAKEINTRESOURCEA(10) /* RT_RCDATA */);
    if (!info) return {};
    HGLOBAL loaded = LoadResource(self, info);
    const auto* p = static_cast<const std::uint8_t*>(LockResource(loaded));
    return p ? Bytes(p, p + SizeofResource(self, info)) : Bytes{};
}

// The JFIF file inside the banner's stream (after the length byte, the name and the count).
inline Bytes BannerJpeg()
{
    Bytes s = BannerStream();
    if (s.empty() || s.size() < 1u + s[0] + 4u) return {};
    return Bytes(s.begin() + 1 + s[0] + 4, s.end());
}

// A picture stream: length byte, class name, 32-bit little-endian count, data. `count` overrides
// the real byte count when given, to build damaged streams.
inline Bytes MakeStream(const std::string& className, const Bytes& data, long long count = -1)
{
    const auto n = static_cast<std::uint32_t>(count < 0 ? static_cast<long long>(data.size()) : count);
    Bytes s(1 + className.size() + 4 + data.size());
    s[0] = static_cast<std::uint8_t>(className.size());
    std::copy(className.begin(), className.end(), s.begin() + 1);
    for (int k = 0; k < 4; ++k) s[1 + className.size() + k] = static_cast<std::uint8_t>(n >> (8 * k));
    std::copy(data.begin(), data.end(), s.begin() + 1 + className.size() + 4);
    return s;
}

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

inline int Distance(Rgb a, Rgb b)
{
    int d = std::abs(a.r - b.r);
    d = std::max(d, std::abs(a.g - b.g));
    return std::max(d, std::abs(a.b - b.b));
}

inline std::string ToString(Rgb c)
{
    return "RGB(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

// A white top-down 24-bit DIB section selected into a memory DC.
class Canvas {
public:
    Canvas(int width, int height) : width_(width), height_(height)
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        info.bmiHeader.biCompression = BI_RGB;
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
        old_ = SelectObject(dc_, bitmap_);
        stride_ = (width * 3 + 3) & ~3;
        std::fill(bits_, bits_ + static_cast<std::size_t>(stride_) * height, 0xFF);
    }
    ~Canvas()
    {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC DC() const { return dc_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    Rgb At(int x, int y) const
    {
        GdiFlush();
        const std::uint8_t* p = bits_ + static_cast<std::size_t>(y) * stride_ + x * 3;
        return Rgb{p[2], p[1], p[0]};
    }

private:
    int width_, height_, stride_ = 0;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    std::uint8_t* bits_ = nullptr;
};

}
