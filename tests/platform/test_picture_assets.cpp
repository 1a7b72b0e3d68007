// The pictures the program carries: the banner (its format, its decoded pixels in true colour and on
// the 236-colour palette, the choice of format at start-up) and the application icon.
#include "platform/classlib/JPEGImage.h"
#include "platform/classlib/Picture.h"
#include "support/Pictures.h"
#include "support/gtest.h"

#include <cstring>
#include <algorithm>
#include <set>

using testpics::Bytes;
using testpics::Canvas;
using testpics::Distance;
using testpics::Rgb;
using testpics::ToString;

namespace {

constexpr int kW = 393, kH = 37;
constexpr Rgb kTop{250, 255, 249}, kBottom{239, 252, 232};
constexpr Rgb kBlue{62, 118, 192}, kGrey{152, 153, 152};
// Where the banner sits in the main window; drawing there also checks Draw's offset.
constexpr int kLeft = 8, kTopY = 8;

struct Box {
    int x0, x1, y0, y1;  // inclusive, picture coordinates
    // Both ends count as inside, so a box from 353 to 357 is five pixels wide.
    bool Has(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};
constexpr Box kTitle{7, 190, 3, 29}, kBar{353, 357, 19, 21}, kCross{372, 382, 12, 24};

// Blends from kTop to kBottom in integers, for rows 0 to kH - 1. Row 0 gives kTop itself. Red in
// row 18 is 250 + (-11 * 18 * 2 + 36) / 72 = 250 - 5 = 245.
Rgb Gradient(int y)
{
    auto mix = [y](int a, int b) { return a + ((b - a) * y * 2 + kH - 1) / (2 * (kH - 1)); };
    return Rgb{mix(kTop.r, kBottom.r), mix(kTop.g, kBottom.g), mix(kTop.b, kBottom.b)};
}

// The default format is shared by the whole process, and a graphic created during the load starts
// from it. Registration comes first because it sets that default from the screen and would undo
// the choice made here.
std::unique_ptr<TPicture> LoadBanner(TJPEGPixelFormat format)
{
    RegisterJPEGImage();
    const TJPEGPixelFormat saved = TJPEGImage::DefaultPixelFormat();
    TJPEGImage::SetDefaultPixelFormat(format);
    const Bytes stream = testpics::BannerStream();
    auto picture = std::make_unique<TPicture>();
    // The saved default goes back on both ways out, so a failed load does not change the format
    // for the tests that follow.
    try {
        picture->LoadFromStream(stream.data(), stream.size());
    } catch (...) {
        TJPEGImage::SetDefaultPixelFormat(saved);
        throw;
    }
    TJPEGImage::SetDefaultPixelFormat(saved);
    return picture;
}

// The picture drawn where the window puts it, on white.
struct Drawn {
    Canvas canvas{kLeft + kW + 8, kTopY + kH + 8};
    // Takes picture coordinates. The margin of 8 pixels on the four sides makes -1, kW and kH
    // readable: At(-1, 0) is canvas pixel (7, 8).
    Rgb At(int x, int y) const { return canvas.At(kLeft + x, kTopY + y); }
};

std::unique_ptr<Drawn> Draw(const TPicture& picture)
{
    auto d = std::make_unique<Drawn>();
    picture.Draw(d->canvas.DC(), kLeft, kTopY);
    return d;
}

// GetObjectW fills a whole DIBSECTION just for bitmaps that are DIB sections; for another bitmap
// it returns a smaller size, and the result is 0. A depth check through this function therefore
// also proves the kind of bitmap.
int BitsPerPixel(HBITMAP bitmap)
{
    DIBSECTION dib{};
    return GetObjectW(bitmap, sizeof dib, &dib) == sizeof dib ? dib.dsBmih.biBitCount : 0;
}

}

TEST(BannerAsset, IsABaselineJfifOf393x37WithThreeFullResolutionComponents)
{
    const Bytes stream = testpics::BannerStream();
    // The fixed part is 1 + 10 + 4 = 15 bytes: name length, name and count. The check guards the
    // fixed indexes below.
    ASSERT_GT(stream.size(), 15u);
    EXPECT_EQ(10, stream[0]);
    EXPECT_EQ("TJPEGImage", std::string(stream.begin() + 1, stream.begin() + 11));
    // The low byte comes first. The top byte is converted before its shift, because a value of 128
    // or more shifted by 24 does not fit a signed int.
    const std::uint32_t count = stream[11] | stream[12] << 8 | stream[13] << 16 | std::uint32_t(stream[14]) << 24;
    EXPECT_EQ(stream.size() - 15, count);

    const Bytes j = testpics::BannerJpeg();
    ASSERT_GT(j.size(), 4u);
    ASSERT_EQ(0xFF, j[0]);
    ASSERT_EQ(0xD8, j[1]);
    bool jfif = false, sof0 = false;
    std::size_t i = 2;
    // Starts behind the two-byte start marker and walks from segment to segment. The bound keeps
    // the marker and its length readable, and the walk stops at the scan header 0xDA, since the
    // compressed data behind it has no length to step by.
    while (i + 4 <= j.size() && j[i] == 0xFF && j[i + 1] != 0xDA) {
        const int marker = j[i + 1];
        // JPEG stores lengths high byte first. The length counts its own two bytes but not the
        // marker, so a segment of length 16 is stepped over with 2 + 16 = 18 bytes.
        const std::size_t length = j[i + 2] << 8 | j[i + 3];
        const std::uint8_t* seg = j.data() + i + 4;
        // Seven is the two length bytes plus the five of the identifier. The explicit count of 5
        // is needed because a string built from the literal alone would end before its zero byte.
        if (marker == 0xE0 && length >= 7) jfif = std::string(seg, seg + 5) == std::string("JFIF\0", 5);
        // Frame headers lie in 0xC0 to 0xCF, except 0xC4, 0xC8 and 0xCC, which have other uses.
        // 0xC0 is baseline, so another frame header means a different coding process.
        if (marker >= 0xC1 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            ADD_FAILURE() << "not baseline: SOF marker 0x" << std::hex << marker;
        if (marker == 0xC0) {
            sof0 = true;
            EXPECT_EQ(8, seg[0]) << "precision";
            EXPECT_EQ(kH, seg[1] << 8 | seg[2]);
            EXPECT_EQ(kW, seg[3] << 8 | seg[4]);
            ASSERT_EQ(3, seg[5]) << "components";
            // A component takes three bytes from seg[6] on: number, sampling, quantisation table.
            // The sampling bytes are thus seg[7], seg[10] and seg[13], and 0x11 is a factor of one
            // both ways, so colour has the same resolution as brightness.
            for (int c = 0; c < 3; ++c) EXPECT_EQ(0x11, seg[6 + 3 * c + 1]) << "sampling of component " << c;
        }
        i += 2 + length;
    }
    EXPECT_TRUE(jfif) << "no JFIF APP0 segment";
    EXPECT_TRUE(sof0) << "no baseline frame header";
    EXPECT_EQ(0xD9, j.back());
}

TEST(BannerPixels, TrueColourShowsGradientTitleAndGlyphsWhereTheWindowExpectsThem)
{
    const auto picture = LoadBanner(pf24bit);
    ASSERT_EQ(kW, picture->Width());
    ASSERT_EQ(kH, picture->Height());
    auto* jpeg = dynamic_cast<TJPEGImage*>(picture->Graphic());
    ASSERT_NE(nullptr, jpeg);
    EXPECT_EQ(24, BitsPerPixel(jpeg->Bitmap()));
    EXPECT_EQ(nullptr, picture->Palette());

    const auto d = Draw(*picture);
    // Drawn at its place, at its own size, nothing outside.
    EXPECT_EQ((Rgb{255, 255, 255}), d->At(-1, 0));
    EXPECT_EQ((Rgb{255, 255, 255}), d->At(0, -1));
    EXPECT_EQ((Rgb{255, 255, 255}), d->At(kW, kH - 1));
    EXPECT_EQ((Rgb{255, 255, 255}), d->At(kW - 1, kH));

    // Plain gradient everywhere outside the three drawn areas; very close to it in the free middle.
    int worst = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            if (kTitle.Has(x, y) || kBar.Has(x, y) || kCross.Has(x, y)) continue;
            const int dist = Distance(d->At(x, y), Gradient(y));
            worst = std::max(worst, dist);
            // JPEG spreads the error of a sharp edge over its 8 x 8 block. Column 200 starts a new
            // block after the title's last column 190, and 340 lies in the block before the one
            // holding the bar's first column 353, so a tighter limit holds here than the 12
            // allowed elsewhere.
            if (x >= 200 && x <= 340) {
                EXPECT_LE(dist, 3) << x << "," << y << " " << ToString(d->At(x, y));
            }
        }
    EXPECT_LE(worst, 12);
    EXPECT_LE(Distance(d->At(300, 0), kTop), 2) << ToString(d->At(300, 0));
    EXPECT_LE(Distance(d->At(300, kH - 1), kBottom), 2) << ToString(d->At(300, kH - 1));

    // The minimize bar fills its 5 x 3 rectangle.
    for (int y = kBar.y0; y <= kBar.y1; ++y)
        for (int x = kBar.x0; x <= kBar.x1; ++x)
            EXPECT_LE(Distance(d->At(x, y), kGrey), 12) << "bar " << x << "," << y << " " << ToString(d->At(x, y));
    // The cross: its four ends and its middle are grey, the gaps between its arms are not.
    const struct {
        // The ends are the corners of kCross and the middle is (377, 18), halfway along both
        // sides. The gaps are the midpoints of its four edges, which a filled box would turn grey.
        int x, y;
        bool grey;
    } crossPoints[] = {{372, 12, true}, {382, 12, true}, {372, 24, true}, {382, 24, true}, {377, 18, true},
                       {377, 12, false}, {377, 24, false}, {372, 18, false}, {382, 18, false}};
    for (const auto& p : crossPoints) {
        const Rgb c = d->At(p.x, p.y);
        if (p.grey)
            EXPECT_LE(Distance(c, kGrey), 16) << "cross " << p.x << "," << p.y << " " << ToString(c);
        else
            EXPECT_LE(Distance(c, Gradient(p.y)), 16) << "gap " << p.x << "," << p.y << " " << ToString(c);
    }

    // The title: clearly blue pixels, many of them, spanning the lettering area and only that.
    Box seen{kW, -1, kH, -1};
    int blue = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const Rgb c = d->At(x, y);
            // The title colour has 192 - 62 = 130 more blue than red, while the grey has none and
            // the gradient has slightly less blue than red, so 60 separates the lettering, soft
            // edges included.
            if (c.b - c.r < 60) continue;  // not bluish
            // The box starts inside out, so the first bluish pixel sets its four limits. If none
            // is found, x1 stays -1 and the checks below fail.
            seen = Box{std::min(seen.x0, x), std::max(seen.x1, x), std::min(seen.y0, y), std::max(seen.y1, y)};
            // The count takes pixels near the full title colour; paler edge pixels widen the box
            // without being counted.
            if (Distance(c, kBlue) <= 24) ++blue;
        }
    EXPECT_GE(blue, 400);
    EXPECT_GE(seen.x0, kTitle.x0);
    EXPECT_LE(seen.x0, kTitle.x0 + 3);
    EXPECT_LE(seen.x1, kTitle.x1);
    EXPECT_GE(seen.x1, 175);
    EXPECT_GE(seen.y0, kTitle.y0);
    EXPECT_LE(seen.y0, kTitle.y0 + 2);  // the tall "!"
    EXPECT_LE(seen.y1, kTitle.y1);
    EXPECT_GE(seen.y1, 24);
}

