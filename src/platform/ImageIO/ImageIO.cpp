/*
 * Reads PNG, JPEG, TIFF, BMP and TGA files into images and writes images out in those formats,
 * behind the ImageIO functions. When reading, a source holds the file's bytes and the format
 * sniffed from them; making an image runs that format's decoder under a byte limit and hands the
 * pixel block in Decoded to the image. When writing, a destination collects images, and finalising
 * it, which works once, presents the first of them through Rows to an encoder whose output goes to
 * a temporary file and is then renamed. Failures inside libpng, libjpeg and libtiff are turned
 * into a false result here, which the public functions pass on as null or false.
 */
#include "platform/ImageIO/ImageIO.h"

#include "platform/CoreFoundation/CFNumber.h"
#include "platform/Foundation/TemporaryBeside.h"

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

// These constants are made during static initialisation. C++ leaves the order between source files
// open, so a static initialiser elsewhere must not rely on them being set yet.
const CFStringRef kUTTypePNG = CFStringCreateWithCString(kCFAllocatorDefault, "public.png", kCFStringEncodingUTF8);
const CFStringRef kUTTypeJPEG = CFStringCreateWithCString(kCFAllocatorDefault, "public.jpeg", kCFStringEncodingUTF8);
const CFStringRef kUTTypeTIFF = CFStringCreateWithCString(kCFAllocatorDefault, "public.tiff", kCFStringEncodingUTF8);
const CFStringRef kUTTypeBMP = CFStringCreateWithCString(kCFAllocatorDefault, "com.microsoft.bmp", kCFStringEncodingUTF8);
const CFStringRef kUTTypeTGA = CFStringCreateWithCString(kCFAllocatorDefault, "com.truevision.tga-image", kCFStringEncodingUTF8);
const CFStringRef kCGImageDestinationLossyCompressionQuality =
   CFStringCreateWithCString(kCFAllocatorDefault, "kCGImageDestinationLossyCompressionQuality", kCFStringEncodingUTF8);
const CFStringRef kCGImagePropertyPixelWidth =
   CFStringCreateWithCString(kCFAllocatorDefault, "PixelWidth", kCFStringEncodingUTF8);
const CFStringRef kCGImagePropertyPixelHeight =
   CFStringCreateWithCString(kCFAllocatorDefault, "PixelHeight", kCFStringEncodingUTF8);
// Key in the options of CGImageSourceCreateImageAtIndex; its number replaces the default ceiling
// on decoded bytes.
const CFStringRef kCGImageSourceMaximumDecodedBytes =
   CFStringCreateWithCString(kCFAllocatorDefault, "kCGImageSourceMaximumDecodedBytes", kCFStringEncodingUTF8);

namespace {

enum class FileType
{
   // Stands for an unknown format: such a destination is not created, and such a source exists but
   // counts no images.
   None,
   PNG,
   JPEG,
   TIFF,
   BMP,
   TGA
};

// Compares the text and not the pointers, so a caller's own string equal to a constant matches
// too. A null type, or a string that gives no direct UTF-8 pointer, yields None.
FileType typeOf(CFStringRef type)
{
   const char* text = type ? CFStringGetCStringPtr(type, kCFStringEncodingUTF8) : nullptr;
   if (!text)
      return FileType::None;
   const std::string t(text);
   if (t == CFStringGetCStringPtr(kUTTypePNG, kCFStringEncodingUTF8))
      return FileType::PNG;
   if (t == CFStringGetCStringPtr(kUTTypeJPEG, kCFStringEncodingUTF8))
      return FileType::JPEG;
   if (t == CFStringGetCStringPtr(kUTTypeTIFF, kCFStringEncodingUTF8))
      return FileType::TIFF;
   if (t == CFStringGetCStringPtr(kUTTypeBMP, kCFStringEncodingUTF8))
      return FileType::BMP;
   if (t == CFStringGetCStringPtr(kUTTypeTGA, kCFStringEncodingUTF8))
      return FileType::TGA;
   return FileType::None;
}

// The reverse of typeOf. The result is the shared constant with no added reference, so callers
// must not release it.
CFStringRef constantOf(FileType type)
{
   // There is no default label, so that a compiler can warn here when a format is added to
   // FileType but not to this switch.
   switch (type) {
   case FileType::PNG:
      return kUTTypePNG;
   case FileType::JPEG:
      return kUTTypeJPEG;
   case FileType::TIFF:
      return kUTTypeTIFF;
   case FileType::BMP:
      return kUTTypeBMP;
   case FileType::TGA:
      return kUTTypeTGA;
   case FileType::None:
      break;
   }
   return nullptr;
}

// An empty result stands for every failure: a null URL, or a path that does not fit in the 4096
// bytes. Callers test for empty and do not go on to open anything.
std::string pathOf(CFURLRef url)
{
   std::vector<UInt8> buffer(4096);
   if (!url || !CFURLGetFileSystemRepresentation(url, true, buffer.data(), CFIndex(buffer.size())))
      return std::string();
   return std::string(reinterpret_cast<const char*>(buffer.data()));
}

// Adding 127 before the division rounds to the nearest value: for c = 200 and a = 128, (25600 +
// 127) / 255 gives 100.
uint8_t premultiply(uint8_t c, uint8_t a)
{
   return uint8_t((c * a + 127) / 255);
}

// Undoes premultiply only up to rounding: 100 at alpha 128 gives (25500 + 64) / 128 = 199, where
// the colour may have been 200. This is why the encoders avoid converting when the pixels already
// have the wanted form.
uint8_t unpremultiply(uint8_t c, uint8_t a)
{
   // Colour under zero alpha cannot be recovered, and dividing by it is not possible, so it
   // becomes black.
   if (a == 0)
      return 0;
   // A colour greater than its alpha, which is not valid premultiplied data, would go past 255 and
   // wrap in the cast: c = 200 with a = 100 gives 510, held to 255.
   const unsigned v = (c * 255u + a / 2) / a;
   return uint8_t(v > 255 ? 255 : v);
}

// Whether an image of the size may be decoded within limit bytes, 4 a pixel. Checked on the
// header's size before anything is allocated for the pixels.
bool affordable(size_t width, size_t height, size_t limit)
{
   // Limit is divided instead of the pixel count being multiplied, so the test needs no product
   // with 4. With a limit of 1000 bytes, 250 pixels pass and 251 do not. The 65535 bound on each
   // side keeps width * height within 32 bits, and a zero side is refused, which later code relies
   // on when it divides or clamps by these sizes.
   return width > 0 && height > 0 && width <= 65535 && height <= 65535 && width * height <= limit / 4;
}

// ---- Decoded pixels: tightly packed premultiplied BGRA, top-down, in a malloc'd block that
// the image made from them takes over without a copy.

struct Decoded
{
   // Copying is disabled because the destructor frees the block; two owners would free it twice.
   Decoded() = default;
   Decoded(const Decoded&) = delete;
   Decoded& operator=(const Decoded&) = delete;
   ~Decoded() { std::free(bytes); }

