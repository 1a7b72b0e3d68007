#include "platform/system/DibSection.h"

#include <algorithm>

UniqueBitmap TopDownDib(HDC dc, int w, int h, int bitCount, void** bits, const RGBQUAD* colours, DWORD colourCount)
{
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[256];
    } info{};
    colourCount = std::min<DWORD>(colourCount, 256);
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = w;
    info.header.biHeight = -h;
    info.header.biPlanes = 1;
    info.header.biBitCount = static_cast<WORD>(bitCount);
    info.header.biCompression = BI_RGB;
    info.header.biClrUsed = colourCount;
    if (colours) std::copy(colours, colours + colourCount, info.colours);
    *bits = nullptr;
    return UniqueBitmap(CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, bits, nullptr, 0));
}
