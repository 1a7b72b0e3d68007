// Decoding the main window's banner: libjpeg alone, and the whole picture load (decode, DIB
// section, palette) through TJPEGImage and the picture stream, on both the 24-bit path and the
// 8-bit path (236 colours, dithered) that palette displays take.
#include "bench/benchmark.h"

#ifndef NOMINMAX
#define NOMINMAX  // std::min and std::max, not the macros
#endif
#include <windows.h>

#include <cstdint>
#include <vector>

#include "platform/classlib/JPEGImage.h"
#include "platform/picture/JpegDecode.h"
#include "platform/classlib/Picture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The BANNER resource linked into this program: the picture stream the layout carries.
const Bytes& BannerStream()
{
    static const Bytes stream = [] {
        HMODULE self = GetModuleHandleA(nullptr);
        HRSRC info = FindResourceA(self, "BANNER", MAKEINTRESOURCEA(10) /* RT_RCDATA */);
        if (!info) return Bytes{};
        const auto* p = static_cast<const std::uint8_t*>(LockResource(LoadResource(self, info)));
        return p ? Bytes(p, p + SizeofResource(self, info)) : Bytes{};
    }();
    return stream;
}

// The JFIF bytes after the stream's length byte, class name and byte count.
Bytes BannerJpeg()
{
    const Bytes& s = BannerStream();
    if (s.empty() || s.size() < 1u + s[0] + 4u) return {};
    return Bytes(s.begin() + 1 + s[0] + 4, s.end());
}

void BM_DecodeBanner(benchmark::State& state, jpegdecode::Output output)
{
    const Bytes jpeg = BannerJpeg();
    if (jpeg.empty()) {
        state.SkipWithError("no BANNER resource");
        return;
    }
    for (auto _ : state) {
        jpegdecode::Image image;
        const jpegdecode::Result r = jpegdecode::Decode(jpeg.data(), jpeg.size(), output, image);
        if (!r.ok) {
            state.SkipWithError(r.error.c_str());
            break;
        }
        benchmark::DoNotOptimize(image.pixels.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * jpeg.size()));
}
BENCHMARK_CAPTURE(BM_DecodeBanner, 24bit, jpegdecode::Output::Bgr24)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DecodeBanner, 8bit, jpegdecode::Output::Palette236)->Unit(benchmark::kMicrosecond);

void BM_LoadBanner(benchmark::State& state, TJPEGPixelFormat format)
{
    const Bytes jpeg = BannerJpeg();
    if (jpeg.empty()) {
        state.SkipWithError("no BANNER resource");
        return;
    }
    for (auto _ : state) {
        TJPEGImage image;
        image.SetPixelFormat(format);
        image.LoadFromBytes(jpeg.data(), jpeg.size());
        benchmark::DoNotOptimize(image.Bitmap());
    }
}
BENCHMARK_CAPTURE(BM_LoadBanner, 24bit, pf24bit)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LoadBanner, 8bit, pf8bit)->Unit(benchmark::kMicrosecond);

// What the form loader does with the stored stream at start-up, at this screen's default format.
void BM_BannerPictureStream(benchmark::State& state)
{
    RegisterJPEGImage();
    const Bytes& stream = BannerStream();
    for (auto _ : state) {
        TPicture picture;
        picture.LoadFromStream(stream.data(), stream.size());
        benchmark::DoNotOptimize(picture.Graphic());
    }
    state.SetLabel(TJPEGImage::DefaultPixelFormat() == pf8bit ? "8-bit screen" : "24-bit screen");
}
BENCHMARK(BM_BannerPictureStream)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
