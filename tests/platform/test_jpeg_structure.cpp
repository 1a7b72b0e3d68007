// The structure check a JFIF file passes before Windows Imaging Component sees it (the Windows
// build's decoder), run in both builds: the banner and harmless variations of it pass with their
// frame read; every damage WIC would take as it comes is refused with the reason.
#include "platform/JpegStructure.h"
#include "support/Pictures.h"
#include "support/gtest.h"

using testpics::Bytes;

namespace {

std::size_t FindMarker(const Bytes& b, std::uint8_t marker)
{
    for (std::size_t i = 0; i + 1 < b.size(); ++i)
        if (b[i] == 0xFF && b[i + 1] == marker) return i;
    return std::string::npos;
}

// The banner with the bytes at `at` replaced.
Bytes Patched(Bytes b, std::size_t at, const Bytes& bytes)
{
    std::copy(bytes.begin(), bytes.end(), b.begin() + at);
    return b;
}

Bytes Inserted(Bytes b, std::size_t at, const Bytes& bytes)
{
    b.insert(b.begin() + at, bytes.begin(), bytes.end());
    return b;
}

Bytes Cut(Bytes b, std::size_t n)
{
    b.resize(n);
    return b;
}

class JpegStructure : public ::testing::Test {
protected:
    void SetUp() override
    {
        jpeg = testpics::BannerJpeg();
        ASSERT_GT(jpeg.size(), 1000u);
        sof = FindMarker(jpeg, 0xC0);
        dqt = FindMarker(jpeg, 0xDB);
        dht = FindMarker(jpeg, 0xC4);
        sos = FindMarker(jpeg, 0xDA);
        ASSERT_NE(std::string::npos, sof);
        ASSERT_NE(std::string::npos, dqt);
        ASSERT_NE(std::string::npos, dht);
        ASSERT_NE(std::string::npos, sos);
    }
    std::string Check(const Bytes& data, jpegdecode::Frame& frame) const
    {
        return jpegdecode::CheckStructure(data.data(), data.size(), frame);
    }
    Bytes jpeg;
    std::size_t sof = 0, dqt = 0, dht = 0, sos = 0;
};

TEST_F(JpegStructure, TheBannerAndHarmlessVariationsPassWithTheirFrame)
{
    const std::size_t eoi = jpeg.size() - 2;
    const Bytes sofRecord(jpeg.begin() + sof, jpeg.begin() + sof + 19);
    const struct {
        const char* what;
        Bytes data;
    } cases[] = {
        {"the banner", jpeg},
        {"bytes after the end of image", Inserted(jpeg, jpeg.size(), {0x00, 0x12, 0xFF})},
        {"fill bytes before a marker", Inserted(jpeg, sof, {0xFF, 0xFF, 0xFF})},
        {"a comment", Inserted(jpeg, sof, {0xFF, 0xFE, 0x00, 0x05, 'a', 'b', 'c'})},
        {"a restart marker in the scan", Inserted(jpeg, eoi - 4, {0xFF, 0xD0})},
        {"an empty application segment", Inserted(jpeg, sof, {0xFF, 0xE5, 0x00, 0x02})},
    };
    for (const auto& c : cases) {
        jpegdecode::Frame frame;
        EXPECT_EQ("", Check(c.data, frame)) << c.what;
        EXPECT_EQ(393, frame.width) << c.what;
        EXPECT_EQ(37, frame.height) << c.what;
        EXPECT_EQ(3, frame.components) << c.what;
        EXPECT_EQ(8, frame.precision) << c.what;
        EXPECT_EQ(0, frame.process) << c.what;
    }
}

TEST_F(JpegStructure, DamageIsRefusedWithTheReasonAndNoFrame)
{
    const Bytes noScan = Inserted(Cut(jpeg, sos), sos, {0xFF, 0xD9});
    const std::size_t comps = sof + 9;  // the component count in the frame header
    const struct {
        const char* what;
        Bytes data;
        const char* reason;
    } cases[] = {
        {"nothing", {}, "Empty input file"},
        {"one byte", {0xFF}, "Premature end of JPEG file"},
        {"a GIF", {'G', 'I', 'F', '8', '9', 'a'}, "Not a JPEG file: starts with 0x47 0x49"},
        {"only SOI", Cut(jpeg, 2), "Premature end of JPEG file"},
        {"cut in the frame header", Cut(jpeg, sof + 8), "Premature end of JPEG file"},
        {"cut in the scan", Cut(jpeg, jpeg.size() - 100), "Premature end of JPEG file"},
        {"missing end of image", Cut(jpeg, jpeg.size() - 2), "Premature end of JPEG file"},
        {"cut in the end marker", Cut(jpeg, jpeg.size() - 1), "Premature end of JPEG file"},
        {"no scan", noScan, "JPEG datastream contains no image"},
        {"a second SOI", Inserted(jpeg, sof, {0xFF, 0xD8}), "Invalid JPEG file structure: two SOI markers"},
        {"a second frame header", Inserted(jpeg, sos, Bytes(jpeg.begin() + sof, jpeg.begin() + sof + 19)),
         "Invalid JPEG file structure: two SOF markers"},
        {"a scan before the frame", Inserted(jpeg, sof, Bytes(jpeg.begin() + sos, jpeg.begin() + sos + 14)),
         "Invalid JPEG file structure: SOS before SOF"},
        {"12-bit samples", Patched(jpeg, sof + 4, {12}), "Unsupported JPEG data precision 12"},
        {"zero height", Patched(jpeg, sof + 5, {0, 0}), "Empty JPEG image (DNL not supported)"},
        {"zero width", Patched(jpeg, sof + 7, {0, 0}), "Empty JPEG image (DNL not supported)"},
        {"65500 x 65500", Patched(jpeg, sof + 5, {0xFF, 0xDC, 0xFF, 0xDC}), "Picture too large"},
        {"20000 x 20000", Patched(jpeg, sof + 5, {0x4E, 0x20, 0x4E, 0x20}), "Picture too large"},
        {"8193 x 8193", Patched(jpeg, sof + 5, {0x20, 0x01, 0x20, 0x01}), "Picture too large"},
        {"lossless coding", Patched(jpeg, sof + 1, {0xC3}), "Unsupported JPEG process: SOF type 0xc3"},
        {"arithmetic coding", Patched(jpeg, sof + 1, {0xC9}), "Unsupported JPEG process: SOF type 0xc9"},
        {"sampling factor 0", Patched(jpeg, comps + 2, {0x01}), "Bogus sampling factors"},
        {"sampling factor 5", Patched(jpeg, comps + 2, {0x51}), "Bogus sampling factors"},
        {"a marker length of 1", Patched(jpeg, sof + 2, {0x00, 0x01}), "Bogus marker length"},
        {"a frame header one byte long", Patched(jpeg, sof + 2, {0x00, 0x12}), "Bogus marker length"},
        {"a segment longer than the file", Patched(jpeg, dqt + 2, {0xFF, 0xF0}), "Premature end of JPEG file"},
        {"a quantization table index of 4", Patched(jpeg, dqt + 4, {0x04}), "Bogus DQT index 4"},
        {"impossible Huffman code counts", Patched(jpeg, dht + 5, Bytes(16, 0xFF)), "Bogus Huffman table definition"},
        {"a Huffman table index of 4", Patched(jpeg, dht + 4, {0x04}), "Bogus DHT index 4"},
        {"a scan of an unknown component", Patched(jpeg, sos + 5, {0x09}), "Invalid component ID 9 in SOS"},
        {"a scan of five components", Patched(jpeg, sos + 4, {0x05}), "Bogus marker length"},
    };
    for (const auto& c : cases) {
        jpegdecode::Frame frame;
        frame.width = 1;
        EXPECT_EQ(c.reason, Check(c.data, frame)) << c.what;
        EXPECT_EQ(0, frame.width) << c.what << ": a frame for a refused file";
    }

    // Four components (CMYK): refused from the header as a colour model with no way to the screen.
    Bytes cmyk = Patched(jpeg, comps, {4});
    cmyk = Inserted(cmyk, comps + 10, {0x04, 0x11, 0x00});
    cmyk = Patched(cmyk, sof + 2, {0x00, 0x14});
    jpegdecode::Frame frame;
    EXPECT_EQ("Unsupported color conversion request", Check(cmyk, frame));
}

// Wherever the file is cut, it is refused: a cut file never passes for a whole one.
TEST_F(JpegStructure, EveryCutIsRefused)
{
    for (std::size_t n = 0; n < jpeg.size(); ++n) {
        jpegdecode::Frame frame;
        EXPECT_NE("", Check(Cut(jpeg, n), frame)) << "cut at " << n;
    }
}

}  // namespace
