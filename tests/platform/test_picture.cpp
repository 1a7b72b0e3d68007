// Picture streams and the picture-class registry, and how the JPEG class meets damaged data.
#include "platform/classlib/Exception.h"
#include "platform/classlib/JPEGImage.h"
#include "platform/classlib/Picture.h"
#include "platform/picture/Resample.h"
#include "support/Pictures.h"
#include "support/gtest.h"

#include <random>
#include <vector>

using testpics::Bytes;
using testpics::MakeStream;

namespace {

// A stand-in picture class: keeps the bytes it was given, refuses data that starts with 'X'.
class TFakeGraphic : public TGraphic {
public:
    // The refusal comes before the assignment, so refused data leaves the bytes as they were. The
    // size test comes first because empty data has no first byte to look at.
    void LoadFromBytes(const std::uint8_t* data, std::size_t size) override
    {
        if (size > 0 && data[0] == 'X') throw EInvalidGraphic("fake refuses");
        bytes.assign(data, data + size);
    }
    // The width is the number of bytes received, which lets a test read the payload length through
    // the picture: "hello picture" gives 13.
    int Width() const override { return static_cast<int>(bytes.size()); }
    int Height() const override { return 1; }
    void Draw(HDC, int, int) const override {}
    Bytes bytes;
};

std::unique_ptr<TGraphic> MakeFake() { return std::make_unique<TFakeGraphic>(); }

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Registers both classes before a test and removes the fake one afterwards, because the registry
// outlives a single test. The JPEG class stays registered.
class PictureStream : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterJPEGImage();
        RegisterPictureClass("TFakeGraphic", {"fake"}, MakeFake);
    }
    void TearDown() override { UnregisterPictureClass("TFakeGraphic"); }
};

}

TEST_F(PictureStream, LoadsTheNamedClassWithExactlyTheCountedBytes)
{
    TPicture picture;
    EXPECT_TRUE(picture.Empty());
    const Bytes payload = Text("hello picture");
    // The stream is one length byte, the class name, a four-byte count with the low byte first,
    // then the data. For "TFakeGraphic" the name fills bytes 1 to 12, the count bytes 13 to 16,
    // and the data starts at 17.
    const Bytes stream = MakeStream("TFakeGraphic", payload);
    picture.LoadFromStream(stream.data(), stream.size());
    ASSERT_FALSE(picture.Empty());
    auto* fake = dynamic_cast<TFakeGraphic*>(picture.Graphic());
    ASSERT_NE(nullptr, fake);
    EXPECT_EQ(payload, fake->bytes);
    EXPECT_EQ(13, picture.Width());
    // The fake does not override Palette, so this null comes through the default of its base
    // class.
    EXPECT_EQ(nullptr, picture.Palette());
}

TEST_F(PictureStream, TheBannerResourceLoadsAsAJpegPicture)
{
    const Bytes stream = testpics::BannerStream();
    ASSERT_FALSE(stream.empty()) << "BANNER resource missing from the test program";
    TPicture picture;
    picture.LoadFromStream(stream.data(), stream.size());
    ASSERT_NE(nullptr, dynamic_cast<TJPEGImage*>(picture.Graphic()));
    EXPECT_EQ(393, picture.Width());
    EXPECT_EQ(37, picture.Height());
}

struct BadStream {
    const char* name;
    Bytes stream;
    bool readError;           // EReadError; otherwise EInvalidGraphic
    const char* messagePart;  // must appear in the message
};

class PictureStreamErrors : public PictureStream, public ::testing::WithParamInterface<BadStream> {};