TEST(BannerPixels, EightBitPathUsesAtMost236ColoursAndStaysFaithful)
{
    const auto colour = LoadBanner(pf24bit);
    const auto paletted = LoadBanner(pf8bit);
    ASSERT_EQ(kW, paletted->Width());
    ASSERT_EQ(kH, paletted->Height());
    auto* jpeg = dynamic_cast<TJPEGImage*>(paletted->Graphic());
    ASSERT_NE(nullptr, jpeg);
    EXPECT_EQ(pf8bit, jpeg->PixelFormat());
    EXPECT_EQ(8, BitsPerPixel(jpeg->Bitmap()));
    ASSERT_NE(nullptr, paletted->Palette());
    WORD entries = 0;
    // For a palette, GetObjectW writes the number of entries as one WORD and returns the two bytes
    // it stored.
    ASSERT_EQ(static_cast<int>(sizeof entries), GetObjectW(paletted->Palette(), sizeof entries, &entries));
    EXPECT_LE(entries, 236);
    EXPECT_GE(entries, 16);

    std::vector<PALETTEENTRY> pal(entries);
    GetPaletteEntries(paletted->Palette(), 0, entries, pal.data());
    std::set<int> palette;
    // Packs a colour as 0xRRGGBB, the same form as the drawn pixels below, and leaves out the
    // entry's flags so that the two sets can be compared.
    for (const PALETTEENTRY& e : pal) palette.insert(e.peRed << 16 | e.peGreen << 8 | e.peBlue);

    const auto a = Draw(*colour);
    const auto b = Draw(*paletted);
    std::set<int> used;
    long long total = 0;
    int blue = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const Rgb c = b->At(x, y);
            used.insert(c.r << 16 | c.g << 8 | c.b);
            total += Distance(c, a->At(x, y));
            if (kTitle.Has(x, y) && Distance(c, kBlue) <= 32) ++blue;
        }
    EXPECT_LE(used.size(), 236u);
    // A drawn colour outside the palette would mean that drawing mapped the bitmap through other
    // colours than its own.
    for (int c : used) EXPECT_EQ(1u, palette.count(c)) << std::hex << "colour 0x" << c << " not in the palette";
    // The division drops the fraction, so over the 393 * 37 = 14541 pixels the total passes up to
    // 72704, a mean just below 5.
    EXPECT_LE(total / (kW * kH), 4) << "mean distance from the true-colour picture";
    EXPECT_GE(blue, 300);

    // Error diffusion, seen where the banner is a smooth vertical gradient (its free middle): a
    // dithered row mixes neighbouring palette colours, a row mapped to the nearest colour is one
    // colour throughout. libjpeg dithers, in every build.
    int changes = 0;
    // Compares 140 neighbouring pairs in each of 37 rows, 5180 in all. A banner without dithering
    // would give about none, as the gradient changes from row to row and not along a row.
    for (int y = 0; y < kH; ++y)
        for (int x = 201; x <= 340; ++x) changes += !(b->At(x - 1, y) == b->At(x, y));
    EXPECT_GT(changes, 500) << "no error diffusion in the gradient";

    // Averages over small blocks match the true-colour picture: dithering, not a wrong palette.
    for (int by = 0; by + 6 <= kH; by += 6)
        for (int bx = 0; bx + 6 <= kW; bx += 6) {
            // Sums 36 pixels per channel, so errors of opposite sign cancel as they do for the
            // eye. Whole blocks only: 65 across and 6 down, which leaves out the last three
            // columns and the last row.
            int sa[3] = {}, sb[3] = {};
            for (int y = by; y < by + 6; ++y)
                for (int x = bx; x < bx + 6; ++x) {
                    const Rgb p = a->At(x, y), q = b->At(x, y);
                    sa[0] += p.r, sa[1] += p.g, sa[2] += p.b;
                    sb[0] += q.r, sb[1] += q.g, sb[2] += q.b;
                }
            for (int k = 0; k < 3; ++k)
                EXPECT_LE(std::abs(sa[k] - sb[k]) / 36, 12) << "block " << bx << "," << by << " channel " << k;
        }
}

