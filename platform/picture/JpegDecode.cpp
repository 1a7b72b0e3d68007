// libjpeg (API 62) behind a plain interface. This file must not include <windows.h>: both it and
// jpeglib.h define `boolean`, with different sizes.
#include "platform/picture/JpegDecode.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

extern "C" {
#include <jerror.h>
#include <jpeglib.h>
}

namespace jpegdecode {

namespace {

// libjpeg's default error_exit ends the process. Ours formats the message and jumps back to
// DecodeSteps, which returns; the session's destructor then destroys the decompressor.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void OnError(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Warnings. A file that ends early would be padded with grey and shown as if whole; for us that
// is damaged data. Other warnings are counted by libjpeg and otherwise ignored, never printed.
void OnMessage(j_common_ptr cinfo, int level)
{
    if (level < 0) {
        const int code = cinfo->err->msg_code;
        if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER) OnError(cinfo);
        cinfo->err->num_warnings++;
    }
}

void OnOutput(j_common_ptr) {}

struct Session {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    Output output = Output::Bgr24;
    Image* image = nullptr;

    jpeg_decompress_struct cinfo;
    ErrorManager err;
    bool created = false;

    Session() { std::memset(&cinfo, 0, sizeof cinfo); err.message[0] = '\0'; }
    ~Session()
    {
        if (created) jpeg_destroy_decompress(&cinfo);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
};

void Fail(Session& s, const char* message)
{
    std::snprintf(s.err.message, sizeof s.err.message, "%s", message);
    std::longjmp(s.err.jump, 1);
}

// Everything between setjmp and the last libjpeg call lives here, with no locals that a longjmp
// could leave half-made; all state is in the session.
bool DecodeSteps(Session& s)
{
    s.cinfo.err = jpeg_std_error(&s.err.pub);
    s.err.pub.error_exit = OnError;
    s.err.pub.emit_message = OnMessage;
    s.err.pub.output_message = OnOutput;
    if (setjmp(s.err.jump)) return false;

    s.created = true;  // destroying a decompressor whose creation failed is safe
    jpeg_create_decompress(&s.cinfo);
    jpeg_mem_src(&s.cinfo, s.data, static_cast<unsigned long>(s.size));
    jpeg_read_header(&s.cinfo, TRUE);
    // Before start: two-pass quantizing buffers the whole picture there.
    if (static_cast<unsigned long long>(s.cinfo.image_width) * s.cinfo.image_height > kMaxPixels)
        Fail(s, "Picture too large");

    if (s.output == Output::Palette236) {
        // Quantize screen colours. Left alone, a CMYK picture would be quantized in ink values
        // and its palette read as red, green and blue; this way it is refused as in 24 bits.
        if (s.cinfo.jpeg_color_space != JCS_GRAYSCALE) s.cinfo.out_color_space = JCS_RGB;
        s.cinfo.quantize_colors = TRUE;
        s.cinfo.two_pass_quantize = TRUE;
        s.cinfo.dither_mode = JDITHER_FS;
        s.cinfo.desired_number_of_colors = kPaletteColours;
    } else {
        s.cinfo.out_color_space = JCS_EXT_BGR;
    }
    jpeg_start_decompress(&s.cinfo);

    Image& img = *s.image;
    img.width = static_cast<int>(s.cinfo.output_width);
    img.height = static_cast<int>(s.cinfo.output_height);
    const int bytesPerPixel = s.output == Output::Palette236 ? 1 : 3;
    if (s.cinfo.output_components != bytesPerPixel) Fail(s, "Unexpected number of colour components");
    if (static_cast<unsigned long long>(img.width) * img.height > kMaxPixels) Fail(s, "Picture too large");
    img.stride = (img.width * bytesPerPixel + 3) & ~3;
    img.pixels.assign(static_cast<std::size_t>(img.stride) * img.height, 0);

    if (s.output == Output::Palette236) {
        const int n = s.cinfo.actual_number_of_colors;
        const bool grey = s.cinfo.out_color_components == 1;
        img.palette.resize(n);
        for (int i = 0; i < n; ++i) {
            const std::uint8_t r = s.cinfo.colormap[0][i];
            img.palette[i] = grey ? Rgb{r, r, r}
                                  : Rgb{r, static_cast<std::uint8_t>(s.cinfo.colormap[1][i]),
                                        static_cast<std::uint8_t>(s.cinfo.colormap[2][i])};
        }
    }

    while (s.cinfo.output_scanline < s.cinfo.output_height) {
        JSAMPROW row = img.pixels.data() + static_cast<std::size_t>(s.cinfo.output_scanline) * img.stride;
        jpeg_read_scanlines(&s.cinfo, &row, 1);
    }
    jpeg_finish_decompress(&s.cinfo);
    return true;
}

}

Result Decode(const std::uint8_t* data, std::size_t size, Output output, Image& image)
{
    image = Image{};
    Result result;
    Session s;
    s.data = data;
    s.size = size;
    s.output = output;
    s.image = &image;
    result.ok = DecodeSteps(s);
    if (!result.ok) {
        result.error = s.err.message[0] ? s.err.message : "Unknown JPEG error";
        image = Image{};
    }
    return result;
}

}
