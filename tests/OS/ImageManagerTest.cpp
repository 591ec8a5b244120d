/*
 * Saves images in the supported file formats, reads them back and compares type, size and pixels,
 * then covers refusals, broken files and size limits. The fixture draws a known picture into a
 * fresh CocoaImage, and the tests save it through the operating system's image manager or directly
 * through ImageManager. The files are then read with ImageIO instead of loadImage(), so saving is
 * checked apart from loading. For the size limits, a valid file is saved first and its header is
 * then patched to claim huge dimensions. CoreFoundation objects are released by hand throughout,
 * with borrowed values copied before their owner goes.
 */
#include "OS/Mac/ImageManager.h"

#include "FileTestFolder.h"
#include "OS/Mac/CocoaImage.h"
#include "OS/iImageManager.h"
#include "OS/iOperatingSystem.h"
#include "OS/iSettings.h"
#include "OS/iShell.h"
#include "platform/CoreFoundation/CFNumber.h"
#include "platform/CoreFoundation/CFString.h"
#include "platform/CoreFoundation/CFURL.h"
#include "platform/CoreGraphics/CGImage.h"
#include "platform/ImageIO/ImageIO.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using ZbTest::readFile;
using ZbTest::writeFile;

namespace {

// The defaults stand for failure: a file that cannot be decoded leaves pixels empty, and tests
// check for that. Rows are stored without padding, so (x, y) is at y * width + x.
struct Loaded
{
   int width = 0;
   int height = 0;
   std::string type;
   std::vector<uint32_t> pixels; // premultiplied, as read back
};

// Reads a file back through the image files' own reader, whatever its extension.
Loaded readBack(const std::string& osPath)
{
   Loaded result;
   // Objects from functions with Create or Copy in their names are released here as soon as the
   // next one has been built from them. The source is the last and goes at the end.
   CFStringRef path = CFStringCreateWithCString(kCFAllocatorDefault, osPath.c_str(), kCFStringEncodingUTF8);
   CFURLRef url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, path, kCFURLPOSIXPathStyle, false);
   CFRelease(path);
   CGImageSourceRef source = CGImageSourceCreateWithURL(url, nullptr);
   CFRelease(url);
   if (!source)
      return result;
   // The type string is borrowed from the source, so it is not released, and its text is copied
   // while the source is alive.
   if (CFStringRef type = CGImageSourceGetType(source))
      result.type = CFStringGetCStringPtr(type, kCFStringEncodingUTF8);
   // A source can exist although its image cannot be decoded. Then type may be filled in while
   // size and pixels stay empty.
   if (CGImageRef image = CGImageSourceCreateImageAtIndex(source, 0, nullptr)) {
      result.width = int(CGImageGetWidth(image));
      result.height = int(CGImageGetHeight(image));
      const auto* base = static_cast<const uint8_t*>(CGImageGetBaseAddress(image));
      for (int y = 0; y < result.height; ++y)
         for (int x = 0; x < result.width; ++x) {
            uint32_t p;
            // Steps by the image's bytes per row, which may include padding, and appends just the
            // pixels. The base address is valid until the release below.
            std::memcpy(&p, base + size_t(y) * CGImageGetBytesPerRow(image) + size_t(x) * 4, 4);
            result.pixels.push_back(p);
         }
      CGImageRelease(image);
   }
   CFRelease(source);
   return result;
}

// Overwrites count bytes, highest first: 16384 in two bytes becomes 40 00. The string does not
// grow, so the range has to lie inside it already.
void putBigEndian(std::string& bytes, size_t at, uint32_t value, int count)
{
   for (int i = 0; i < count; ++i)
      bytes[at + size_t(i)] = char(value >> (8 * (count - 1 - i)));
}

// The same with the lowest byte first: 16384 in four bytes becomes 00 40 00 00.
void putLittleEndian(std::string& bytes, size_t at, uint32_t value, int count)
{
   for (int i = 0; i < count; ++i)
      bytes[at + size_t(i)] = char(value >> (8 * i));
}