TEST_P(PictureStreamErrors, RaiseAClearErrorAndKeepThePreviousPicture)
{
    // A good picture goes in first, so that a failed load has something to lose. The graphic is
    // fetched again after the failure, because a pointer taken before it could not show a
    // replacement.
    TPicture picture;
    const Bytes good = MakeStream("TFakeGraphic", Text("previous"));
    picture.LoadFromStream(good.data(), good.size());

    const BadStream& c = GetParam();
    // The two handlers tell the error classes apart, and readError says which one is due. FAIL
    // returns from the test, so the check of the kept picture runs when one of these two errors
    // was caught.
    try {
        picture.LoadFromStream(c.stream.data(), c.stream.size());
        FAIL() << "no error raised";
    } catch (const EReadError& e) {
        EXPECT_TRUE(c.readError) << "EReadError: " << e.Message();
        EXPECT_THAT(e.Message(), ::testing::HasSubstr(c.messagePart));
    } catch (const EInvalidGraphic& e) {
        EXPECT_FALSE(c.readError) << "EInvalidGraphic: " << e.Message();
        EXPECT_THAT(e.Message(), ::testing::HasSubstr(c.messagePart));
    }
    auto* fake = dynamic_cast<TFakeGraphic*>(picture.Graphic());
    ASSERT_NE(nullptr, fake) << "a failed load replaced the picture";
    EXPECT_EQ(Text("previous"), fake->bytes);
}

// Works on its own copy, so the caller's bytes stay whole. Here n must not exceed the size, since
// resize would then add zero bytes instead of cutting.
static Bytes Cut(Bytes b, std::size_t n)
{
    b.resize(n);
    return b;
}

// The first argument is a copy, so the insertion stays valid even when both arguments are the same
// vector.
static Bytes Append(Bytes b, const Bytes& more)
{
    b.insert(b.end(), more.begin(), more.end());
    return b;
}

// Cases marked true break the layout of the stream; those marked false can be split into name,
// count and data but fail at the class lookup or in the graphic. With a 12-letter name, cutting at
// 5 leaves four letters, and cutting at 15 leaves two of the four count bytes. The case name
// becomes the test name, so it must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, PictureStreamErrors,
    ::testing::Values(
        BadStream{"EmptyStream", {}, true, "Truncated picture stream"},
        BadStream{"ClassNameCut", Cut(MakeStream("TFakeGraphic", Text("abc")), 5), true, "class name needs 12 bytes"},
        BadStream{"CountCut", Cut(MakeStream("TFakeGraphic", Text("abc")), 15), true, "byte count"},
        BadStream{"DataShorterThanCount", MakeStream("TFakeGraphic", Text("abc"), 100), true,
                  "100 bytes of picture data announced, 3 present"},
        BadStream{"HugeCount", MakeStream("TFakeGraphic", Text("abc"), 0xFFFFFFFFll), true, "announced"},
        BadStream{"BytesAfterData", Append(MakeStream("TFakeGraphic", Text("abc")), Text("zz")), true,
                  "2 bytes after"},
        BadStream{"UnknownClass", MakeStream("TBogusImage", Text("abc")), false, "Unknown picture class \"TBogusImage\""},
        BadStream{"EmptyClassName", MakeStream("", Text("abc")), false, "Unknown picture class \"\""},
        BadStream{"ClassNameIsCaseSensitive", MakeStream("tjpegimage", testpics::BannerJpeg()), false,
                  "Unknown picture class"},
        BadStream{"GraphicRefusesData", MakeStream("TFakeGraphic", Text("Xbad")), false, "fake refuses"},
        BadStream{"ZeroLengthJpeg", MakeStream("TJPEGImage", {}), false, "Damaged picture data"},
        BadStream{"NotAJpeg", MakeStream("TJPEGImage", Text("GIF89a not a jpeg")), false, "Not a JPEG file"},
        BadStream{"JpegCutInHalf", MakeStream("TJPEGImage", Cut(testpics::BannerJpeg(), testpics::BannerJpeg().size() / 2)),
                  false, "Damaged picture data"}),
    [](const ::testing::TestParamInfo<BadStream>& info) { return std::string(info.param.name); });