   // Drops any earlier block first. The new bytes are uninitialised, so a decoder must fill every
   // pixel before it reports success. The product is not checked here: callers pass sizes that
   // affordable has accepted.
   bool allocate(size_t w, size_t h)
   {
      std::free(bytes);
      width = w;
      height = h;
      bytes = static_cast<uint8_t*>(std::malloc(w * h * 4));
      return bytes != nullptr;
   }
   size_t size() const { return width * height * 4; }

   size_t width = 0;
   size_t height = 0;
   uint8_t* bytes = nullptr;
};

// Release callback of the data provider. It must be free, since Decoded::allocate takes the block
// from malloc.
void freeDecoded(void*, const void* data, size_t)
{
   std::free(const_cast<void*>(data));
}

// Moves the pixels out of d, leaving it without a block. Returns null when there is nothing to
// hand over.
CGImageRef makeImage(Decoded& d)
{
   if (!d.bytes || d.width == 0 || d.height == 0)
      return nullptr;
   CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, d.bytes, d.size(), freeDecoded);
   // From here the provider owns the block and frees it through freeDecoded; without this line the
   // destructor of d would free it as well.
   d.bytes = nullptr;
   // Alpha first in a 32-bit little-endian word means that memory holds blue, green, red, alpha,
   // the order in which every decoder fills Decoded.
   CGImageRef image = CGImageCreate(d.width, d.height, 8, 32, d.width * 4, nullptr,
                                    kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little, provider, nullptr,
                                    false, kCGRenderingIntentDefault);
   // Gives up only this function's own reference; the image keeps the provider alive for as long
   // as it needs the pixels.
   CGDataProviderRelease(provider);
   return image;
}

// Turns straight alpha into the premultiplied form that makeImage declares. It must run once at
// most per image, as a second pass would darken translucent pixels again.
void premultiplyAll(Decoded& d)
{
   uint8_t* p = d.bytes;
   for (size_t i = 0, n = d.width * d.height; i < n; ++i, p += 4) {
      const uint8_t a = p[3];
      // Purely a short cut: at alpha 255 premultiply returns the colour unchanged.
      if (a == 255)
         continue;
      p[0] = premultiply(p[0], a);
      p[1] = premultiply(p[1], a);
      p[2] = premultiply(p[2], a);
   }
}

// Uses libpng's simplified API, which parses the header first and converts whatever the file
// stores to the requested 8-bit format when the read is finished. The size is checked between
// those two steps.
bool decodePNG(const uint8_t* bytes, size_t size, size_t limit, Decoded& out)
{
   png_image image;
   std::memset(&image, 0, sizeof(image));
   image.version = PNG_IMAGE_VERSION;
   if (!png_image_begin_read_from_memory(&image, bytes, size))
      return false;
   // Asks for straight-alpha pixels in the byte order of Decoded; a file without alpha comes out
   // with 255 there.
   image.format = PNG_FORMAT_BGRA;
   if (!affordable(image.width, image.height, limit)) {
      png_image_free(&image);
      return false;
   }
   if (!out.allocate(image.width, image.height)) {
      png_image_free(&image);
      return false;
   }
   // A row stride of 0 means tightly packed rows, which is how allocate sized the block. No
   // background is given, as the format keeps its alpha channel.
   if (!png_image_finish_read(&image, nullptr, out.bytes, 0, nullptr)) {
      png_image_free(&image);
      return false;
   }
   premultiplyAll(out);
   return true;
}

// The libjpeg error manager with a place to jump back to. The manager must stay the first member,
// because jpegErrorExit casts the manager's address back to the whole struct.
struct JpegError
{
   jpeg_error_mgr manager;
   std::jmp_buf jump;
};

// libjpeg requires that error_exit does not return, and its default ends the process. This one
// jumps to the setjmp of the running call, so each function that calls into libjpeg must have set
// the jump first.
void jpegErrorExit(j_common_ptr info)
{
   std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// Swallows warnings and traces. Damage that libjpeg only warns about, such as data that ends
// early, therefore does not make decoding fail.
void jpegSilence(j_common_ptr, int) {}
void jpegNoOutput(j_common_ptr) {}

// jpeg_std_error fills in the whole table, so the replacements have to come after it.
void installJpegErrors(JpegError& error)
{
   jpeg_std_error(&error.manager);
   error.manager.error_exit = jpegErrorExit;
   error.manager.emit_message = jpegSilence;
   error.manager.output_message = jpegNoOutput;
}

// Kept apart so that no object with a destructor lives in a frame that longjmp leaves.
// Rows are decoded straight into the pixels, blue, green, red and an opaque alpha, and
// libjpeg's own buffers (whole-image ones for progressive files) stay within the limit.
bool decodeJPEGRows(jpeg_decompress_struct& info, JpegError& error, const uint8_t* bytes, size_t size, size_t limit, Decoded& out)
{
   // Comes before the first libjpeg call, since even creating the decompressor can raise an error.
   // A longjmp lands here with a non-zero value, and decodeJPEG then does the cleaning up.
   if (setjmp(error.jump))
      return false;
   jpeg_create_decompress(&info);
   // Can only be set after jpeg_create_decompress, which makes the memory manager. The field is a
   // long, hence the clamp to LONG_MAX.
   info.mem->max_memory_to_use = long(std::min(limit, size_t(LONG_MAX)));
   jpeg_mem_src(&info, const_cast<unsigned char*>(bytes), static_cast<unsigned long>(size));
   if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK)
      return false;
   // Must follow jpeg_read_header, which picks a default output colour space from the file. This
   // value is a libjpeg-turbo extension that also writes 255 to the alpha byte, so no
   // premultiplying is needed.
   info.out_color_space = JCS_EXT_BGRA;
   if (!affordable(info.image_width, info.image_height, limit))
      return false;
   jpeg_start_decompress(&info);
   // Checked again on the output size, as that is what the block is allocated for and what the
   // rows are written with.
   if (!affordable(info.output_width, info.output_height, limit) || !out.allocate(info.output_width, info.output_height))
      return false;
   // jpeg_read_scanlines advances output_scanline itself; that is the only step of this loop. Each
   // row goes to its own place in the block, 4 bytes a pixel.
   while (info.output_scanline < info.output_height) {
      JSAMPROW row = out.bytes + size_t(info.output_scanline) * out.width * 4;
      jpeg_read_scanlines(&info, &row, 1);
   }
   jpeg_finish_decompress(&info);
   return true;
}

