#pragma once
#include <windows.h>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A decoded picture that can draw itself. Concrete classes (TJPEGImage) register by class name.
class TGraphic {
public:
    virtual ~TGraphic() = default;
    // Reads the picture from its file bytes; raises EInvalidGraphic on damaged data.
    virtual void LoadFromBytes(const std::uint8_t* data, std::size_t size) = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Draws at (x, y) in device units, at the picture's own size.
    virtual void Draw(HDC dc, int x, int y) const = 0;
    // Draws stretched to fill `r`, smoothly (a picture scaled with the layout at another DPI).
    virtual void StretchDraw(HDC dc, const RECT& r) const;
    // The palette the picture was decoded to, or null for true colour. Whoever copies a drawing
    // of the picture to a palette display selects and realizes it there as well.
    virtual HPALETTE Palette() const { return nullptr; }
};

using TGraphicFactory = std::unique_ptr<TGraphic> (*)();

// A palette selected into a DC and realized there for one scope; the previous palette goes back
// at its end. A null palette (a true-colour picture) leaves the DC alone.
class PaletteScope {
public:
    // `realize` false: only selected, as a background palette (the default palette, say, which
    // already holds the colours a drawing was matched to).
    PaletteScope(HDC dc, HPALETTE palette, bool realize = true);
    ~PaletteScope();
    PaletteScope(const PaletteScope&) = delete;
    PaletteScope& operator=(const PaletteScope&) = delete;
    // How many entries of the system palette the realization changed.
    UINT Changed() const { return changed_; }

private:
    HDC dc_;
    BOOL background_;
    HPALETTE old_ = nullptr;
    UINT changed_ = 0;
};

// The registry of picture classes by name ("TJPEGImage") with their file extensions. By name,
// because a layout's picture stream names its class and the loader must find it or refuse the
// stream; the extensions ("jpeg", "jpg") are the JPEG unit's registration as the class library
// makes it, which nothing in the program looks up (no file is ever opened by its extension):
// PictureClassExtensions is there for the tests that check that registration.
void RegisterPictureClass(const std::string& className, const std::vector<std::string>& extensions,
                          TGraphicFactory factory);
void UnregisterPictureClass(const std::string& className);
bool IsPictureClassRegistered(const std::string& className);
// Extensions registered for a class, as given at registration (empty when unknown).
std::vector<std::string> PictureClassExtensions(const std::string& className);

// What an image control holds. Loaded from a picture stream: one length byte, the class name,
// the byte count as 32-bit little endian, then that many bytes of picture data.
class TPicture {
public:
    // Raises EReadError for a malformed stream, EInvalidGraphic for an unregistered class or bad data.
    void LoadFromStream(const std::uint8_t* data, std::size_t size);
    bool Empty() const { return !graphic_; }
    TGraphic* Graphic() const { return graphic_.get(); }
    int Width() const { return graphic_ ? graphic_->Width() : 0; }
    int Height() const { return graphic_ ? graphic_->Height() : 0; }
    void Draw(HDC dc, int x, int y) const
    {
        if (graphic_) graphic_->Draw(dc, x, y);
    }
    // At its own size when `r` is that size, else stretched smoothly to fill it.
    void StretchDraw(HDC dc, const RECT& r) const
    {
        if (!graphic_) return;
        if (r.right - r.left == Width() && r.bottom - r.top == Height()) graphic_->Draw(dc, r.left, r.top);
        else graphic_->StretchDraw(dc, r);
    }
    HPALETTE Palette() const { return graphic_ ? graphic_->Palette() : nullptr; }

private:
    std::unique_ptr<TGraphic> graphic_;
};
