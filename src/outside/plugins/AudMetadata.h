#pragma once

#include <cstdint>

namespace Aud {

// How the samples of a sound are stored.
struct Metadata
{
   // Sample data types: 1 integer PCM, 2 floating-point PCM; the compressed kinds carry the
   // numbers their decoders are registered under (131 and 132 MPEG layers, 140 AAC, 150 and
   // 151 AC-3 kinds, 165 WMA, 210 AES3, 241 A-law, 242 mu-law).
   enum eDataType : int32_t
   {
      eIntegerPCM = 1,
      eFloatPCM = 2
   };
   enum eEndian : int32_t
   {
      eLittleEndian = 0,
      eBigEndian = 1
   };
   enum eSign : int32_t
   {
      eSigned = 1,
      eUnsigned = 2
   };

   int32_t dataType = eIntegerPCM;
   int32_t bitsPerSample = 16;
   int32_t endian = eLittleEndian;
   int32_t sign = eSigned;
   int32_t stride = 0; // bytes per sample in the stream; 0: as many as the bits need

   bool operator==(const Metadata&) const = default;
};

} // namespace Aud