// The CRC-32 that PNG chunks use, over the bytes from `from` up to but not including `to`. For the
// text 123456789 it gives 0xCBF43926.
uint32_t crc32(const std::string& bytes, size_t from, size_t to)
{
   uint32_t crc = 0xFFFFFFFFu;
   for (size_t i = from; i < to; ++i) {
      // The cast keeps bytes of 0x80 and above from being sign-extended over the upper bits of the
      // sum.
      crc ^= uint8_t(bytes[i]);
      // Handles one bit per round. 0 - (crc & 1) is all ones when the low bit is set and zero
      // otherwise, which applies the polynomial without a branch.
      for (int k = 0; k < 8; ++k)
         crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
   }
   return ~crc;
}

// The file with its header claiming width x height; the pixel data stays as it was.
std::string claimingSize(std::string bytes, const std::string& type, uint32_t width, uint32_t height)
{
   // After the 8-byte signature and the 4-byte length, the header chunk's type starts at 12, the
   // width at 16 and the height at 20. The checksum at 29 covers bytes 12 to 28 and has to be
   // redone last, or the file would be refused for its checksum and not for its size.
   if (type == "png") {
      putBigEndian(bytes, 16, width, 4);
      putBigEndian(bytes, 20, height, 4);
      putBigEndian(bytes, 29, crc32(bytes, 12, 29), 4);
   } else if (type == "jpg") {
      // Looks for the baseline frame marker, which must be present. Two bytes of marker, two of
      // length and one of precision come before the height, and the width follows it. Each has two
      // bytes, so 65535 is the most that can be claimed.
      const size_t frame = bytes.find("\xFF\xC0");
      putBigEndian(bytes, frame + 5, height, 2);
      putBigEndian(bytes, frame + 7, width, 2);
   } else if (type == "tif") {
      // Little-endian: the first directory's width (256) and length (257) entries.
      const auto le = [&bytes](size_t at, int count) {
         uint32_t v = 0;
         for (int i = count - 1; i >= 0; --i)
            v = v << 8 | uint8_t(bytes[at + size_t(i)]);
         return v;
      };
      // Bytes 4 to 7 of the file give the offset of the first directory. That starts with a 2-byte
      // count, followed by entries of 12 bytes: tag, field type, count, and the value at offset 8.
      const size_t directory = le(4, 4);
      for (uint32_t i = 0, n = le(directory, 2); i < n; ++i) {
         const size_t entry = directory + 2 + 12 * i;
         const uint32_t tag = le(entry, 2);
         // Field type 3 is a 16-bit value and gets two bytes; otherwise four are written. The
         // entry keeps its type, so the reader takes the new number at the width it expects.
         if (tag == 256 || tag == 257)
            putLittleEndian(bytes, entry + 8, tag == 256 ? width : height, le(entry + 2, 2) == 3 ? 2 : 4);
      }
   }
   return bytes;
}

// Asks for a property without decoding the picture, which makes it usable on files whose decoding
// is refused. The result is -1 when there is no source or no properties.
int64_t headerNumber(const std::string& osPath, CFStringRef key)
{
   CFStringRef text = CFStringCreateWithCString(kCFAllocatorDefault, osPath.c_str(), kCFStringEncodingUTF8);
   CFURLRef url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, text, kCFURLPOSIXPathStyle, false);
   CFRelease(text);
   CGImageSourceRef source = CGImageSourceCreateWithURL(url, nullptr);
   CFRelease(url);
   int64_t value = -1;
   if (CFDictionaryRef properties = source ? CGImageSourceCopyPropertiesAtIndex(source, 0, nullptr) : nullptr) {
      // The number is borrowed from the dictionary, so it has to be read before the dictionary is
      // released and is not released itself.
      CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(properties, key)), kCFNumberSInt64Type, &value);
      CFRelease(properties);
   }
   if (source)
      CFRelease(source);
   return value;
}

// Gives the largest difference among the four channels, alpha included: 0xFF102030 against
// 0xFF122B30 differs by 0, 2, 11 and 0, so 11. The conversion to int comes before the subtraction,
// since unsigned values would wrap around.
int channelDistance(uint32_t a, uint32_t b)
{
   int worst = 0;
   for (int shift = 0; shift < 32; shift += 8)
      worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
   return worst;
}