TEST_F(PictureStream, RegistryKnowsClassesByNameWithTheirExtensions)
{
    EXPECT_TRUE(IsPictureClassRegistered("TJPEGImage"));
    EXPECT_EQ((std::vector<std::string>{"jpeg", "jpg"}), PictureClassExtensions("TJPEGImage"));
    EXPECT_EQ((std::vector<std::string>{"fake"}), PictureClassExtensions("TFakeGraphic"));
    EXPECT_TRUE(PictureClassExtensions("TNothing").empty());

    // TearDown removes the same name a second time, so unregistering a name that is already gone
    // has to be harmless.
    UnregisterPictureClass("TFakeGraphic");
    EXPECT_FALSE(IsPictureClassRegistered("TFakeGraphic"));
    const Bytes s = MakeStream("TFakeGraphic", Text("abc"));
    TPicture picture;
    EXPECT_THROW(picture.LoadFromStream(s.data(), s.size()), EInvalidGraphic);
    EXPECT_TRUE(picture.Empty());
}

// libjpeg's own handler would end the process on these; ours must raise and leave the image usable.
class JpegDamage : public ::testing::TestWithParam<TJPEGPixelFormat> {
protected:
    void SetUp() override
    {
        jpeg_ = testpics::BannerJpeg();
        // A fatal failure here skips the test body. The minimum size also keeps the later cut at
        // 300 a real truncation.
        ASSERT_GT(jpeg_.size(), 1000u);
    }
    // Uses a fresh image for each call, with the format set before loading so that the damage
    // meets the decoder in that format. The failures recorded here are not fatal, so a loop over
    // many inputs carries on and reports the other bad ones too.
    void ExpectInvalid(const Bytes& data, const std::string& what)
    {
        TJPEGImage image;
        image.SetPixelFormat(GetParam());
        try {
            image.LoadFromBytes(data.data(), data.size());
            ADD_FAILURE() << what << ": damaged data loaded";
        } catch (const EInvalidGraphic& e) {
            EXPECT_THAT(e.Message(), ::testing::StartsWith("Damaged picture data: ")) << what;
        }
        EXPECT_EQ(0, image.Width()) << what;
        EXPECT_EQ(nullptr, image.Bitmap()) << what;
    }
    Bytes jpeg_;
};

// Returns the index of the 0xFF byte of the first match, so fields of the segment are counted from
// there. It compares byte pairs and does not follow segment lengths. Writing i + 1 < size avoids
// the wrap that size - 1 would give for empty data.
static std::size_t FindMarker(const Bytes& b, std::uint8_t marker)
{
    for (std::size_t i = 0; i + 1 < b.size(); ++i)
        if (b[i] == 0xFF && b[i + 1] == marker) return i;
    return std::string::npos;
}

TEST_P(JpegDamage, StructuralDamageRaisesInvalidGraphic)
{
    // In JPEG, 0xC0 starts the baseline frame header, 0xC4 a Huffman table segment and 0xDA the
    // scan.
    const std::size_t sof = FindMarker(jpeg_, 0xC0);
    const std::size_t dht = FindMarker(jpeg_, 0xC4);
    const std::size_t sos = FindMarker(jpeg_, 0xDA);
    ASSERT_NE(std::string::npos, sof);
    ASSERT_NE(std::string::npos, dht);
    ASSERT_NE(std::string::npos, sos);

    struct Case {
        const char* what;
        Bytes data;
    };
    // Counted from the marker's 0xFF, the segment length is at +2 and +3, the sample precision at
    // +4 and the height at +5 and +6.
    Bytes zeroHeight = jpeg_;
    zeroHeight[sof + 5] = zeroHeight[sof + 6] = 0;  // image height 0
    Bytes badPrecision = jpeg_;
    badPrecision[sof + 4] = 12;  // 12-bit samples: not what API 62 decodes
    Bytes badHuffman = jpeg_;
    // The table's class and number sit at +4, and the 16 counts of codes per length follow at +5
    // to +20. A count of 255 codes of one bit cannot hold, as one bit has two values, and the sum
    // of 16 * 255 = 4080 is far over the 256 symbols a table may have.
    for (std::size_t i = dht + 5; i < dht + 21; ++i) badHuffman[i] = 0xFF;  // impossible code counts
    Bytes noScan = Cut(jpeg_, sos);
    noScan.push_back(0xFF);
    noScan.push_back(0xD9);  // header, then end of image
    // The last case loses just the two bytes of the end marker. libjpeg's stock data sources make
    // up for that with a warning and an inserted marker, whereas this class is expected to raise.
    const Case cases[] = {
        {"only SOI", Cut(jpeg_, 2)},
        {"zero height", zeroHeight},
        {"12-bit precision", badPrecision},
        {"impossible Huffman table", badHuffman},
        {"no scan", noScan},
        {"missing end of image", Cut(jpeg_, jpeg_.size() - 2)},
    };
    for (const Case& c : cases) ExpectInvalid(c.data, c.what);

    // The process is still here, and the decoder still works.
    TJPEGImage image;
    image.SetPixelFormat(GetParam());
    image.LoadFromBytes(jpeg_.data(), jpeg_.size());
    EXPECT_EQ(393, image.Width());
}