// Owns the libjpeg state around decodeJPEGRows, so that it is destroyed on one path, whether the
// rows were read, refused or left by longjmp.
bool decodeJPEG(const uint8_t* bytes, size_t size, size_t limit, Decoded& out)
{
   jpeg_decompress_struct info;
   JpegError error;
   std::memset(&info, 0, sizeof(info));
   installJpegErrors(error);
   // The error manager must be in place before the decompressor is created, since creating it
   // keeps this pointer and may already use it.
   info.err = &error.manager;
   const bool ok = decodeJPEGRows(info, error, bytes, size, limit, out);
   jpeg_destroy_decompress(&info);
   return ok;
}

// libtiff over bytes in memory.
struct TiffMemory
{
   // Borrowed: both the bytes and this struct must outlive the TIFF handle, which reads through
   // them until TIFFClose.
   const uint8_t* bytes;
   size_t size;
   toff_t position;
};

// Copies what is left when less than n remains: with 10 bytes and position 8, a request for 4
// yields 2. At or past the end it returns 0, which libtiff takes as a failed read.
tsize_t tiffRead(thandle_t h, tdata_t buffer, tsize_t n)
{
   auto* m = static_cast<TiffMemory*>(h);
   if (n <= 0 || m->position >= m->size)
      return 0;
   const size_t count = std::min(size_t(n), size_t(m->size - m->position));
   std::memcpy(buffer, m->bytes + m->position, count);
   m->position += count;
   return tsize_t(count);
}

tsize_t tiffWrite(thandle_t, tdata_t, tsize_t)
{
   return 0;
}

// Does not hold the position to the size; a position past the end is caught by tiffRead. The
// offset is unsigned, so a step backwards arrives as a wrapped value and the addition wraps back
// to the right place.
toff_t tiffSeek(thandle_t h, toff_t offset, int whence)
{
   auto* m = static_cast<TiffMemory*>(h);
   toff_t base = 0;
   if (whence == SEEK_CUR)
      base = m->position;
   else if (whence == SEEK_END)
      base = m->size;
   m->position = base + offset;
   return m->position;
}

// Nothing to close, as the memory belongs to the caller.
int tiffClose(thandle_t)
{
   return 0;
}

toff_t tiffSize(thandle_t h)
{
   return static_cast<TiffMemory*>(h)->size;
}

// Reports that mapping is not available, which makes libtiff go through tiffRead. The "m" in the
// open mode of openTIFF asks for the same.
int tiffMap(thandle_t, tdata_t*, toff_t*)
{
   return 0;
}

void tiffUnmap(thandle_t, tdata_t, toff_t) {}

void tiffQuiet(const char*, const char*, va_list) {}

// libtiff keeps these handlers for the whole process, so this also silences any other use of
// libtiff in the program.
void silenceTiff()
{
   TIFFSetErrorHandler(tiffQuiet);
   TIFFSetWarningHandler(tiffQuiet);
}

// The handle refers to memory by address, so the caller keeps that object in place until
// TIFFClose. Null when libtiff does not accept the header.
TIFF* openTIFF(TiffMemory& memory, size_t limit)
{
   silenceTiff();
   // libtiff's own buffers (a strip, a tile) stay within the limit too.
   TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
   TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(std::min(limit, size_t(INT64_MAX))));
   TIFF* tiff =
      TIFFClientOpenExt("memory", "rm", &memory, tiffRead, tiffWrite, tiffSeek, tiffClose, tiffSize, tiffMap, tiffUnmap, options);
   // The options are needed only during the open call and can be freed even when it failed.
   TIFFOpenOptionsFree(options);
   return tiff;
}

void readTIFFSize(TIFF* tiff, uint32_t& width, uint32_t& height)
{
   // TIFFGetField leaves its argument alone when the tag is absent, so a file without a size reads
   // as 0 by 0, which affordable refuses.
   width = height = 0;
   TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
   TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
}

// Read in bands of rows, so that no second whole-image buffer is needed where the file
// keeps its rows in several strips.
bool decodeTIFF(const uint8_t* bytes, size_t size, size_t limit, Decoded& out)
{
   TiffMemory memory{bytes, size, 0};
   TIFF* tiff = openTIFF(memory, limit);
   if (!tiff)
      return false;
   uint32_t width, height;
   readTIFFSize(tiff, width, height);
   char message[1024];
   TIFFRGBAImage image;
   // The order matters: the size is judged before libtiff is asked to prepare anything for the
   // pixels, and TIFFRGBAImageOK rules out layouts that its RGBA conversion does not handle.
   bool ok = affordable(width, height, limit) && TIFFRGBAImageOK(tiff, message) && TIFFRGBAImageBegin(&image, tiff, 0, message);
   if (!ok) {
      TIFFClose(tiff);
      return false;
   }
   // TIFFRGBAImageBegin sets a bottom-left origin, so this has to come after it; otherwise the
   // rows of a top-left file would be bottom first within each band.
   image.req_orientation = ORIENTATION_TOPLEFT;
   // A band is a row of strips (or tiles), so that each is decoded once.
   uint32_t bandRows = height;
   // Where the tag is absent, bandRows keeps the full height and the image is read as one band.
   TIFFGetField(tiff, TIFFIsTiled(tiff) ? TIFFTAG_TILELENGTH : TIFFTAG_ROWSPERSTRIP, &bandRows);
   // The tag's value comes from the file and may be 0, which would stop the loop from advancing,
   // or far larger than the image, which would oversize the band. The clamp needs height to be at
   // least 1, and affordable has ensured that.
   bandRows = std::clamp<uint32_t>(bandRows, 1, height);
   std::vector<uint32_t> band(size_t(width) * bandRows);
   ok = out.allocate(width, height);
   for (uint32_t y = 0; ok && y < height; y += bandRows) {
      // The last band may be shorter: 100 rows in strips of 16 give bands at 0, 16 and so on up to
      // 96, the last with 4 rows.
      const uint32_t rows = std::min(bandRows, height - y);
      image.row_offset = int(y);
      image.col_offset = 0;
      // The RGBA interface gives associated (premultiplied) alpha, red in the lowest byte.
      ok = TIFFRGBAImageGet(&image, band.data(), width, rows) == 1;
      uint8_t* dst = out.bytes + size_t(y) * width * 4;
      for (size_t i = 0; ok && i < size_t(width) * rows; ++i) {
         const uint32_t p = band[i];
         dst[i * 4] = uint8_t(TIFFGetB(p));
         dst[i * 4 + 1] = uint8_t(TIFFGetG(p));
         dst[i * 4 + 2] = uint8_t(TIFFGetR(p));
         dst[i * 4 + 3] = uint8_t(TIFFGetA(p));
      }
   }
   TIFFRGBAImageEnd(&image);
   TIFFClose(tiff);
   return ok;
}