// Scales each colour by alpha / 255. Adding 127 rounds to the nearest value instead of down:
// 0x80FF4020 becomes 0x80802010. No result exceeds 255, so the channels can be joined without
// masking.
uint32_t premultiplied(uint32_t straight)
{
   const uint32_t a = straight >> 24;
   auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
   return a << 24 | mul((straight >> 16) & 0xFF) << 16 | mul((straight >> 8) & 0xFF) << 8 | mul(straight & 0xFF);
}

class ImageManagerFiles : public FileTestFolder
{
protected:
   // Smooth opaque gradients in the top rows (JPEG keeps those close), translucent pixels
   // in the bottom row.
   static constexpr int kWidth = 32;
   // Rows 0 to 15 are opaque and row 16 is the translucent one.
   static constexpr int kHeight = 17;

   // The factors fit the picture's size: red reaches 31 * 8 = 248, green 15 * 15 = 225 and blue
   // 159. A larger picture could overflow a channel into its neighbour. Pixel (5, 3) is
   // 0xFF282D85.
   static uint32_t opaqueAt(int x, int y)
   {
      return 0xFF000000u | uint32_t(x * 8) << 16 | uint32_t(y * 15) << 8 | uint32_t(128 + x);
   }

   // Alpha runs from 0 at the left to 248 at the right over one fixed colour. Pixel 0 is therefore
   // entirely zero, and pixel 9, with alpha 72, is 0x48362412.
   static uint32_t translucentAt(int x)
   {
      const uint32_t a = uint32_t(x * 8);
      return premultiplied(a << 24 | 0xC08040u);
   }

   static Zb::Ptr<iHostImage> makeImage()
   {
      Zb::Ptr<iHostImage> image(new CocoaImage(XY<int>(kWidth, kHeight), 1));
      // The values written below are already multiplied by alpha. Without this flag the image
      // would count as straight and its translucent row would be saved with other meaning.
      image->setAlphaIsPreMultiplied(true);
      Zb::Ptr<iPixelGuard> lock = image->lock();
      auto* bytes = static_cast<uint8_t*>(lock->getPixels());
      for (int y = 0; y < kHeight; ++y)
         for (int x = 0; x < kWidth; ++x) {
            const uint32_t p = y == kHeight - 1 ? translucentAt(x) : opaqueAt(x, y);
            std::memcpy(bytes + size_t(y) * lock->getStride() + size_t(x) * 4, &p, 4);
         }
      return image;
   }

   // Draws a new picture for each call, so no save can affect the next. The default quality of 0
   // lies outside 1 to 100 and selects the coder's default.
   bool save(const std::string& fileName, int quality = 0)
   {
      return OS()->imageManager()->saveImage(makeImage(), name(fileName), quality);
   }
};

} // namespace

TEST_F(ImageManagerFiles, EveryFormatRoundTrips)
{
   struct Case
   {
      const char* file;
      const char* type;
      int tolerance; // per channel, opaque pixels
      bool keepsAlpha;
   };
   const Case cases[] = {
      {"round.png", "public.png", 0, true},
      {"round.tiff", "public.tiff", 0, true},
      {"round.tif", "public.tiff", 0, true},
      {"round.bmp", "com.microsoft.bmp", 0, true},
      {"round.tga", "com.truevision.tga-image", 0, true},
      {"round.jpg", "public.jpeg", 12, false},
      {"round.jpeg", "public.jpeg", 12, false},
   };
   for (const Case& c : cases) {
      SCOPED_TRACE(c.file);
      // Quality 95 keeps the JPEG error within the tolerance of 12; the other formats have to
      // match exactly. The size checks below stop the test before pixels are indexed in a picture
      // that is too small.
      ASSERT_TRUE(save(c.file, 95));
      const Loaded loaded = readBack(path(c.file));
      EXPECT_EQ(loaded.type, c.type);
      ASSERT_EQ(loaded.width, kWidth);
      ASSERT_EQ(loaded.height, kHeight);
      // A lossy coder smears colour across neighbouring rows: the row beside the dark,
      // translucent one is left out for it.
      const int opaqueRows = c.tolerance ? kHeight - 2 : kHeight - 1;
      // Keeps the largest error over all compared pixels, so a format gives one result and not a
      // failure per pixel.
      int worst = 0;
      for (int y = 0; y < opaqueRows; ++y)
         for (int x = 0; x < kWidth; ++x)
            worst = std::max(worst, channelDistance(loaded.pixels[size_t(y * kWidth + x)], opaqueAt(x, y)));
      EXPECT_LE(worst, c.tolerance);
      // JPEG has no alpha channel, so the bottom row is compared just for the other formats. It
      // starts at index 16 * 32 = 512.
      if (c.keepsAlpha) {
         for (int x = 0; x < kWidth; ++x)
            EXPECT_EQ(loaded.pixels[size_t((kHeight - 1) * kWidth + x)], translucentAt(x)) << "translucent pixel " << x;
      }
   }
}

