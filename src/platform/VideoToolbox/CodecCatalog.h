#pragma once

#include "platform/CoreMedia/CMFormatDescription.h"

struct AVCodecContext;

// The codec types this machine can work with, and how libavcodec serves each. Only codec
// types whose encoder and decoder libavcodec really has are offered; the rest are reported as
// unsupported, as the platform reports a codec it does not have.
struct CodecEntry
{
   CMVideoCodecType codecType;
   // libavcodec's names of the encoder and the decoder, and the encoder's profile option.
   const char* encoderName;
   const char* decoderName;
   const char* profile;
   // Whether the codec keeps chroma at full resolution (and can carry alpha).
   bool fullChroma;
   // What the encoder list shows.
   const char* codecName;
};

// Every codec type known here, available or not; `count` receives how many.
const CodecEntry* allCodecEntries(size_t* count);
// Null when this machine has no working encoder (and decoder) for the type; the answer is
// found once, by opening the encoder.
const CodecEntry* findEncoder(CMVideoCodecType codecType);
// Null when this machine has no decoder for the type.
const CodecEntry* findDecoder(CMVideoCodecType codecType);

// An encoder opened for pictures of the given size; with alpha when the codec keeps full
// chroma and `alpha` is set. Null when libavcodec refuses.
AVCodecContext* openEncoder(const CodecEntry& entry, int width, int height, bool alpha);
AVCodecContext* openDecoder(const CodecEntry& entry);
