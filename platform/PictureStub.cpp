// TEMPORARY stand-in for Picture.cpp and the JPEG class while they are written elsewhere; drop at merge.
#include "platform/Handles.h"
#include "platform/Exception.h"
#include "platform/Picture.h"
#include "platform/PictureStub.h"
#include <map>

namespace {
struct Entry {
    std::vector<std::string> extensions;
    TGraphicFactory factory;
};
std::map<std::string, Entry>& Classes()
{
    static std::map<std::string, Entry> m;
    return m;
}

// Reads the size from the JPEG frame header and draws a flat fill.
class StubJpeg : public TGraphic {
public:
    void LoadFromBytes(const std::uint8_t* d, std::size_t n) override
    {
        for (std::size_t i = 2; i + 8 < n; ++i)
            if (d[i] == 0xFF && d[i + 1] == 0xC0) {
                h_ = d[i + 5] << 8 | d[i + 6];
                w_ = d[i + 7] << 8 | d[i + 8];
                return;
            }
        throw EInvalidGraphic("JPEG error");
    }
    int Width() const override { return w_; }
    int Height() const override { return h_; }
    // Roughly what the banner shows: the gradient, a blue title block, the grey bar and cross.
    void Draw(HDC dc, int x, int y) const override
    {
        for (int row = 0; row < h_; ++row) {
            int k = h_ > 1 ? row * 1000 / (h_ - 1) : 0;
            COLORREF c = RGB(250 - 11 * k / 1000, 255 - 3 * k / 1000, 249 - 17 * k / 1000);
            Fill(dc, x, y + row, x + w_, y + row + 1, c);
        }
        for (int col = 7; col <= 190; col += 12) Fill(dc, x + col, y + 5, x + col + 7, y + 27, RGB(62, 118, 192));
        Fill(dc, x + 353, y + 19, x + 358, y + 22, RGB(152, 153, 152));
        for (int i = 0; i < 11; ++i) {
            Fill(dc, x + 372 + i, y + 12 + i, x + 373 + i, y + 14 + i, RGB(152, 153, 152));
            Fill(dc, x + 382 - i, y + 12 + i, x + 383 - i, y + 14 + i, RGB(152, 153, 152));
        }
    }
    static void Fill(HDC dc, int l, int t, int r, int b, COLORREF c)
    {
        HBRUSH br = CreateSolidBrush(c);
        RECT rc{l, t, r, b};
        FillRect(dc, &rc, br);
        DeleteObject(br);
    }

private:
    int w_ = 0, h_ = 0;
};
}

void RegisterJPEGImage()
{
    RegisterPictureClass("TJPEGImage", {"jpeg", "jpg"}, [] { return std::unique_ptr<TGraphic>(new StubJpeg); });
}

void RegisterPictureClass(const std::string& c, const std::vector<std::string>& e, TGraphicFactory f)
{
    Classes()[c] = {e, f};
}
void UnregisterPictureClass(const std::string& c) { Classes().erase(c); }
bool IsPictureClassRegistered(const std::string& c) { return Classes().count(c) != 0; }
std::vector<std::string> PictureClassExtensions(const std::string& c)
{
    auto it = Classes().find(c);
    return it == Classes().end() ? std::vector<std::string>{} : it->second.extensions;
}

void TPicture::LoadFromStream(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size < 1u + data[0] + 4) throw EReadError("Stream read error");
    std::string cls(reinterpret_cast<const char*>(data + 1), data[0]);
    const std::uint8_t* p = data + 1 + data[0];
    std::size_t n = p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::size_t>(p[3]) << 24;
    if (n > size - (1 + data[0] + 4)) throw EReadError("Stream read error");
    auto it = Classes().find(cls);
    if (it == Classes().end()) throw EInvalidGraphic("Unknown picture class " + cls);
    auto g = it->second.factory();
    g->LoadFromBytes(p + 4, n);
    graphic_ = std::move(g);
}