TEST_F(ImageManagerFiles, StraightAlphaImagesAreWrittenAsTheyAre)
{
   Zb::Ptr<iHostImage> image(new CocoaImage(XY<int>(2, 1), 1));
   Zb::Ptr<iPixelGuard> lock = image->lock();
   // The image is left unmarked, so these are straight values, with red far above what alpha 0x80
   // would allow in a premultiplied pixel. The second has colour but no alpha, and its colour is
   // gone once it is read back premultiplied.
   const uint32_t pixels[2] = {0x80FF4020u, 0x00123456u};
   std::memcpy(lock->getPixels(), pixels, sizeof(pixels));
   for (const char* file : {"straight.png", "straight.tiff", "straight.bmp", "straight.tga"}) {
      // Despite its name, savePNG() writes the format that the extension asks for.
      ASSERT_TRUE(ImageManager::savePNG(image, name(file), 0)) << file;
      const Loaded loaded = readBack(path(file));
      ASSERT_EQ(loaded.pixels.size(), 2u) << file;
      EXPECT_EQ(loaded.pixels[0], premultiplied(pixels[0])) << file;
      EXPECT_EQ(loaded.pixels[1], 0u) << file << ": fully transparent";
   }
}

TEST_F(ImageManagerFiles, ImageNeverDrawnIsSavedTransparent)
{
   // Saved without a lock or a renderer having been requested, so the saver has to cope with an
   // image whose pixels nobody has touched.
   Zb::Ptr<iHostImage> image(new CocoaImage(XY<int>(64, 64), 1));
   ASSERT_TRUE(ImageManager::savePNG(image, name("blank.png"), 0));
   const Loaded loaded = readBack(path("blank.png"));
   ASSERT_EQ(loaded.pixels.size(), 64u * 64u);
   for (uint32_t p : loaded.pixels)
      ASSERT_EQ(p, 0u) << "defined, cleared pixels";
}

TEST_F(ImageManagerFiles, FileTypeComesFromTheExtensionAfterTheDot)
{
   struct Case
   {
      const char* file;
      const char* type; // null: refused
   };
   const Case cases[] = {
      {"upper.TIF", "public.tiff"}, {"mixed.Jpeg", "public.jpeg"}, {"caps.PNG", "public.png"},
      {"shout.BMP", "com.microsoft.bmp"}, {"thumb.TGA", "com.truevision.tga-image"}, {"anim.gif", nullptr}, {"nodotpng", nullptr},
      {"nodottiff", nullptr},         {"plain", nullptr},            {"x.png.txt", nullptr},
   };
   for (const Case& c : cases) {
      // One table row tests both directions: a type means that saving succeeds, null that it fails
      // and leaves no file. The type is taken from the file's reader, so a file with the right
      // name and the wrong content fails too.
      EXPECT_EQ(save(c.file), c.type != nullptr) << c.file;
      if (c.type)
         EXPECT_EQ(readBack(path(c.file)).type, c.type) << c.file;
      else
         EXPECT_FALSE(exists(path(c.file))) << c.file << " is not written";
   }
}

