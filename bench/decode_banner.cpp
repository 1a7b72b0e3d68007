// The banner decoded by libjpeg, timed the same way in every build. One line of key=value pairs,
// medians in microseconds over rounds of decodes:
//   decode24_us, decode8_us   jpegdecode::Decode to 24-bit BGR and to the 236-colour palette
//   load24_us, load8_us       the whole picture load (decode, DIB section, palette) of TJPEGImage
//   warm24_us, warm8_us       Decode again after all of the above (caches and allocator warm)
//   first_us                  the first decode of the process, as at the program's start
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include "platform/classlib/JPEGImage.h"
#include "platform/picture/JpegDecode.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes BannerJpeg()
{
    HMODULE self = GetModuleHandleA(nullptr);
    HRSRC info = FindResourceA(self, "BANNER", MAKEINTRESOURCEA(10) /* RT_RCDATA */);
    if (!info) return {};
    const auto* p = static_cast<const std::uint8_t*>(LockResource(LoadResource(self, info)));
    const DWORD size = SizeofResource(self, info);
    if (!p || size < 1u + p[0] + 4u) return {};
    return Bytes(p + 1 + p[0] + 4, p + size);
}

double Now()
{
    static const double perUs = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return double(f.QuadPart) / 1e6;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return double(t.QuadPart) / perUs;
}

// The median over `rounds` of the mean time of `per` calls.
double Median(const std::function<bool()>& once, int rounds = 11, int per = 50)
{
    std::vector<double> means;
    for (int r = 0; r < rounds; ++r) {
        const double start = Now();
        for (int i = 0; i < per; ++i)
            if (!once()) return -1;
        means.push_back((Now() - start) / per);
    }
    std::sort(means.begin(), means.end());
    return means[means.size() / 2];
}

}  // namespace

int main()
{
    const Bytes jpeg = BannerJpeg();
    if (jpeg.empty()) {
        std::fprintf(stderr, "no BANNER resource\n");
        return 1;
    }
    auto decode = [&jpeg](jpegdecode::Output output) {
        return [&jpeg, output] {
            jpegdecode::Image image;
            return jpegdecode::Decode(jpeg.data(), jpeg.size(), output, image).ok;
        };
    };
    auto load = [&jpeg](TJPEGPixelFormat format) {
        return [&jpeg, format] {
            TJPEGImage image;
            image.SetPixelFormat(format);
            image.LoadFromBytes(jpeg.data(), jpeg.size());
            return image.Bitmap() != nullptr;
        };
    };

    const double start = Now();
    if (!decode(jpegdecode::Output::Bgr24)()) {
        std::fprintf(stderr, "the banner does not decode\n");
        return 1;
    }
    const double first = Now() - start;

    const double decode24 = Median(decode(jpegdecode::Output::Bgr24));
    const double decode8 = Median(decode(jpegdecode::Output::Palette236));
    const double load24 = Median(load(pf24bit));
    const double load8 = Median(load(pf8bit));
    const double warm24 = Median(decode(jpegdecode::Output::Bgr24));
    const double warm8 = Median(decode(jpegdecode::Output::Palette236));

    std::printf("first_us=%.1f decode24_us=%.1f decode8_us=%.1f load24_us=%.1f load8_us=%.1f warm24_us=%.1f "
                "warm8_us=%.1f\n",
                first, decode24, decode8, load24, load8, warm24, warm8);
    return 0;
}