TEST_P(JpegDamage, EveryTruncationRaisesInvalidGraphic)
{
    // Starts with no data at all and stays below the full size, so the whole file is not among the
    // inputs. The step of 37 keeps the number of decodes down while the cuts still land in headers
    // and scan data alike.
    for (std::size_t n = 0; n < jpeg_.size(); n += 37) ExpectInvalid(Cut(jpeg_, n), "cut at " + std::to_string(n));
}

TEST_P(JpegDamage, CorruptedBytesNeverEndTheProcess)
{
    // A fixed seed makes a round number stand for the same damage on the next run, so a failing
    // round can be repeated.
    std::mt19937 random(20261218);
    for (int round = 0; round < 150; ++round) {
        Bytes data = jpeg_;
        // Changes at most four bytes: a position may be drawn twice, and a new value may equal the
        // old one. That is why a successful load is accepted below as well as an error.
        for (int k = 0; k < 4; ++k) data[random() % data.size()] = static_cast<std::uint8_t>(random());
        TJPEGImage image;
        image.SetPixelFormat(GetParam());
        try {
            image.LoadFromBytes(data.data(), data.size());
            EXPECT_NE(nullptr, image.Bitmap()) << "round " << round;  // damage the decoder cannot see
        } catch (const EInvalidGraphic&) {
            EXPECT_EQ(nullptr, image.Bitmap()) << "round " << round;
        }
    }
}

TEST_P(JpegDamage, AFailedLoadKeepsTheDecodedPicture)
{
    TJPEGImage image;
    image.SetPixelFormat(GetParam());
    image.LoadFromBytes(jpeg_.data(), jpeg_.size());
    // The handle is kept for comparison and still belongs to the image. The same handle after the
    // failed load shows that the bitmap was not replaced.
    HBITMAP before = image.Bitmap();
    const Bytes bad = Cut(jpeg_, 300);
    EXPECT_THROW(image.LoadFromBytes(bad.data(), bad.size()), EInvalidGraphic);
    EXPECT_EQ(before, image.Bitmap());
    EXPECT_EQ(393, image.Width());
    EXPECT_EQ(37, image.Height());
    // The kept bytes are still the good ones: a change of format decodes them again.
    image.SetPixelFormat(GetParam() == pf8bit ? pf24bit : pf8bit);
    EXPECT_EQ(393, image.Width());
}

// Runs the damage tests once per format, since true colour and palette output take different ways
// through the decoder.
INSTANTIATE_TEST_SUITE_P(Formats, JpegDamage, ::testing::Values(pf24bit, pf8bit),
                         [](const ::testing::TestParamInfo<TJPEGPixelFormat>& info) {
                             return std::string(info.param == pf8bit ? "Palette8" : "Colour24");
                         });