TEST_F(ImageManagerFiles, QualityOutsideOneToHundredMeansTheDefault)
{
   ASSERT_TRUE(save("q0.jpg", 0));
   ASSERT_TRUE(save("q101.jpg", 101));
   ASSERT_TRUE(save("qminus.jpg", -5));
   ASSERT_TRUE(save("q50.jpg", 50));
   ASSERT_TRUE(save("q100.jpg", 100));
   // Comparing whole files works because the same picture and options give the same bytes. The
   // value 101 must not be cut to 100, nor -5 raised to 1.
   EXPECT_EQ(readFile(path("q0.jpg")), readFile(path("q101.jpg"))) << "no quality option either way";
   EXPECT_EQ(readFile(path("q0.jpg")), readFile(path("qminus.jpg")));
   EXPECT_NE(readFile(path("q50.jpg")), readFile(path("q0.jpg"))) << "0.5 is not the default";
   EXPECT_LT(readFile(path("q50.jpg")).size(), readFile(path("q100.jpg")).size());
   ASSERT_TRUE(save("q50.png", 50));
   ASSERT_TRUE(save("q0.png", 0));
   EXPECT_EQ(readFile(path("q50.png")), readFile(path("q0.png"))) << "lossless formats ignore the quality";
}

TEST_F(ImageManagerFiles, SavingFailsWithoutAnImageOrAWritableFile)
{
   EXPECT_FALSE(ImageManager::savePNG(Zb::Ptr<iHostImage>(), name("null.png"), 0));
   EXPECT_FALSE(exists(path("null.png")));
   // The file does not exist, so this is a valid pointer to an image of size 0 × 0, a different
   // case from the null pointer above.
   Zb::Ptr<iHostImage> empty(new CocoaImage(name("missing.png")));
   EXPECT_FALSE(ImageManager::savePNG(empty, name("empty.png"), 0)) << "neither pixels nor a platform image";
   EXPECT_FALSE(exists(path("empty.png")));
   EXPECT_FALSE(save("no/such/folder/x.png"));
   // A folder in the file's place: encoding succeeds, putting the file in place fails.
   ASSERT_TRUE(std::filesystem::create_directory(path("taken.png")));
   EXPECT_FALSE(save("taken.png"));
   EXPECT_TRUE(std::filesystem::is_directory(path("taken.png")));
   // Lists the test's whole folder after all the failed saves above, so a leftover from any of
   // them would show up, temporary names included.
   std::vector<std::string> left;
   for (const auto& entry : std::filesystem::directory_iterator(folder_))
      left.push_back(entry.path().filename().string());
   EXPECT_EQ(left, std::vector<std::string>{"taken.png"}) << "no partial files left behind";
}

TEST_F(ImageManagerFiles, OverwritingReplacesTheFile)
{
   // These bytes are no BMP, so a correct width on reading shows that the old content was
   // replaced.
   writeFile(path("over.bmp"), "old bytes");
   ASSERT_TRUE(save("over.bmp"));
   EXPECT_EQ(readBack(path("over.bmp")).width, kWidth);
}

TEST_F(ImageManagerFiles, LoadsPNGFiles)
{
   ASSERT_TRUE(save("load.png"));
   Zb::Ptr<iHostImage> image = OS()->imageManager()->loadImage(name("load.png"));
   ASSERT_TRUE(image);
   EXPECT_EQ(image->getSize(), XY<int>(kWidth, kHeight));
   EXPECT_TRUE(image->isAlphaPreMultiplied());
   Zb::Ptr<iPixelGuard> lock = image->lock();
   uint32_t p;
   // Pixel (5, 3), reached through the lock's stride. The expected value is 0xFF282D85.
   std::memcpy(&p, static_cast<const uint8_t*>(lock->getPixels()) + 3 * lock->getStride() + 5 * 4, 4);
   EXPECT_EQ(p, opaqueAt(5, 3));
}