// Assembled byte by byte, so it works at any alignment and on any host byte order. The bytes 54,
// 0, 0, 0 give 54. The casts come before the shifts because a byte shifted by 24 could overflow an
// int.
uint32_t le32(const uint8_t* p)
{
   return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t le16(const uint8_t* p)
{
   return uint16_t(p[0] | p[1] << 8);
}

// Uncompressed 24- and 32-bit files, bottom-up or top-down; 32-bit pixels with straight
// alpha in the fourth byte, or no alpha at all when every fourth byte is 0.
bool decodeBMP(const uint8_t* bytes, size_t size, size_t limit, Decoded& out)
{
   // 54 bytes are the 14-byte file header and the smallest accepted info header of 40, so the
   // fixed fields read below are within the file.
   if (size < 54 || bytes[0] != 'B' || bytes[1] != 'M')
      return false;
   const uint32_t dataOffset = le32(bytes + 10);
   const uint32_t headerSize = le32(bytes + 14);
   if (headerSize < 40 || 14 + size_t(headerSize) > size)
      return false;
   const auto width = int32_t(le32(bytes + 18));
   const auto rawHeight = int32_t(le32(bytes + 22));
   const uint16_t bitCount = le16(bytes + 28);
   const uint32_t compression = le32(bytes + 30);
   // The range test on rawHeight stands before std::abs, which is undefined for the lowest int32_t
   // value.
   if (width <= 0 || rawHeight < -65535 || rawHeight > 65535 || !affordable(size_t(width), size_t(std::abs(rawHeight)), limit))
      return false;
   // Masks are accepted only when they describe the same blue, green, red, alpha byte order as an
   // uncompressed file, so one copying loop serves both. A header of 56 bytes or more, already
   // known to fit in the file, covers the masks read here.
   const bool bitFields = compression == 3 && bitCount == 32 && headerSize >= 56 &&
                          le32(bytes + 54) == 0x00FF0000 && le32(bytes + 58) == 0x0000FF00 && le32(bytes + 62) == 0x000000FF;
   if (!(compression == 0 || bitFields) || (bitCount != 24 && bitCount != 32))
      return false;
   const bool topDown = rawHeight < 0;
   const size_t height = size_t(topDown ? -int64_t(rawHeight) : rawHeight);
   const size_t bpp = bitCount / 8;
   // BMP rows are padded to a multiple of 4 bytes: 5 pixels of 3 bytes take 15, and (15 + 3) with
   // the low two bits cleared is 16.
   const size_t stride = (size_t(width) * bpp + 3) & ~size_t(3);
   // Divides the bytes available instead of multiplying stride by height. Each row has to be there
   // in full, padding included, or the file is refused before anything is allocated.
   if (dataOffset > size || (size - dataOffset) / stride < height)
      return false;
   if (!out.allocate(size_t(width), height))
      return false;
   bool anyAlpha = false;
   for (size_t y = 0; y < height; ++y) {
      // A positive height means that the file begins with the bottom row, so output row 0 is then
      // taken from file row height - 1.
      const uint8_t* row = bytes + dataOffset + (topDown ? y : height - 1 - y) * stride;
      uint8_t* dst = out.bytes + y * out.width * 4;
      for (size_t x = 0; x < out.width; ++x) {
         dst[x * 4] = row[x * bpp];
         dst[x * 4 + 1] = row[x * bpp + 1];
         dst[x * 4 + 2] = row[x * bpp + 2];
         dst[x * 4 + 3] = bpp == 4 ? row[x * 4 + 3] : 255;
         anyAlpha = anyAlpha || (bpp == 4 && row[x * 4 + 3] != 0);
      }
   }
   // Taken literally, alpha that is 0 everywhere would make the whole picture invisible, so it is
   // read as an unused byte and set to opaque. This can be decided only after the last pixel,
   // which is why premultiplying waits until here.
   if (bpp == 4 && !anyAlpha) {
      for (size_t i = 0; i < out.size(); i += 4)
         out.bytes[i + 3] = 255;
   } else {
      premultiplyAll(out);
   }
   return true;
}

// The footer that marks a TGA file of the second edition; its header has no signature.
constexpr char kTGAFooter[18] = {'T', 'R', 'U', 'E', 'V', 'I', 'S', 'I', 'O', 'N', '-', 'X', 'F', 'I', 'L', 'E', '.', 0};
constexpr size_t kTGAHeader = 18;

// The footer is 26 bytes: two 4-byte offsets and this 18-byte signature. The size test also
// guarantees a whole header, which the callers count on when they read its fields without a check
// of their own.
bool hasTGAFooter(const uint8_t* bytes, size_t size)
{
   return size >= kTGAHeader + 26 && std::memcmp(bytes + size - 18, kTGAFooter, 18) == 0;
}

// Uncompressed true-colour files (type 2) of 24 or 32 bits, bottom-up or top-down (bit 5 of
// the descriptor); 32-bit pixels with straight alpha.
bool decodeTGA(const uint8_t* bytes, size_t size, size_t limit, Decoded& out)
{
   // Bytes 1 and 2 are the colour map type and the image type; only files without a colour map get
   // through.
   if (!hasTGAFooter(bytes, size) || bytes[1] != 0 || bytes[2] != 2)
      return false;
   const size_t width = le16(bytes + 12);
   const size_t height = le16(bytes + 14);
   const size_t bpp = bytes[16] / 8;
   if (width == 0 || height == 0 || (bpp != 3 && bpp != 4) || !affordable(width, height, limit))
      return false;
   // Byte 0 is the length of an identification field that lies between the header and the pixels.
   const size_t offset = kTGAHeader + bytes[0];
   // Pixels must end before the footer. Size - 26 cannot go below zero after hasTGAFooter, and
   // width and bpp are known to be non-zero, so the division is defined. TGA rows have no padding.
   if (offset > size - 26 || (size - 26 - offset) / (width * bpp) < height)
      return false;
   if (!out.allocate(width, height))
      return false;
   const bool topDown = (bytes[17] & 0x20) != 0;
   for (size_t y = 0; y < height; ++y) {
      const uint8_t* row = bytes + offset + (topDown ? y : height - 1 - y) * width * bpp;
      uint8_t* dst = out.bytes + y * out.width * 4;
      for (size_t x = 0; x < width; ++x) {
         dst[x * 4] = row[x * bpp];
         dst[x * 4 + 1] = row[x * bpp + 1];
         dst[x * 4 + 2] = row[x * bpp + 2];
         dst[x * 4 + 3] = bpp == 4 ? row[x * 4 + 3] : 255;
      }
   }
   premultiplyAll(out);
   return true;
}

// Goes by the contents alone; the file's name plays no part. Signatures at the start are tried
// first and the TGA footer last, so bytes that carry both count as the format of their start. Too
// short or unknown data gives None.
FileType sniff(const uint8_t* bytes, size_t size)
{
   static const uint8_t pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
   if (size >= 8 && std::memcmp(bytes, pngSignature, 8) == 0)
      return FileType::PNG;
   if (size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
      return FileType::JPEG;
   if (size >= 4 && ((bytes[0] == 'I' && bytes[1] == 'I' && bytes[2] == 42 && bytes[3] == 0) ||
                     (bytes[0] == 'M' && bytes[1] == 'M' && bytes[2] == 0 && bytes[3] == 42)))
      return FileType::TIFF;
   if (size >= 2 && bytes[0] == 'B' && bytes[1] == 'M')
      return FileType::BMP;
   if (hasTGAFooter(bytes, size))
      return FileType::TGA;
   return FileType::None;
}

// Like decodeJPEGRows, a frame of its own for setjmp, with no destructors for longjmp to skip. The
// caller destroys info whatever the result.
bool readJPEGHeader(jpeg_decompress_struct& info, JpegError& error, const uint8_t* bytes, size_t size)
{
   if (setjmp(error.jump))
      return false;
   jpeg_create_decompress(&info);
   jpeg_mem_src(&info, const_cast<unsigned char*>(bytes), static_cast<unsigned long>(size));
   return jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK;
}

// The size the file's header gives, without decoding any pixel.
bool headerSize(FileType type, const uint8_t* bytes, size_t size, size_t& width, size_t& height)
{
   switch (type) {
   case FileType::PNG: {
      png_image image;
      std::memset(&image, 0, sizeof(image));
      image.version = PNG_IMAGE_VERSION;
      if (!png_image_begin_read_from_memory(&image, bytes, size))
         return false;
      width = image.width;
      height = image.height;
      png_image_free(&image);
      return true;
   }
   case FileType::JPEG: {
      jpeg_decompress_struct info;
      JpegError error;
      std::memset(&info, 0, sizeof(info));
      installJpegErrors(error);
      info.err = &error.manager;
      const bool ok = readJPEGHeader(info, error, bytes, size);
      width = info.image_width;
      height = info.image_height;
      // The sizes are copied out before this, and it is needed even when the header could not be
      // read.
      jpeg_destroy_decompress(&info);
      return ok;
   }
   case FileType::TIFF: {
      TiffMemory memory{bytes, size, 0};
      // No caller's limit reaches this function, so the default ceiling bounds libtiff's
      // allocations.
      TIFF* tiff = openTIFF(memory, kCGImageSourceDefaultMaximumDecodedBytes);
      if (!tiff)
         return false;
      uint32_t w, h;
      readTIFFSize(tiff, w, h);
      TIFFClose(tiff);
      width = w;
      height = h;
      return true;
   }
   case FileType::BMP:
      // sniff has checked only the first two bytes of a BMP, and the height field ends at byte 26.
      if (size < 26)
         return false;
      width = size_t(std::abs(int64_t(int32_t(le32(bytes + 18)))));
      // Height is negative in a top-down file. Widening to 64 bits first keeps the absolute value
      // defined for the lowest 32-bit value too.
      height = size_t(std::abs(int64_t(int32_t(le32(bytes + 22)))));
      return true;
   case FileType::TGA:
      // Needs no size test, since sniff calls a file TGA only after hasTGAFooter has found room
      // for the whole header.
      width = le16(bytes + 12);
      height = le16(bytes + 14);
      return true;
   case FileType::None:
      break;
   }
   return false;
}

// On false, out may already hold a block with part of the pixels; its destructor frees that, and
// callers must not make an image of it.
bool decode(FileType type, const uint8_t* bytes, size_t size, size_t limit, Decoded& out)
{
   switch (type) {
   case FileType::PNG:
      return decodePNG(bytes, size, limit, out);
   case FileType::JPEG:
      return decodeJPEG(bytes, size, limit, out);
   case FileType::TIFF:
      return decodeTIFF(bytes, size, limit, out);
   case FileType::BMP:
      return decodeBMP(bytes, size, limit, out);
   case FileType::TGA:
      return decodeTGA(bytes, size, limit, out);
   case FileType::None:
      break;
   }
   return false;
}

// ---- Encoding: the image's pixels as the formats want them.

class Rows
{
public:
   // False for a layout the coders do not know.
   bool open(CGImageRef image)
   {
      // An image without directly readable pixels is refused here, so the row readers can use the
      // base address unchecked.
      if (!image || !CGImageGetBaseAddress(image))
         return false;
      alpha_ = CGImageGetAlphaInfo(image);
      // These are the layouts whose fourth byte in memory is the alpha or the skipped byte, as
      // bgra reads them.
      if (alpha_ != kCGImageAlphaPremultipliedFirst && alpha_ != kCGImageAlphaFirst && alpha_ != kCGImageAlphaNoneSkipFirst)
         return false;
      base_ = static_cast<const uint8_t*>(CGImageGetBaseAddress(image));
      width_ = CGImageGetWidth(image);
      height_ = CGImageGetHeight(image);
      stride_ = CGImageGetBytesPerRow(image);
      return true;
   }

   size_t width() const { return width_; }
   size_t height() const { return height_; }
   bool hasAlpha() const { return alpha_ != kCGImageAlphaNoneSkipFirst; }
   bool premultiplied() const { return alpha_ == kCGImageAlphaPremultipliedFirst; }

   // Row y as B, G, R, A with straight (or, when asked, premultiplied) colour.
   void bgra(size_t y, uint8_t* out, bool wantPremultiplied) const
   {
      const uint8_t* src = base_ + y * stride_;
      for (size_t x = 0; x < width_; ++x, src += 4, out += 4) {
         // A skipped byte may hold anything, so it is replaced by 255 and never reaches a file.
         const uint8_t a = hasAlpha() ? src[3] : 255;
         for (int c = 0; c < 3; ++c) {
            // Colour is copied untouched when it already has the wanted form or the pixel is
            // opaque, which spares it a rounding loss. Images without alpha always take this path,
            // as a is 255.
            if (premultiplied() == wantPremultiplied || a == 255)
               out[c] = src[c];
            else
               out[c] = wantPremultiplied ? premultiply(src[c], a) : unpremultiply(src[c], a);
         }
         out[3] = a;
      }
   }

private:
   // Borrowed from the image without a reference: the image must stay alive while Rows is in use.
   // In CGImageDestinationFinalize the destination's entry holds it.
   const uint8_t* base_ = nullptr;
   size_t width_ = 0;
   size_t height_ = 0;
   size_t stride_ = 0;
   uint32_t alpha_ = 0;
};

// The simplified libpng writer takes the image as a whole, so all rows are packed into one buffer
// first.
bool encodePNG(FILE* file, const Rows& rows)
{
   const size_t channels = rows.hasAlpha() ? 4 : 3;
   std::vector<uint8_t> packed(rows.width() * rows.height() * channels);
   std::vector<uint8_t> line(rows.width() * 4);
   for (size_t y = 0; y < rows.height(); ++y) {
      // PNG stores straight alpha, so premultiplied images are converted back here.
      rows.bgra(y, line.data(), false);
      uint8_t* dst = packed.data() + y * rows.width() * channels;
      // Copying 3 of the 4 bytes leaves out the alpha, as it comes last; with 4 channels the pixel
      // is copied whole.
      for (size_t x = 0; x < rows.width(); ++x)
         std::memcpy(dst + x * channels, line.data() + x * 4, channels);
   }
   png_image image;
   std::memset(&image, 0, sizeof(image));
   image.version = PNG_IMAGE_VERSION;
   image.width = png_uint_32(rows.width());
   image.height = png_uint_32(rows.height());
   image.format = rows.hasAlpha() ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
   const bool ok = png_image_write_to_stdio(&image, file, 0, packed.data(), 0, nullptr) != 0;
   png_image_free(&image);
   return ok;
}

// The two row buffers belong to encodeJPEG: a vector created here would not be destroyed when an
// error jumps out of this frame.
bool encodeJPEGRows(jpeg_compress_struct& info, JpegError& error, FILE* file, const Rows& rows, int quality,
                    std::vector<uint8_t>& line, std::vector<uint8_t>& rgb)
{
   if (setjmp(error.jump))
      return false;
   jpeg_create_compress(&info);
   jpeg_stdio_dest(&info, file);
   info.image_width = JDIMENSION(rows.width());
   info.image_height = JDIMENSION(rows.height());
   info.input_components = 3;
   info.in_color_space = JCS_RGB;
   // Depends on in_color_space, so it comes after that field is set, and before the quality, which
   // it would otherwise reset.
   jpeg_set_defaults(&info);
   // A negative quality means that the caller gave none, and libjpeg's default stays.
   if (quality >= 0)
      jpeg_set_quality(&info, quality, TRUE);
   jpeg_start_compress(&info, TRUE);
   for (size_t y = 0; y < rows.height(); ++y) {
      // Transparent parts come out over black, as the colour premultiplied by alpha.
      rows.bgra(y, line.data(), true);
      for (size_t x = 0; x < rows.width(); ++x) {
         rgb[x * 3] = line[x * 4 + 2];
         rgb[x * 3 + 1] = line[x * 4 + 1];
         rgb[x * 3 + 2] = line[x * 4];
      }
      JSAMPROW row = rgb.data();
      jpeg_write_scanlines(&info, &row, 1);
   }
   jpeg_finish_compress(&info);
   return true;
}

bool encodeJPEG(FILE* file, const Rows& rows, int quality)
{
   jpeg_compress_struct info;
   JpegError error;
   std::memset(&info, 0, sizeof(info));
   installJpegErrors(error);
   // As in decodeJPEG, set before the compressor is created, and the state is destroyed below on
   // success and failure alike.
   info.err = &error.manager;
   std::vector<uint8_t> line(rows.width() * 4);
   std::vector<uint8_t> rgb(rows.width() * 3);
   const bool ok = encodeJPEGRows(info, error, file, rows, quality, line, rgb);
   jpeg_destroy_compress(&info);
   return ok;
}

// Takes over fd in every case: it is closed here when the open fails and by TIFFClose otherwise,
// so writeFile must not close it again.
bool encodeTIFF(int fd, const char* name, const Rows& rows)
{
   silenceTiff();
   TIFF* tiff = TIFFFdOpen(fd, name, "w");
   if (!tiff) {
      close(fd);
      return false;
   }
   const uint16_t channels = rows.hasAlpha() ? 4 : 3;
   TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(rows.width()));
   TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(rows.height()));
   TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, channels);
   TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
   TIFFSetField(tiff, TIFFTAG_ORIENTATION, uint16_t(ORIENTATION_TOPLEFT));
   TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
   TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
   TIFFSetField(tiff, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_LZW));
   // The default is worked out from the size of a scanline, so the width, samples and bit depth
   // have to be set before it.
   TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
   if (rows.hasAlpha()) {
      // Premultiplied pixels are kept as they are, as associated alpha.
      uint16_t extra = rows.premultiplied() ? EXTRASAMPLE_ASSOCALPHA : EXTRASAMPLE_UNASSALPHA;
      TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, uint16_t(1), &extra);
   }
   std::vector<uint8_t> line(rows.width() * 4);
   std::vector<uint8_t> rgba(rows.width() * channels);
   bool ok = true;
   for (size_t y = 0; ok && y < rows.height(); ++y) {
      // Asks for the form the image already has, so the colours pass through without rounding, and
      // the tag set above tells readers which form it is.
      rows.bgra(y, line.data(), rows.premultiplied());
      for (size_t x = 0; x < rows.width(); ++x) {
         rgba[x * channels] = line[x * 4 + 2];
         rgba[x * channels + 1] = line[x * 4 + 1];
         rgba[x * channels + 2] = line[x * 4];
         if (channels == 4)
            rgba[x * channels + 3] = line[x * 4 + 3];
      }
      ok = TIFFWriteScanline(tiff, rgba.data(), uint32_t(y), 0) == 1;
   }
   // TIFFClose writes the directory; the descriptor is closed with it.
   ok = TIFFFlush(tiff) == 1 && ok;
   // Returns no result, which is why the flush before it is the step that reports a failed write.
   TIFFClose(tiff);
   return ok;
}

