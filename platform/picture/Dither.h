#pragma once
#include "platform/picture/JpegDecode.h"

#include <cstdint>
#include <vector>

namespace jpegdecode {

// A 24-bit picture (`Output::Bgr24`) as 8-bit indices into `colours` (at most 256), dithered by
// error diffusion (Floyd and Steinberg), so that a screen that shows only those colours still
// shows its shapes and edges. The result's palette is `colours`; its rows are padded to 4 bytes.
Image DitherTo(const Image& bgr, const std::vector<Rgb>& colours);

// The colours an 8-bit X screen under Wine shows as asked whatever else filled its colour map:
// black, white, mid grey and the six pure colours (the other static colours, maroon to the
// off-whites, came out as other colours there, though GetNearestColor gives them back).
const std::vector<Rgb>& ColoursEveryScreenShows();

}
