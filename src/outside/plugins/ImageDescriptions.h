#pragma once

#include <cstdint>

// The image library's descriptions of a picture, as the codec framework hands them around.
// Image format codes are 32-bit values; the constants below are the ones the codecs trade in.
namespace Zb::Image {

// Packed 8-bit 4:2:2 Y'CbCr, bytes Y0 Cb Y1 Cr.
constexpr uint32_t kFormatYUY2 = 0x32595559;
// 8-bit colour with alpha, bytes in the order of the name.
constexpr uint32_t kFormatBGRA = 0x42475241;
constexpr uint32_t kFormatARGB = 0x41524742;
constexpr uint32_t kFormatABGR = 0x41424752;
// 16-bit 4:2:2 Y'CbCr.
constexpr uint32_t kFormatV216 = 0x36313276;
// 10-bit 4:4:4 Y'CbCr, one little-endian 32-bit word per pixel: Cb in bits 2-11, Y' in
// bits 12-21, Cr in bits 22-31.
constexpr uint32_t kFormatYUV444_10 = 69;

namespace Core {

// Size and storage of a picture. The two size fields are the image library's: the bits of
// one component and the bits of its storage unit (twice the depth for the packed 4:2:2
// and the 8-bit colour forms, 96 for the 10-bit 4:4:4 form).
struct Data
{
   uint32_t width = 0;
   uint32_t height = 0;
   uint32_t format = 0;
   uint16_t bitsPerComponent = 0;
   uint16_t storageBits = 0;
   bool set = false;
};

} // namespace Core

namespace Video {

// How the picture is scanned and shaped.
class Interface
{
public:
   virtual ~Interface() = default;
   virtual int getScanMode() const = 0;
   virtual void setScanMode(int mode) = 0;
   virtual int getAspect() const = 0;
   virtual void setAspect(int aspect) = 0;
};

// Scan mode 3 is progressive.
class Data : public Interface
{
public:
   int getScanMode() const override { return scanMode_; }
   void setScanMode(int mode) override { scanMode_ = mode; }
   int getAspect() const override { return aspect_; }
   void setAspect(int aspect) override { aspect_ = aspect; }

   bool isSet() const { return set_; }
   void markSet(bool set) { set_ = set; }

private:
   int scanMode_ = 3;
   int aspect_ = 0;
   bool set_ = false;
};

} // namespace Video

namespace VideoSample {

// How the samples of a picture are to be read.
class Interface
{
public:
   virtual ~Interface() = default;
   virtual int getColourSpace() const = 0;
   virtual void setColourSpace(int space) = 0;
   virtual int getRange() const = 0;
   virtual void setRange(int range) = 0;
   virtual int getChromaSiting() const = 0;
   virtual void setChromaSiting(int siting) = 0;
   virtual int getFieldOrder() const = 0;
   virtual void setFieldOrder(int order) = 0;
};

class Data : public Interface
{
public:
   int getColourSpace() const override { return colourSpace_; }
   void setColourSpace(int space) override { colourSpace_ = space; }
   int getRange() const override { return range_; }
   void setRange(int range) override { range_ = range; }
   int getChromaSiting() const override { return chromaSiting_; }
   void setChromaSiting(int siting) override { chromaSiting_ = siting; }
   int getFieldOrder() const override { return fieldOrder_; }
   void setFieldOrder(int order) override { fieldOrder_ = order; }

   // Copies the four settings through the interface, and the fields of this class.
   void copyFrom(const Data& other)
   {
      setColourSpace(other.getColourSpace());
      setRange(other.getRange());
      setChromaSiting(other.getChromaSiting());
      setFieldOrder(other.getFieldOrder());
      set_ = other.set_;
   }

   bool isSet() const { return set_; }
   void markSet(bool set) { set_ = set; }

private:
   int colourSpace_ = 0;
   int range_ = 0;
   int chromaSiting_ = 0;
   int fieldOrder_ = 0;
   bool set_ = false;
};

} // namespace VideoSample

} // namespace Zb::Image
