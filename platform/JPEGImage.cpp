#include "platform/JPEGImage.h"

#include "platform/Exception.h"
#include "platform/JpegDecode.h"

#include <cstring>

namespace {

using BitmapHandle = TJPEGImage::BitmapHandle;
using PaletteHandle = TJPEGImage::PaletteHandle;

TJPEGPixelFormat g_defaultPixelFormat = pf24bit;

struct MemoryDC {
    HDC dc;
    explicit MemoryDC(HDC like) : dc(CreateCompatibleDC(like)) {}
    ~MemoryDC()
    {
        if (dc) DeleteDC(dc);
    }
    MemoryDC(const MemoryDC&) = delete;
    MemoryDC& operator=(const MemoryDC&) = delete;
};

struct ScreenDC {
    HDC dc = GetDC(nullptr);
    ~ScreenDC()
    {
        if (dc) ReleaseDC(nullptr, dc);
    }
};

// A top-down DIB section holding the decoded rows (whose stride already matches a DIB's).
BitmapHandle MakeBitmap(const jpegdecode::Image& img, int bitCount)
{
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[256];
    } info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = img.width;
    info.header.biHeight = -img.height;
    info.header.biPlanes = 1;
    info.header.biBitCount = static_cast<WORD>(bitCount);
    info.header.biCompression = BI_RGB;
    info.header.biClrUsed = static_cast<DWORD>(img.palette.size());
    for (std::size_t i = 0; i < img.palette.size(); ++i)
        info.colours[i] = RGBQUAD{img.palette[i].b, img.palette[i].g, img.palette[i].r, 0};

    void* bits = nullptr;
    BitmapHandle bitmap(CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits,
                                         nullptr, 0));
    if (!bitmap || !bits) throw EOutOfResources("Not enough resources to hold the picture");
    std::memcpy(bits, img.pixels.data(), img.pixels.size());
    GdiFlush();
    return bitmap;
}

PaletteHandle MakePalette(const std::vector<jpegdecode::Rgb>& colours)
{
    std::vector<std::uint8_t> buffer(sizeof(LOGPALETTE) + colours.size() * sizeof(PALETTEENTRY));
    auto* logical = reinterpret_cast<LOGPALETTE*>(buffer.data());
    logical->palVersion = 0x300;
    logical->palNumEntries = static_cast<WORD>(colours.size());
    for (std::size_t i = 0; i < colours.size(); ++i)
        logical->palPalEntry[i] = PALETTEENTRY{colours[i].r, colours[i].g, colours[i].b, 0};
    PaletteHandle palette(CreatePalette(logical));
    if (!palette) throw EOutOfResources("Not enough resources for the picture's palette");
    return palette;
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

    BitmapHandle bitmap = MakeBitmap(img, paletted ? 8 : 24);
    PaletteHandle palette = paletted ? MakePalette(img.palette) : PaletteHandle{};
    bitmap_ = std::move(bitmap);
    palette_ = std::move(palette);
    width_ = img.width;
    height_ = img.height;
}

void TJPEGImage::Draw(HDC dc, int x, int y) const
{
    if (!bitmap_) return;
    HPALETTE oldPalette = nullptr;
    if (palette_) {
        oldPalette = SelectPalette(dc, palette_.get(), FALSE);
        RealizePalette(dc);
    }
    {
        MemoryDC source(dc);
        if (source.dc) {
            HGDIOBJ old = SelectObject(source.dc, bitmap_.get());
            BitBlt(dc, x, y, width_, height_, source.dc, 0, 0, SRCCOPY);
            SelectObject(source.dc, old);
        }
    }
    if (oldPalette) SelectPalette(dc, oldPalette, FALSE);
}

TJPEGPixelFormat PixelFormatForScreenDepth(int bitsPerPixel)
{
    return bitsPerPixel <= 8 ? pf8bit : pf24bit;
}

void RegisterJPEGImage()
{
    int depth = 24;
    {
        ScreenDC screen;
        if (screen.dc) depth = GetDeviceCaps(screen.dc, BITSPIXEL) * GetDeviceCaps(screen.dc, PLANES);
    }
    TJPEGImage::SetDefaultPixelFormat(PixelFormatForScreenDepth(depth));
    RegisterPictureClass("TJPEGImage", {"jpeg", "jpg"},
                         []() -> std::unique_ptr<TGraphic> { return std::make_unique<TJPEGImage>(); });
}
