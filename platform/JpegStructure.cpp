#include "platform/JpegStructure.h"

#include <cstdio>
#include "platform/JpegDecode.h"

namespace jpegdecode {

namespace {

constexpr std::uint8_t SOF0 = 0xC0, SOF1 = 0xC1, SOF2 = 0xC2, DHT = 0xC4, JPG = 0xC8, DAC = 0xCC;
constexpr std::uint8_t RST0 = 0xD0, RST7 = 0xD7, SOI = 0xD8, EOI = 0xD9, SOS = 0xDA, DQT = 0xDB;
constexpr std::uint8_t TEM = 0x01;

std::string Format(const char* format, int value)
{
    char text[96];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

bool IsFrameHeader(std::uint8_t m) { return m >= 0xC0 && m <= 0xCF && m != DHT && m != JPG && m != DAC; }

struct Walk {
    const std::uint8_t* data;
    std::size_t size;
    Frame& frame;
    std::size_t pos = 2;
    bool haveFrame = false;
    bool haveScan = false;
    std::uint8_t componentIds[3] = {};

    // The marker after pos: extraneous bytes and fill bytes before it are skipped, as libjpeg does.
    // -1 when the data ends first.
    int NextMarker()
    {
        while (pos < size && data[pos] != 0xFF) ++pos;
        while (pos < size && data[pos] == 0xFF) ++pos;
        if (pos >= size) return -1;
        return data[pos++];
    }

    // Past the entropy-coded data of a scan to the marker that ends it; false when the data ends
    // first. 0xFF is stuffed as FF 00 there, and restart markers belong to the scan.
    bool SkipEntropyData()
    {
        for (;;) {
            while (pos < size && data[pos] != 0xFF) ++pos;
            if (pos + 1 >= size) return false;
            const std::uint8_t next = data[pos + 1];
            if (next == 0x00 || (next >= RST0 && next <= RST7)) pos += 2;
            else if (next == 0xFF) ++pos;
            else return true;
        }
    }

    std::string FrameHeader(std::uint8_t marker, const std::uint8_t* seg, std::size_t n)
    {
        if (haveFrame) return "Invalid JPEG file structure: two SOF markers";
        // Arithmetic coding, lossless and hierarchical processes are not taken.
        if (marker != SOF0 && marker != SOF1 && marker != SOF2)
            return Format("Unsupported JPEG process: SOF type 0x%02x", marker);
        if (n < 6) return "Bogus marker length";
        const int components = seg[5];
        if (n != 6u + 3u * components) return "Bogus marker length";
        frame.precision = seg[0];
        frame.height = seg[1] << 8 | seg[2];
        frame.width = seg[3] << 8 | seg[4];
        frame.components = components;
        frame.process = marker - SOF0;
        if (frame.precision != 8) return Format("Unsupported JPEG data precision %d", frame.precision);
        if (frame.width == 0 || frame.height == 0 || components == 0) return "Empty JPEG image (DNL not supported)";
        for (int c = 0; c < components; ++c) {
            const int h = seg[6 + 3 * c + 1] >> 4, v = seg[6 + 3 * c + 1] & 15;
            if (h < 1 || h > 4 || v < 1 || v > 4) return "Bogus sampling factors";
            if (seg[6 + 3 * c + 2] > 3) return Format("Bogus DQT index %d", seg[6 + 3 * c + 2]);
        }
        if (static_cast<unsigned long long>(frame.width) * frame.height > kMaxPixels) return "Picture too large";
        // Grey and three-component colour have a way to screen colours; four components (CMYK)
        // shown as red, green and blue would be a wrong picture.
        if (components != 1 && components != 3) return "Unsupported color conversion request";
        for (int c = 0; c < components; ++c) componentIds[c] = seg[6 + 3 * c];
        haveFrame = true;
        return {};
    }

    static std::string HuffmanTables(const std::uint8_t* seg, std::size_t n)
    {
        while (n > 0) {
            if (n < 17) return "Bogus Huffman table definition";
            const int cls = seg[0] >> 4, index = seg[0] & 15;
            if (cls > 1 || index > 3) return Format("Bogus DHT index %d", seg[0]);
            std::size_t count = 0;
            for (int i = 1; i <= 16; ++i) count += seg[i];
            if (count > 256 || 17 + count > n) return "Bogus Huffman table definition";
            seg += 17 + count;
            n -= 17 + count;
        }
        return {};
    }

    static std::string QuantizationTables(const std::uint8_t* seg, std::size_t n)
    {
        while (n > 0) {
            const int precision = seg[0] >> 4, index = seg[0] & 15;
            if (index > 3) return Format("Bogus DQT index %d", index);
            if (precision > 1) return "Bogus marker length";
            const std::size_t bytes = 1 + (precision ? 128 : 64);
            if (bytes > n) return "Bogus marker length";
            seg += bytes;
            n -= bytes;
        }
        return {};
    }

    std::string ScanHeader(const std::uint8_t* seg, std::size_t n) const
    {
        if (!haveFrame) return "Invalid JPEG file structure: SOS before SOF";
        if (n < 1) return "Bogus marker length";
        const int components = seg[0];
        if (components < 1 || components > 4 || n != 4u + 2u * components) return "Bogus marker length";
        for (int c = 0; c < components; ++c) {
            const std::uint8_t id = seg[1 + 2 * c];
            bool known = false;
            for (int k = 0; k < frame.components; ++k) known = known || componentIds[k] == id;
            if (!known) return Format("Invalid component ID %d in SOS", id);
        }
        return {};
    }

    std::string Run()
    {
        for (;;) {
            const int marker = NextMarker();
            if (marker < 0) return "Premature end of JPEG file";
            if (marker == EOI) return haveScan ? std::string() : "JPEG datastream contains no image";
            if (marker == SOI) return "Invalid JPEG file structure: two SOI markers";
            if (marker == TEM || (marker >= RST0 && marker <= RST7) || marker == 0x00) continue;

            if (size - pos < 2) return "Premature end of JPEG file";
            const std::size_t length = std::size_t(data[pos]) << 8 | data[pos + 1];
            if (length < 2) return "Bogus marker length";
            if (size - pos < length) return "Premature end of JPEG file";
            const std::uint8_t* seg = data + pos + 2;
            const std::size_t n = length - 2;
            std::string error;
            if (IsFrameHeader(static_cast<std::uint8_t>(marker)))
                error = FrameHeader(static_cast<std::uint8_t>(marker), seg, n);
            else if (marker == DHT) error = HuffmanTables(seg, n);
            else if (marker == DQT) error = QuantizationTables(seg, n);
            else if (marker == SOS) error = ScanHeader(seg, n);
            if (!error.empty()) return error;
            pos += length;
            if (marker == SOS) {
                if (!SkipEntropyData()) return "Premature end of JPEG file";
                haveScan = true;
            }
        }
    }
};

}

std::string CheckStructure(const std::uint8_t* data, std::size_t size, Frame& frame)
{
    frame = Frame{};
    if (!data || size == 0) return "Empty input file";
    if (size < 2) return "Premature end of JPEG file";
    if (data[0] != 0xFF || data[1] != SOI) return Format("Not a JPEG file: starts with 0x%02x", data[0]) +
                                                  Format(" 0x%02x", data[1]);
    Walk walk{data, size, frame};
    std::string error = walk.Run();
    if (!error.empty()) frame = Frame{};
    return error;
}

}