// The smooth scaling of pictures: every target pixel is the mean of the source area it covers.
namespace {

// The stride is declared before the bytes, and members are initialised in that order, so it is
// ready when it sizes the buffer. The fill value 0xEE is 238, which shows up in a result if
// padding is read or a pixel is left unwritten.
struct Image {
    int width, height, stride;
    std::vector<std::uint8_t> bytes;
    Image(int w, int h, int padding = 0) : width(w), height(h), stride(w * 3 + padding), bytes(stride * h, 0xEE) {}
    void Set(int x, int y, int b, int g, int r)
    {
        std::uint8_t* p = &bytes[y * stride + x * 3];
        p[0] = static_cast<std::uint8_t>(b), p[1] = static_cast<std::uint8_t>(g), p[2] = static_cast<std::uint8_t>(r);
    }
    // Leaves out the padding, and widens to int so that rows compare with plain number lists and
    // print as numbers.
    std::vector<int> Row(int y) const  // b, g, r of every pixel
    {
        return std::vector<int>(bytes.begin() + y * stride, bytes.begin() + y * stride + width * 3);
    }
};

// The target gets one spare byte per row, so three pixels take 10 bytes, not 9. A resampler that
// ignored the stride would shift the second row.
Image Resampled(const Image& from, int w, int h)
{
    Image to(w, h, 1);
    ResampleBgr24({from.bytes.data(), from.width, from.height, from.stride}, to.bytes.data(), w, h, to.stride);
    return to;
}

}  // namespace

TEST(Resample, EnlargingByAFractionBlendsTheCoveredPixels)
{
    Image two(2, 1, 2);  // padding bytes that must not be read
    two.Set(0, 0, 0, 0, 0);
    two.Set(1, 0, 200, 200, 200);
    // Each target pixel covers 2/3 of a source pixel. The middle one spans 2/3 to 4/3, half in the
    // black pixel and half in the 200 one, hence 100.
    EXPECT_EQ((std::vector<int>{0, 0, 0, 100, 100, 100, 200, 200, 200}), Resampled(two, 3, 1).Row(0));
    // Each channel on its own.
    Image one(1, 1);
    one.Set(0, 0, 10, 20, 30);
    const Image grown = Resampled(one, 3, 2);
    for (int y = 0; y < 2; ++y) EXPECT_EQ((std::vector<int>{10, 20, 30, 10, 20, 30, 10, 20, 30}), grown.Row(y));
}

TEST(Resample, ReducingAveragesAndWholeFactorsRepeatExactly)
{
    Image three(3, 1);
    three.Set(0, 0, 0, 0, 0);
    three.Set(1, 0, 90, 90, 90);
    three.Set(2, 0, 180, 180, 180);
    // [0, 1.5) and [1.5, 3): (0 + 90 / 2) / 1.5 and (90 / 2 + 180) / 1.5.
    EXPECT_EQ((std::vector<int>{30, 30, 30, 150, 150, 150}), Resampled(three, 2, 1).Row(0));

    Image square(2, 2);
    square.Set(0, 0, 1, 2, 3);
    square.Set(1, 0, 4, 5, 6);
    square.Set(0, 1, 7, 8, 9);
    square.Set(1, 1, 10, 11, 12);
    // With a factor of two, a target pixel lies wholly inside one source pixel, so values repeat
    // without blending. Target row 3 covers source rows 1.5 to 2, which is the second row alone.
    const Image doubled = Resampled(square, 4, 4);
    EXPECT_EQ((std::vector<int>{1, 2, 3, 1, 2, 3, 4, 5, 6, 4, 5, 6}), doubled.Row(0));
    EXPECT_EQ(doubled.Row(0), doubled.Row(1));
    EXPECT_EQ((std::vector<int>{7, 8, 9, 7, 8, 9, 10, 11, 12, 10, 11, 12}), doubled.Row(3));
    // At equal size each target pixel covers exactly one source pixel, so the copy must be exact,
    // without rounding drift.
    const Image same = Resampled(square, 2, 2);
    EXPECT_EQ(square.Row(0), same.Row(0));
    EXPECT_EQ(square.Row(1), same.Row(1));
}