TEST(BannerPixels, ChangingTheFormatOfALoadedPictureDecodesAgain)
{
    const auto picture = LoadBanner(pf24bit);
    auto* jpeg = dynamic_cast<TJPEGImage*>(picture->Graphic());
    ASSERT_NE(nullptr, jpeg);
    // The graphic still belongs to the picture; the pointer is borrowed. Going to 8 bits and back
    // shows that the palette comes with the paletted bitmap and is gone again in true colour.
    jpeg->SetPixelFormat(pf8bit);
    EXPECT_EQ(8, BitsPerPixel(jpeg->Bitmap()));
    EXPECT_NE(nullptr, jpeg->Palette());
    jpeg->SetPixelFormat(pf24bit);
    EXPECT_EQ(24, BitsPerPixel(jpeg->Bitmap()));
    EXPECT_EQ(nullptr, jpeg->Palette());
    EXPECT_EQ(kW, jpeg->Width());
}

TEST(JpegStartUp, ScreenDepthChoosesTheDecodingFormat)
{
    const struct {
        int bits;
        TJPEGPixelFormat format;
    } cases[] = {{1, pf8bit}, {4, pf8bit}, {8, pf8bit}, {15, pf24bit}, {16, pf24bit}, {24, pf24bit}, {32, pf24bit}};
    // The change lies between 8 and 15 bits: up to 8 the screen works with a palette, from 15 on a
    // pixel holds its own colour.
    for (const auto& c : cases) EXPECT_EQ(c.format, PixelFormatForScreenDepth(c.bits)) << c.bits << " bits";
}