TEST_F(ImageManagerFiles, LoadFailuresPrintWhyAndGiveNull)
{
   // A valid picture, but not a PNG: loadImage() refuses it although saving to that format works.
   ASSERT_TRUE(save("photo.jpg"));
   writeFile(path("broken.png"), "garbage");
   struct Case
   {
      const char* file;
      const char* suffix;
   };
   const Case cases[] = {
      {"photo.jpg", "\n"},
      {"broken.png", "\n"},
      {"missing.png", " (file not found)\n"},
   };
   for (const Case& c : cases) {
      // Capturing begins right before the call and ends right after it, and the output is compared
      // as a whole, so any extra line printed by loading fails the check.
      testing::internal::CaptureStdout();
      Zb::Ptr<iHostImage> image = OS()->imageManager()->loadImage(name(c.file));
      const std::string out = testing::internal::GetCapturedStdout();
      EXPECT_FALSE(image) << c.file;
      EXPECT_EQ(out, "MediaServices::loadImage() : failed to load " + path(c.file) + c.suffix);
   }
}

TEST_F(ImageManagerFiles, ScaledImagesAreSavedAtTheirPixelSize)
{
   Zb::Ptr<iHostImage> image(new CocoaImage(XY<int>(5, 3), 2));
   // The logical size of 5 × 3 at scale 2 is written as 10 × 6 pixels; the file keeps the full
   // detail.
   ASSERT_TRUE(ImageManager::savePNG(image, name("scaled.png"), 0));
   const Loaded loaded = readBack(path("scaled.png"));
   EXPECT_EQ(loaded.width, 10);
   EXPECT_EQ(loaded.height, 6);
}

TEST_F(ImageManagerFiles, LoadedImagesAreSavedWithoutBeingLocked)
{
   ASSERT_TRUE(save("source.png"));
   Zb::Ptr<iHostImage> image = OS()->imageManager()->loadImage(name("source.png"));
   ASSERT_TRUE(image);
   ASSERT_TRUE(OS()->imageManager()->saveImage(image, name("copy.tif"), 0));
   // A lock would have turned the platform image into a buffer. That it is still there after
   // saving shows that the saver read it directly.
   EXPECT_TRUE(dynamic_cast<CocoaImage*>(image.get())->hasPlatformImage());
   const Loaded loaded = readBack(path("copy.tif"));
   ASSERT_EQ(loaded.pixels.size(), size_t(kWidth * kHeight));
   // Index 2 * 32 + 7 is pixel (7, 2). The size is asserted first, so neither lookup can run past
   // the vector.
   EXPECT_EQ(loaded.pixels[size_t(2 * kWidth + 7)], opaqueAt(7, 2));
   EXPECT_EQ(loaded.pixels[size_t((kHeight - 1) * kWidth + 9)], translucentAt(9));
}

TEST_F(ImageManagerFiles, TruncatedFilesReadSafely)
{
   for (const char* file : {"cut.png", "cut.jpg", "cut.tif", "cut.bmp", "cut.tga"}) {
      ASSERT_TRUE(save(file));
      // Kept in memory because the file is overwritten for each length; every cut is taken from
      // the complete bytes, not from the previous cut.
      const std::string whole = readFile(path(file));
      // The lengths run from nothing over a partial signature and partial headers to half the data
      // and a single missing byte.
      for (size_t keep : {size_t(0), size_t(2), size_t(20), size_t(60), whole.size() / 2, whole.size() - 1}) {
         writeFile(path(file), whole.substr(0, keep));
         const Loaded loaded = readBack(path(file));
         // A coder may fill in missing rows (JPEG does) or refuse, but reads nothing beyond the bytes.
         if (!loaded.pixels.empty()) {
            EXPECT_EQ(loaded.pixels.size(), size_t(kWidth * kHeight)) << file << " cut to " << keep;
         }
      }
   }
   // The two letters of the BMP signature with no header after them.
   writeFile(path("cut.bmp"), "BM");
   EXPECT_TRUE(readBack(path("cut.bmp")).pixels.empty());
}