// Low byte first, the counterpart of le16; put32 builds on it, so 54 is written as 54, 0, 0, 0.
void put16(std::vector<uint8_t>& out, uint16_t v)
{
   out.push_back(uint8_t(v));
   out.push_back(uint8_t(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v)
{
   put16(out, uint16_t(v));
   put16(out, uint16_t(v >> 16));
}

// Our own BMP writer: a 40-byte info header, 32-bit bottom-up rows, straight alpha in the
// fourth byte (255 for images without alpha).
bool encodeBMP(FILE* file, const Rows& rows)
{
   const uint64_t pixelBytes = uint64_t(rows.width()) * rows.height() * 4;
   // The file size field has 32 bits and the width and height fields are signed, so larger images
   // are refused before anything is written.
   if (rows.width() > 0x7FFFFFFF || rows.height() > 0x7FFFFFFF || pixelBytes + 54 > 0xFFFFFFFFu)
      return false;
   std::vector<uint8_t> header;
   header.push_back('B');
   header.push_back('M');
   // For a 2 by 2 image, pixelBytes is 16 and this field 70. At 4 bytes a pixel the rows need no
   // padding.
   put32(header, uint32_t(54 + pixelBytes));
   put32(header, 0);
   put32(header, 54);
   put32(header, 40);
   put32(header, uint32_t(rows.width()));
   // Positive, which declares the rows bottom-up; the loop below has to match by starting from the
   // last row.
   put32(header, uint32_t(rows.height()));
   put16(header, 1);
   put16(header, 32);
   put32(header, 0); // uncompressed
   put32(header, uint32_t(pixelBytes));
   put32(header, 2835); // 72 dots per inch
   put32(header, 2835);
   put32(header, 0);
   put32(header, 0);
   if (std::fwrite(header.data(), 1, header.size(), file) != header.size())
      return false;
   std::vector<uint8_t> line(rows.width() * 4);
   for (size_t i = 0; i < rows.height(); ++i) {
      rows.bgra(rows.height() - 1 - i, line.data(), false);
      if (std::fwrite(line.data(), 1, line.size(), file) != line.size())
         return false;
   }
   return true;
}

// Our own TGA writer: uncompressed 32-bit top-down rows with straight alpha, and the footer
// of the second edition that readers recognise the file by.
bool encodeTGA(FILE* file, const Rows& rows)
{
   // The header has 16 bits for each side.
   if (rows.width() > 0xFFFF || rows.height() > 0xFFFF)
      return false;
   // Starts at zero, so the fields not set below say that there is no identification field and no
   // colour map.
   std::vector<uint8_t> header(kTGAHeader, 0);
   header[2] = 2;
   // Low byte first: a width of 800 is written as 32, 3, since 3 * 256 + 32 = 800.
   header[12] = uint8_t(rows.width());
   header[13] = uint8_t(rows.width() >> 8);
   header[14] = uint8_t(rows.height());
   header[15] = uint8_t(rows.height() >> 8);
   header[16] = 32;
   header[17] = 0x20 | 8; // top-down, 8 alpha bits
   if (std::fwrite(header.data(), 1, header.size(), file) != header.size())
      return false;
   std::vector<uint8_t> line(rows.width() * 4);
   for (size_t i = 0; i < rows.height(); ++i) {
      rows.bgra(i, line.data(), false);
      if (std::fwrite(line.data(), 1, line.size(), file) != line.size())
         return false;
   }
   const uint8_t offsets[8] = {0, 0, 0, 0, 0, 0, 0, 0}; // no extension area, no developer area
   // Together these make the 26 bytes that hasTGAFooter looks for at the end; without them sniff
   // would not recognise the file.
   return std::fwrite(offsets, 1, 8, file) == 8 && std::fwrite(kTGAFooter, 1, 18, file) == 18;
}

// Writes through a temporary file beside the target and renames it into place, so a failed
// or killed write leaves no partial file (and the first write into the folder by a later
// process removes what a killed one left).
bool writeFile(const std::string& path, FileType type, const Rows& rows, int quality)
{
   TemporaryBeside::removeStaleInFolderOnce(path);
   std::string temporary;
   TemporaryBeside::Hold hold;
   const int fd = TemporaryBeside::create(path, temporary, 0666, hold);
   if (fd == -1)
      return false;
   bool ok = false;
   if (type == FileType::TIFF) {
      ok = encodeTIFF(fd, temporary.c_str(), rows); // closes fd
   } else {
      FILE* file = fdopen(fd, "wb");
      if (!file) {
         // A failed fdopen does not take over the descriptor, so it is still ours to close.
         close(fd);
      } else {
         if (type == FileType::PNG)
            ok = encodePNG(file, rows);
         else if (type == FileType::JPEG)
            ok = encodeJPEG(file, rows, quality);
         else if (type == FileType::BMP)
            ok = encodeBMP(file, rows);
         else if (type == FileType::TGA)
            ok = encodeTGA(file, rows);
         // Buffered data may meet a full disk only here or in fclose. Both calls stand before "&&
         // ok" so that they run even after a failed encoder; otherwise the file would stay open.
         ok = std::fflush(file) == 0 && ok;
         ok = std::fclose(file) == 0 && ok;
      }
   }
   // Reached with the file closed and complete, so the target changes from the old contents to the
   // new in one step. On failure the target is left as it was and only the temporary file is
   // removed.
   ok = ok && std::rename(temporary.c_str(), path.c_str()) == 0;
   if (!ok)
      unlink(temporary.c_str());
   return ok;
}

} // namespace

// Collects images until it is finalised. Nothing is written to disk before that, so releasing an
// unfinalised destination leaves no file.
struct CGImageDestination : __CFType
{
   ~CGImageDestination() override
   {
      for (auto& entry : images) {
         CGImageRelease(entry.image);
         if (entry.properties)
            CFRelease(entry.properties);
      }
   }

   // Holds one reference to the image and, when present, one to the properties; the destructor
   // gives back both.
   struct Entry
   {
      CGImageRef image;
      CFDictionaryRef properties;
   };

   std::string path;
   FileType type = FileType::None;
   // The count given at creation; images beyond it are ignored.
   size_t capacity = 0;
   std::vector<Entry> images;
   bool finalised = false;
};

// Owns one reference to the provider, whose memory bytes() points into. That pointer is valid only
// as long as the source lives.
struct CGImageSource : __CFType
{
   ~CGImageSource() override { CGDataProviderRelease(provider); }

   const uint8_t* bytes() const { return static_cast<const uint8_t*>(CGDataProviderGetBytePointer(provider)); }
   size_t size() const { return CGDataProviderGetSize(provider); }

   CGDataProviderRef provider = nullptr;
   FileType type = FileType::None;
};

// Null for an unknown type, a URL without a usable path or a count of 0. The caller owns the
// result.
CGImageDestinationRef CGImageDestinationCreateWithURL(CFURLRef url, CFStringRef type, size_t count, CFDictionaryRef)
{
   const FileType fileType = typeOf(type);
   const std::string path = pathOf(url);
   if (fileType == FileType::None || path.empty() || count == 0)
      return nullptr;
   auto* destination = new CGImageDestination;
   destination->path = path;
   destination->type = fileType;
   destination->capacity = count;
   return destination;
}

void CGImageDestinationAddImage(CGImageDestinationRef destination, CGImageRef image, CFDictionaryRef properties)
{
   // Such calls are dropped without a sign to the caller; the first case a caller can notice is
   // CGImageDestinationFinalize returning false when no image was accepted.
   if (!destination || !image || destination->finalised || destination->images.size() >= destination->capacity)
      return;
   if (properties)
      CFRetain(properties);
   destination->images.push_back({CGImageRetain(image), properties});
}

bool CGImageDestinationFinalize(CGImageDestinationRef destination)
{
   if (!destination || destination->finalised || destination->images.empty())
      return false;
   // Set before the attempt, so a destination whose write failed cannot be finalised again; a
   // retry needs a new one.
   destination->finalised = true;
   // Every format here holds one image: the first one added is written.
   const auto& entry = destination->images.front();
   Rows rows;
   if (!rows.open(entry.image))
      return false;
   // Means "not given"; encodeJPEG alone looks at the quality.
   int quality = -1;
   if (entry.properties) {
      const auto number = static_cast<CFNumberRef>(CFDictionaryGetValue(entry.properties,
                                                                         kCGImageDestinationLossyCompressionQuality));
      double q = 0;
      // Maps 0.0 to 1.0 onto libjpeg's 0 to 100, rounded: 0.756 becomes int(76.1) = 76. A value
      // outside the range, or one that is not a number, leaves the default.
      if (number && (CFNumberGetValue(number, kCFNumberFloat64Type, &q), q >= 0.0 && q <= 1.0))
         quality = int(q * 100.0 + 0.5);
   }
   return writeFile(destination->path, destination->type, rows, quality);
}

// Null only when there is no path or the file cannot be provided. A file of unknown format still
// gives a source, one with a count of 0 and a null type.
CGImageSourceRef CGImageSourceCreateWithURL(CFURLRef url, CFDictionaryRef)
{
   const std::string path = pathOf(url);
   if (path.empty())
      return nullptr;
   CGDataProviderRef provider = CGDataProviderCreateWithFilename(path.c_str());
   if (!provider)
      return nullptr;
   auto* source = new CGImageSource;
   // Hands the reference over to the source, whose destructor releases it.
   source->provider = provider;
   source->type = sniff(source->bytes(), source->size());
   return source;
}

size_t CGImageSourceGetCount(CGImageSourceRef source)
{
   return source && source->type != FileType::None ? 1 : 0;
}

CFStringRef CGImageSourceGetType(CGImageSourceRef source)
{
   return source ? constantOf(source->type) : nullptr;
}

// The largest decoded size allowed for a file: its own size times a fixed factor, but no more than
// the ceiling. A tiny file therefore cannot claim a huge image. With a factor of 1000, say, 2000
// bytes would allow 2000000.
size_t CGImageSourceMaximumDecodedSize(size_t fileSize, size_t ceiling)
{
   // Tested by division, so that the product cannot overflow; where it would, the ceiling alone
   // decides.
   const size_t byFile =
      fileSize > SIZE_MAX / kCGImageSourceMaximumExpansion ? SIZE_MAX : fileSize * kCGImageSourceMaximumExpansion;
   return std::min(byFile, ceiling);
}

// Reads only the header, so the size can be had for an image too large to decode. The caller
// releases the dictionary.
CFDictionaryRef CGImageSourceCopyPropertiesAtIndex(CGImageSourceRef source, size_t index, CFDictionaryRef)
{
   size_t width = 0, height = 0;
   if (!source || index != 0 || !headerSize(source->type, source->bytes(), source->size(), width, height))
      return nullptr;
   CFMutableDictionaryRef properties =
      CFDictionaryCreateMutable(kCFAllocatorDefault, 2, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
   for (const auto& [key, value] :
        {std::pair{kCGImagePropertyPixelWidth, int64_t(width)}, std::pair{kCGImagePropertyPixelHeight, int64_t(height)}}) {
      // The values are int64_t to match the number type, since CFNumberCreate reads them through a
      // bare pointer.
      CFNumberRef number = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt64Type, &value);
      CFDictionarySetValue(properties, key, number);
      // The dictionary's value callbacks have retained the number, so this function's own
      // reference goes.
      CFRelease(number);
   }
   return properties;
}

CGImageRef CGImageSourceCreateImageAtIndex(CGImageSourceRef source, size_t index, CFDictionaryRef options)
{
   if (!source || index != 0 || source->type == FileType::None)
      return nullptr;
   int64_t ceiling = int64_t(kCGImageSourceDefaultMaximumDecodedBytes);
   const auto number =
      options ? static_cast<CFNumberRef>(CFDictionaryGetValue(options, kCGImageSourceMaximumDecodedBytes)) : nullptr;
   // A ceiling that is negative or cannot be read makes the call fail instead of falling back to
   // the default, which might be far more than the caller meant to allow.
   if (number && !(CFNumberGetValue(number, kCFNumberSInt64Type, &ceiling) && ceiling >= 0))
      return nullptr;
   Decoded decoded;
   if (!decode(source->type, source->bytes(), source->size(), CGImageSourceMaximumDecodedSize(source->size(), size_t(ceiling)),
               decoded))
      return nullptr;
   return makeImage(decoded);
}

// Takes PNG data only, without sniffing, and always with the default ceiling. The decode array,
// the interpolation flag and the rendering intent are ignored.
CGImageRef CGImageCreateWithPNGDataProvider(CGDataProviderRef source, const CGFloat*, bool, CGColorRenderingIntent)
{
   const auto* bytes = static_cast<const uint8_t*>(CGDataProviderGetBytePointer(source));
   Decoded decoded;
   const size_t size = CGDataProviderGetSize(source);
   if (!bytes ||
       !decodePNG(bytes, size, CGImageSourceMaximumDecodedSize(size, kCGImageSourceDefaultMaximumDecodedBytes), decoded))
      return nullptr;
   return makeImage(decoded);
}
