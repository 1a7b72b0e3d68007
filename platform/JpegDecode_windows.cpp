// JPEG through the system's own codec, Windows Imaging Component, behind the same interface as
// the libjpeg decoder of the Winelib build. WIC takes what libjpeg refuses (a cut file, a header
// claiming 65500 x 65500 that it then tries to decode whole), so the file's structure and size
// are checked first (JpegStructure) and WIC sees only files that pass.
#include "platform/JpegDecode.h"

#include <windows.h>
#include <wincodec.h>

#include <cstdio>
#include <cstring>
#include <new>
#include "platform/JpegStructure.h"

namespace jpegdecode {

namespace {

// Owns one COM interface pointer.
template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr()
    {
        if (p_) p_->Release();
    }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T** put() { return &p_; }  // for an out parameter; the pointer must be empty
    void** put_void() { return reinterpret_cast<void**>(&p_); }

private:
    T* p_ = nullptr;
};

// COM for this thread while the decoder works, in the multithreaded model: WIC's objects work in
// either, and this one makes no apartment window (under Wine it starts in no time, where a
// single-threaded apartment takes some 6 ms of the program's start). The thread is back without
// COM when the decoder returns. Where the thread has started COM already (in either model), this
// adds a reference, or nothing when the model differs.
class ComScope {
public:
    ComScope() : hr_(CoInitializeEx(nullptr, COINIT_MULTITHREADED | COINIT_DISABLE_OLE1DDE)) {}
    ~ComScope()
    {
        if (SUCCEEDED(hr_)) CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;
    bool Usable() const { return SUCCEEDED(hr_) || hr_ == RPC_E_CHANGED_MODE; }
    HRESULT Error() const { return hr_; }

private:
    HRESULT hr_;
};

std::string WicError(const char* step, HRESULT hr)
{
    char text[128];
    std::snprintf(text, sizeof text, "Windows Imaging Component could not %s (0x%08lX)", step,
                  static_cast<unsigned long>(hr));
    return text;
}

struct Decoding {
    ComPtr<IWICImagingFactory> factory;
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    ComPtr<IWICFormatConverter> colour;  // the frame as 32-bit BGR
};

// Opens the picture and presents it as 32-bit BGR pixels: the one conversion that every source
// takes (Wine's converter has no grey to 24-bit BGR).
std::string Open(const std::uint8_t* data, std::size_t size, Decoding& d)
{
    HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                  d.factory.put_void());
    if (FAILED(hr)) return WicError("start", hr);
    if (FAILED(hr = d.factory->CreateStream(d.stream.put()))) return WicError("make a stream", hr);
    // WIC only reads from the buffer; the cast is its interface's.
    hr = d.stream->InitializeFromMemory(const_cast<BYTE*>(data), static_cast<DWORD>(size));
    if (FAILED(hr)) return WicError("read the picture", hr);
    if (FAILED(hr = d.factory->CreateDecoder(GUID_ContainerFormatJpeg, nullptr, d.decoder.put())))
        return WicError("find its JPEG decoder", hr);
    if (FAILED(hr = d.decoder->Initialize(d.stream.get(), WICDecodeMetadataCacheOnDemand)))
        return WicError("decode the picture", hr);
    if (FAILED(hr = d.decoder->GetFrame(0, d.frame.put()))) return WicError("decode the picture", hr);
    if (FAILED(hr = d.factory->CreateFormatConverter(d.colour.put()))) return WicError("convert the picture", hr);
    hr = d.colour->Initialize(d.frame.get(), GUID_WICPixelFormat32bppBGR, WICBitmapDitherTypeNone, nullptr, 0.0,
                              WICBitmapPaletteTypeCustom);
    if (FAILED(hr)) return WicError("convert the picture", hr);
    return {};
}

std::string CopyBgr24(Decoding& d, Image& img)
{
    const UINT stride32 = static_cast<UINT>(img.width) * 4;
    std::vector<std::uint8_t> bgrx(static_cast<std::size_t>(stride32) * img.height);
    HRESULT hr = d.colour->CopyPixels(nullptr, stride32, static_cast<UINT>(bgrx.size()), bgrx.data());
    if (FAILED(hr)) return WicError("decode the picture", hr);
    img.stride = (img.width * 3 + 3) & ~3;
    img.pixels.assign(static_cast<std::size_t>(img.stride) * img.height, 0);
    for (int y = 0; y < img.height; ++y) {
        const std::uint8_t* from = bgrx.data() + static_cast<std::size_t>(y) * stride32;
        std::uint8_t* to = img.pixels.data() + static_cast<std::size_t>(y) * img.stride;
        for (int x = 0; x < img.width; ++x, from += 4, to += 3) std::memcpy(to, from, 3);
    }
    return {};
}

// At most 236 colours chosen from the picture, and the pixels mapped to them with error
// diffusion. Wine's converter maps each pixel to the nearest colour instead; Windows dithers.
std::string CopyPalette236(Decoding& d, Image& img)
{
    ComPtr<IWICPalette> palette;
    HRESULT hr = d.factory->CreatePalette(palette.put());
    if (SUCCEEDED(hr)) hr = palette->InitializeFromBitmap(d.colour.get(), kPaletteColours, FALSE);
    if (FAILED(hr)) return WicError("choose the picture's colours", hr);
    ComPtr<IWICFormatConverter> indexed;
    if (FAILED(hr = d.factory->CreateFormatConverter(indexed.put()))) return WicError("convert the picture", hr);
    hr = indexed->Initialize(d.colour.get(), GUID_WICPixelFormat8bppIndexed, WICBitmapDitherTypeErrorDiffusion,
                             palette.get(), 0.0, WICBitmapPaletteTypeCustom);
    if (FAILED(hr)) return WicError("convert the picture to its colours", hr);

    img.stride = (img.width + 3) & ~3;
    img.pixels.assign(static_cast<std::size_t>(img.stride) * img.height, 0);
    hr = indexed->CopyPixels(nullptr, static_cast<UINT>(img.stride), static_cast<UINT>(img.pixels.size()),
                             img.pixels.data());
    if (FAILED(hr)) return WicError("decode the picture", hr);

    UINT count = 0;
    WICColor colours[256];
    if (FAILED(hr = palette->GetColors(256, colours, &count))) return WicError("choose the picture's colours", hr);
    if (count == 0 || count > static_cast<UINT>(kPaletteColours)) return "Unexpected number of palette colours";
    img.palette.resize(count);
    for (UINT i = 0; i < count; ++i)
        img.palette[i] = Rgb{static_cast<std::uint8_t>(colours[i] >> 16), static_cast<std::uint8_t>(colours[i] >> 8),
                             static_cast<std::uint8_t>(colours[i])};
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (img.pixels[static_cast<std::size_t>(y) * img.stride + x] >= count) return "Palette index out of range";
    return {};
}

std::string DecodeSteps(const std::uint8_t* data, std::size_t size, Output output, Image& img)
{
    Frame header;
    std::string error = CheckStructure(data, size, header);
    if (!error.empty()) return error;
    if (size > MAXDWORD) return "Picture too large";

    ComScope com;
    if (!com.Usable()) return WicError("start", com.Error());
    Decoding d;
    if (!(error = Open(data, size, d)).empty()) return error;
    UINT width = 0, height = 0;
    HRESULT hr = d.frame->GetSize(&width, &height);
    if (FAILED(hr)) return WicError("decode the picture", hr);
    // The decoder must agree with the header that was checked.
    if (width != static_cast<UINT>(header.width) || height != static_cast<UINT>(header.height))
        return "Picture size differs from its header";
    img.width = header.width;
    img.height = header.height;
    return output == Output::Palette236 ? CopyPalette236(d, img) : CopyBgr24(d, img);
}

}

Result Decode(const std::uint8_t* data, std::size_t size, Output output, Image& image)
{
    image = Image{};
    Result result;
    try {
        result.error = DecodeSteps(data, size, output, image);
    } catch (const std::bad_alloc&) {
        result.error = "Not enough memory for the picture";
    }
    result.ok = result.error.empty();
    if (!result.ok) image = Image{};
    return result;
}

}
