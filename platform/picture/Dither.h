#pragma once
#include "platform/picture/JpegDecode.h"

#include <cstdint>
#include <vector>

namespace jpegdecode {

// A 24-bit picture (`Output::Bgr24`) as 8-bit indices into `colours` (at most 256), dithered by
// error diffusion (Floyd and Steinberg), so that a screen that shows only those colours still
// shows its shapes and edges. The result's palette is `colours`; its rows are padded to 4 bytes.
Image DitherTo(const Image& bgr, const std::vector<Rgb>& colours);

}
