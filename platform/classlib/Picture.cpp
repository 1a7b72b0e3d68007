#include "platform/classlib/Picture.h"

#include "platform/classlib/Exception.h"
#include "platform/system/Handles.h"
#include "platform/system/SystemCalls.h"

#include <map>

namespace {

struct PictureClass {
    std::vector<std::string> extensions;
    TGraphicFactory factory = nullptr;
};

std::map<std::string, PictureClass>& Classes()
{
    static std::map<std::string, PictureClass> classes;
    return classes;
}

std::uint32_t ReadUInt32LE(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

}

PaletteScope::PaletteScope(HDC dc, HPALETTE palette, bool realize) : dc_(dc), background_(realize ? FALSE : TRUE)
{
    if (!dc_ || !palette) return;
    old_ = SystemCalls().selectPalette(dc_, palette, background_);
    if (!realize) return;
    const UINT changed = SystemCalls().realizePalette(dc_);
    if (changed != GDI_ERROR) changed_ = changed;
}

PaletteScope::~PaletteScope()
{
    if (old_) SystemCalls().selectPalette(dc_, old_, background_);
}

void RegisterPictureClass(const std::string& className, const std::vector<std::string>& extensions,
                          TGraphicFactory factory)
{
    Classes()[className] = PictureClass{extensions, factory};
}

void UnregisterPictureClass(const std::string& className)
{
    Classes().erase(className);
}

bool IsPictureClassRegistered(const std::string& className)
{
    return Classes().count(className) != 0;
}

std::vector<std::string> PictureClassExtensions(const std::string& className)
{
    auto it = Classes().find(className);
    return it == Classes().end() ? std::vector<std::string>{} : it->second.extensions;
}

void TPicture::LoadFromStream(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || !data) throw EReadError("Truncated picture stream: it is empty");
    const std::size_t nameLength = data[0];
    if (size < 1 + nameLength)
        throw EReadError("Truncated picture stream: the class name needs " + std::to_string(nameLength) +
                         " bytes, " + std::to_string(size - 1) + " remain");
    const std::string className(reinterpret_cast<const char*>(data + 1), nameLength);
    std::size_t pos = 1 + nameLength;
    if (size - pos < 4) throw EReadError("Truncated picture stream: the byte count of \"" + className + "\" is missing");
    const std::uint32_t count = ReadUInt32LE(data + pos);
    pos += 4;
    if (size - pos < count)
        throw EReadError("Truncated picture stream: " + std::to_string(count) + " bytes of picture data announced, " +
                         std::to_string(size - pos) + " present");
    if (size - pos > count)
        throw EReadError("Malformed picture stream: " + std::to_string(size - pos - count) +
                         " bytes after the picture data");

    auto it = Classes().find(className);
    if (it == Classes().end() || !it->second.factory)
        throw EInvalidGraphic("Unknown picture class \"" + className + "\"");

    // Replace the current picture only once the new one has loaded.
    std::unique_ptr<TGraphic> graphic = it->second.factory();
    graphic->LoadFromBytes(data + pos, count);
    graphic_ = std::move(graphic);
}

void TGraphic::StretchDraw(HDC dc, const RECT& r) const
{
    // Drawn once at its own size, then stretched with the platform's smoothing.
    UniqueMemoryDc mem(CreateCompatibleDC(dc));
    UniqueBitmap own(CreateCompatibleBitmap(dc, Width(), Height()));
    if (!mem || !own) return;
    // A paletted picture keeps its colours through the stretch only with its palette in both DCs.
    PaletteScope palette(dc, Palette());
    SelectGuard select(mem.get(), own.get());
    Draw(mem.get(), 0, 0);
    const int oldMode = SetStretchBltMode(dc, HALFTONE);
    POINT oldOrigin;
    SetBrushOrgEx(dc, 0, 0, &oldOrigin);
    StretchBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, mem.get(), 0, 0, Width(), Height(), SRCCOPY);
    SetBrushOrgEx(dc, oldOrigin.x, oldOrigin.y, nullptr);
    SetStretchBltMode(dc, oldMode);
}