TEST_F(ImageManagerFiles, HeadersClaimingMoreThanTheirFileCanHoldAreRefusedBeforeDecoding)
{
   // 2^28 pixels, a gigabyte decoded, from a file of a few hundred bytes.
   for (const char* type : {"png", "jpg", "tif"}) {
      const std::string file = std::string("claims.") + type;
      ASSERT_TRUE(save(file));
      writeFile(path(file), claimingSize(readFile(path(file)), type, 16384, 16384));
      // Shows first that the patched header is well formed and read as intended. Without this, an
      // empty result below could come from a damaged header instead of the size check.
      EXPECT_EQ(headerNumber(path(file), kCGImagePropertyPixelWidth), 16384) << file;
      EXPECT_EQ(headerNumber(path(file), kCGImagePropertyPixelHeight), 16384) << file;
      EXPECT_TRUE(readBack(path(file)).pixels.empty()) << file << " is refused, not decoded";
   }
   // The limit is the smaller of two numbers: the file's size times the expansion factor, and the
   // ceiling. Here 600 bytes make the product decide; in the next line the file is so large that
   // the ceiling does.
   EXPECT_EQ(CGImageSourceMaximumDecodedSize(600, size_t(1) << 30), size_t(600) * kCGImageSourceMaximumExpansion);
   EXPECT_EQ(CGImageSourceMaximumDecodedSize(size_t(1) << 30, size_t(1) << 20), size_t(1) << 20) << "the ceiling";
}

TEST_F(ImageManagerFiles, LoadingRefusesWhatItsSizeOrTheSettableCeilingDoesNotAllowWithALogLine)
{
   ASSERT_TRUE(ImageManager::savePNG(Zb::Ptr<iHostImage>(new CocoaImage(XY<int>(600, 600), 1)), name("large.png"), 0));
   // Built from the file saved just above, so its data is that of a 600 × 600 picture while the
   // header claims 16384 × 16384.
   writeFile(path("claims.png"), claimingSize(readFile(path("large.png")), "png", 16384, 16384));
   const Zb::Ptr<iSettings> global = OS()->shell()->getSettings(iSettings::eGlobal);
   struct Case
   {
      const char* file;
      // The setting is in units of 1048576 bytes. At 600 * 600 * 4 = 1440000 decoded bytes, the
      // large picture passes by default and fails with a ceiling of 1.
      const char* ceilingMb; // null: the default
      const char* refusal;   // null: loads
   };
   const Case cases[] = {
      {"large.png", nullptr, nullptr},
      {"large.png", "1", "large.png is 600 x 600 pixels, 1440000 bytes decoded, more than the 1048576 bytes"},
      {"claims.png", nullptr, "claims.png is 16384 x 16384 pixels, 1073741824 bytes decoded, more than the "},
   };
   for (const Case& c : cases) {
      if (c.ceilingMb)
         global->setValue("MaxImageMb", c.ceilingMb, "Configuration");
      testing::internal::CaptureStdout();
      const Zb::Ptr<iHostImage> image = OS()->imageManager()->loadImage(name(c.file));
      const std::string out = testing::internal::GetCapturedStdout();
      // The settings object is global, so the value is taken out right after the call, before it
      // can affect the next case or another test. Cases that set nothing pass through here too.
      global->removeValue("MaxImageMb", "Configuration");
      EXPECT_EQ(bool(image), c.refusal == nullptr) << c.file;
      if (c.refusal) {
         // Searches for a part of the output, since more text surrounds it. The last case leaves
         // out the limit itself, which keeps the test from depending on the size of the encoded
         // file.
         EXPECT_NE(out.find(c.refusal), std::string::npos) << out;
      }
   }
}

TEST_F(ImageManagerFiles, AFolderIsNoImageFile)
{
   ASSERT_TRUE(std::filesystem::create_directory(path("folder.png")));
   // On POSIX systems a folder can be opened for reading, so a successful open does not prove that
   // there are bytes; the provider has to tell the two apart.
   EXPECT_EQ(CGDataProviderCreateWithFilename(path("folder.png").c_str()), nullptr) << "a folder has no bytes to read";
}