TEST(JpegStartUp, RegistersTheClassAndTakesTheDefaultFromThisScreen)
{
    // Removing the class first makes the registration below a fresh one. The default is set to 8
    // bits beforehand so that, on a deeper screen, a registration that left it alone would be
    // noticed.
    UnregisterPictureClass("TJPEGImage");
    TJPEGImage::SetDefaultPixelFormat(pf8bit);
    RegisterJPEGImage();
    EXPECT_TRUE(IsPictureClassRegistered("TJPEGImage"));
    EXPECT_EQ((std::vector<std::string>{"jpeg", "jpg"}), PictureClassExtensions("TJPEGImage"));

    HDC screen = GetDC(nullptr);
    // The depth is the product because a display may split a pixel over planes: 1 bit on 4 planes
    // is 4 bits.
    const int depth = GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(PixelFormatForScreenDepth(depth), TJPEGImage::DefaultPixelFormat()) << depth << " bits";
    // A new image takes its format from the default at that moment.
    EXPECT_EQ(TJPEGImage::DefaultPixelFormat(), TJPEGImage().PixelFormat());
}

// The icon group MAINICON: every size a desktop asks for at 96 to 192 dpi and beyond, smallest
// first in every build, each 32 bits per pixel with a real alpha channel, each drawn for its size.
TEST(IconAsset, MainIconHoldsEveryDesktopSizeOf32BitsWithAlpha)
{
    HMODULE self = GetModuleHandleA(nullptr);
    HRSRC group = FindResourceA(self, "MAINICON", MAKEINTRESOURCEA(14) /* RT_GROUP_ICON */);
    ASSERT_NE(nullptr, group);
    const auto* dir = static_cast<const std::uint8_t*>(LockResource(LoadResource(self, group)));
    ASSERT_NE(nullptr, dir);
    const int count = dir[4] | dir[5] << 8;
    ASSERT_EQ(8, count);

    std::set<int> sizes;
    std::vector<int> order;
    for (int i = 0; i < count; ++i) {
        const std::uint8_t* e = dir + 6 + 14 * i;  // width, height, colours, reserved, planes, bits, bytes, id
        const int size = e[0] ? e[0] : 256;
        sizes.insert(size);
        order.push_back(size);
        EXPECT_EQ(size, e[1] ? e[1] : 256);
        EXPECT_EQ(32, e[6] | e[7] << 8) << size << " px";
        const int id = e[12] | e[13] << 8;

        HRSRC image = FindResourceA(self, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(3) /* RT_ICON */);
        ASSERT_NE(nullptr, image) << size << " px";
        const auto* bits = static_cast<const std::uint8_t*>(LockResource(LoadResource(self, image)));
        BITMAPINFOHEADER header;
        std::memcpy(&header, bits, sizeof header);
        ASSERT_EQ(sizeof header, header.biSize) << size << " px: not a bitmap entry";
        EXPECT_EQ(32, header.biBitCount) << size << " px";
        EXPECT_EQ(size, header.biWidth);
        EXPECT_EQ(2 * size, header.biHeight);  // colour and mask
        int clear = 0, solid = 0, partial = 0;
        const std::uint8_t* pixels = bits + header.biSize;
        for (int p = 0; p < size * size; ++p) {
            const int alpha = pixels[4 * p + 3];
            (alpha == 0 ? clear : alpha == 255 ? solid : partial)++;
        }
        EXPECT_GT(clear, size * size / 10) << size << " px: no transparent background";
        EXPECT_GT(solid, size * size / 10) << size << " px: no opaque window";
        EXPECT_GT(partial, 0) << size << " px: no smooth edges or fading streaks";

        HANDLE icon = LoadImageA(GetModuleHandleA(nullptr), "MAINICON", IMAGE_ICON, size, size, 0);
        EXPECT_NE(nullptr, icon) << size << " px";
        if (icon) DestroyIcon(static_cast<HICON>(icon));
    }
    EXPECT_EQ((std::set<int>{16, 20, 24, 32, 40, 48, 64, 256}), sizes);
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end())) << "not smallest first: " << testing::PrintToString(order);
}
