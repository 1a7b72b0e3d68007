#include "platform/classlib/JPEGImage.h"

#include "platform/classlib/Exception.h"
#include "platform/system/DibSection.h"
#include "platform/picture/Dither.h"
#include "platform/picture/JpegDecode.h"
#include "platform/picture/Resample.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

TJPEGPixelFormat g_defaultPixelFormat = pf24bit;

// A top-down DIB section holding the decoded rows (whose stride already matches a DIB's).
UniqueBitmap MakeBitmap(const jpegdecode::Image& img, int bitCount)
{
    std::vector<RGBQUAD> colours;
    for (const auto& c : img.palette) colours.push_back(RGBQUAD{c.b, c.g, c.r, 0});
    void* bits = nullptr;
    UniqueBitmap bitmap = TopDownDib(nullptr, img.width, img.height, bitCount, &bits, colours.data(),
                                     static_cast<DWORD>(colours.size()));
    if (!bitmap || !bits) throw EOutOfResources("Not enough resources to hold the picture");
    std::memcpy(bits, img.pixels.data(), img.pixels.size());
    GdiFlush();
    return bitmap;
}

UniquePalette MakePalette(const std::vector<jpegdecode::Rgb>& colours)
{
    std::vector<std::uint8_t> buffer(sizeof(LOGPALETTE) + colours.size() * sizeof(PALETTEENTRY));
    auto* logical = reinterpret_cast<LOGPALETTE*>(buffer.data());
    logical->palVersion = 0x300;
    logical->palNumEntries = static_cast<WORD>(colours.size());
    for (std::size_t i = 0; i < colours.size(); ++i)
        logical->palPalEntry[i] = PALETTEENTRY{colours[i].r, colours[i].g, colours[i].b, 0};
    UniquePalette palette(CreatePalette(logical));
    if (!palette) throw EOutOfResources("Not enough resources for the picture's palette");
    return palette;
}

// The colours to dither to where dc's screen does not show `palette` as realized: Wine's 8-bit
// screens answer GetNearestColor with a few dozen colours whatever a program realizes, and the X
// colour map behind them, which other clients fill, shows most of even those as others (the
// banner came out one dark green, or purple after another instance). Empty when the screen
// shows `palette` itself, each colour within a few steps.
std::vector<jpegdecode::Rgb> ColoursShownInstead(HDC dc, HPALETTE palette)
{
    PALETTEENTRY entries[256];
    const UINT n = GetPaletteEntries(palette, 0, 256, entries);
    long error = 0;
    for (UINT i = 0; i < n; ++i) {
        const COLORREF got = GetNearestColor(dc, RGB(entries[i].peRed, entries[i].peGreen, entries[i].peBlue));
        if (got == CLR_INVALID) return {};
        error += std::abs(GetRValue(got) - entries[i].peRed) + std::abs(GetGValue(got) - entries[i].peGreen) +
                 std::abs(GetBValue(got) - entries[i].peBlue);
    }
    if (n == 0 || error <= 12L * static_cast<long>(n)) return {};
    return jpegdecode::ColoursEveryScreenShows();
}

}

TJPEGImage::TJPEGImage() : pixelFormat_(g_defaultPixelFormat) {}

TJPEGPixelFormat TJPEGImage::DefaultPixelFormat() { return g_defaultPixelFormat; }

void TJPEGImage::SetDefaultPixelFormat(TJPEGPixelFormat format) { g_defaultPixelFormat = format; }

void TJPEGImage::SetPixelFormat(TJPEGPixelFormat format)
{
    if (format == pixelFormat_) return;
    const TJPEGPixelFormat previous = pixelFormat_;
    pixelFormat_ = format;
    try {
        if (!data_.empty()) Decode();
    } catch (...) {
        pixelFormat_ = previous;
        throw;
    }
}

void TJPEGImage::LoadFromBytes(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> previous = std::move(data_);
    data_.assign(data, data + size);
    try {
        Decode();
    } catch (...) {
        data_ = std::move(previous);
        throw;
    }
}

