#pragma once
#include "platform/system/Handles.h"
#include "platform/classlib/Picture.h"

#include <cstdint>
#include <memory>
#include <vector>

// What a JPEG picture is decoded to: true colour, or the 236-colour palette with dithering for
// displays of 8 bits per pixel or fewer.
enum TJPEGPixelFormat { pf24bit, pf8bit };

// A JPEG (JFIF) picture decoded with libjpeg into a DIB section.
class TJPEGImage : public TGraphic {
public:
    TJPEGImage();

    // The format new images decode to; RegisterJPEGImage sets it from the screen depth.
    static TJPEGPixelFormat DefaultPixelFormat();
    static void SetDefaultPixelFormat(TJPEGPixelFormat format);
    // The format for this image; a picture already loaded is decoded again. The program keeps the
    // default; the tests decode the banner both ways through these.
    TJPEGPixelFormat PixelFormat() const { return pixelFormat_; }
    void SetPixelFormat(TJPEGPixelFormat format);

    void LoadFromBytes(const std::uint8_t* data, std::size_t size) override;
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    // Selects and realizes the palette (8-bit pictures) into dc, then copies the pixels; where dc's
    // screen cannot show that palette (it answers other colours), the picture dithered to the
    // colours it does show.
    void Draw(HDC dc, int x, int y) const override;
    // True colour: resampled by area averaging into a bitmap of that size, made on the first
    // drawing at a size and kept for the next ones. 8-bit pictures are stretched by the platform.
    void StretchDraw(HDC dc, const RECT& r) const override;
    HPALETTE Palette() const override { return palette_.get(); }
    // The decoded pixels: a top-down DIB section of 24 or 8 bits per pixel (the tests read them).
    HBITMAP Bitmap() const { return bitmap_.get(); }

private:
    void Decode();
    HBITMAP ShownBitmap(HDC dc) const;

    TJPEGPixelFormat pixelFormat_;
    std::vector<std::uint8_t> data_;  // kept so that a change of format can decode again
    int width_ = 0;
    int height_ = 0;
    UniqueBitmap bitmap_;
    UniquePalette palette_;
    mutable UniqueBitmap shown_;   // 8-bit pictures: dithered to shownColours_, a screen's own
    mutable std::vector<COLORREF> shownColours_;
    mutable UniqueBitmap scaled_;  // the picture at scaledSize_, for StretchDraw
    mutable SIZE scaledSize_{0, 0};
};

// The decoding format for a screen of this many bits per pixel.
TJPEGPixelFormat PixelFormatForScreenDepth(int bitsPerPixel);

// Start-up: sets the decoding default from the screen depth and registers "TJPEGImage" with the
// extensions "jpeg" and "jpg". Must run before any form with a JPEG picture is created.
void RegisterJPEGImage();