// Decodes data_ in the current format; the old picture stays until the new one is complete.
void TJPEGImage::Decode()
{
    const bool paletted = pixelFormat_ == pf8bit;
    jpegdecode::Image img;
    const jpegdecode::Result r =
        jpegdecode::Decode(data_.data(), data_.size(),
                           paletted ? jpegdecode::Output::Palette236 : jpegdecode::Output::Bgr24, img);
    if (!r.ok) throw EInvalidGraphic("Damaged picture data: " + r.error);

    UniqueBitmap bitmap = MakeBitmap(img, paletted ? 8 : 24);
    UniquePalette palette = paletted ? MakePalette(img.palette) : UniquePalette{};
    bitmap_ = std::move(bitmap);
    palette_ = std::move(palette);
    shown_.reset();
    shownColours_.clear();
    scaled_.reset();
    scaledSize_ = SIZE{0, 0};
    width_ = img.width;
    height_ = img.height;
}

// The 236-colour picture where dc's screen shows its palette; else the picture dithered afresh to
// the colours that screen shows, so that the title and marks stay apart from their background.
HBITMAP TJPEGImage::ShownBitmap(HDC dc) const
{
    if (!palette_) return bitmap_.get();
    const std::vector<jpegdecode::Rgb> colours = ColoursShownInstead(dc, palette_.get());
    if (colours.empty()) return bitmap_.get();
    std::vector<COLORREF> key;
    for (const jpegdecode::Rgb& c : colours) key.push_back(RGB(c.r, c.g, c.b));
    if (!shown_ || key != shownColours_) {
        jpegdecode::Image bgr;
        if (!jpegdecode::Decode(data_.data(), data_.size(), jpegdecode::Output::Bgr24, bgr).ok) return bitmap_.get();
        const jpegdecode::Image dithered = jpegdecode::DitherTo(bgr, colours);
        if (dithered.pixels.empty()) return bitmap_.get();
        shown_ = MakeBitmap(dithered, 8);
        shownColours_ = key;
    }
    return shown_.get();
}

void TJPEGImage::Draw(HDC dc, int x, int y) const
{
    if (!bitmap_) return;
    PaletteScope palette(dc, palette_.get());
    UniqueMemoryDc source(CreateCompatibleDC(dc));
    if (!source) return;
    HBITMAP shown = ShownBitmap(dc);
    SelectGuard select(source.get(), shown);
    // The picture dithered to the colours every screen shows goes through the default palette,
    // which holds them: matched through the picture's own they fell on its colours again.
    const PaletteScope defaults(dc, shown != bitmap_.get() ? static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)) : nullptr,
                                false);
    BitBlt(dc, x, y, width_, height_, source.get(), 0, 0, SRCCOPY);
}

void TJPEGImage::StretchDraw(HDC dc, const RECT& r) const
{
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (!bitmap_ || w <= 0 || h <= 0) return;
    if (palette_) {
        TGraphic::StretchDraw(dc, r);
        return;
    }
    if (!scaled_ || scaledSize_.cx != w || scaledSize_.cy != h) {
        DIBSECTION own{};
        if (GetObjectW(bitmap_.get(), sizeof(own), &own) != sizeof(own) || !own.dsBm.bmBits) return;
        void* bits = nullptr;
        UniqueBitmap scaled = TopDownDib(nullptr, w, h, 24, &bits);
        if (!scaled || !bits) return;
        GdiFlush();
        ResampleBgr24({static_cast<const std::uint8_t*>(own.dsBm.bmBits), width_, height_, own.dsBm.bmWidthBytes},
                      static_cast<std::uint8_t*>(bits), w, h, (w * 3 + 3) & ~3);
        scaled_ = std::move(scaled);
        scaledSize_ = SIZE{w, h};
    }
    UniqueMemoryDc source(CreateCompatibleDC(dc));
    if (!source) return;
    SelectGuard select(source.get(), scaled_.get());
    BitBlt(dc, r.left, r.top, w, h, source.get(), 0, 0, SRCCOPY);
}

TJPEGPixelFormat PixelFormatForScreenDepth(int bitsPerPixel)
{
    return bitsPerPixel <= 8 ? pf8bit : pf24bit;
}

void RegisterJPEGImage()
{
    int depth = 24;
    {
        WindowDc screen(nullptr);
        if (screen.get()) depth = GetDeviceCaps(screen.get(), BITSPIXEL) * GetDeviceCaps(screen.get(), PLANES);
    }
    TJPEGImage::SetDefaultPixelFormat(PixelFormatForScreenDepth(depth));
    RegisterPictureClass("TJPEGImage", {"jpeg", "jpg"},
                         []() -> std::unique_ptr<TGraphic> { return std::make_unique<TJPEGImage>(); });
}
