/*
 * Ties codec types to the libavcodec encoders and decoders that serve them, and opens contexts for
 * them. Lookups walk one constant table and return pointers into it, so an entry stays valid for
 * the life of the process and is not freed. An entry from findEncoder or findDecoder goes on to
 * openEncoder or openDecoder, whose context belongs to the caller, who frees it with
 * avcodec_free_context.
 */
#include "platform/VideoToolbox/CodecCatalog.h"

#include <iterator>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
}

namespace {

// libavcodec reports every new stream size at its default level; only errors belong in the
// process's standard error.
struct QuietLibraryLog
{
   QuietLibraryLog() { av_log_set_level(AV_LOG_ERROR); }
} quietLibraryLog;

const CodecEntry entries[] = {
   {kCMVideoCodecType_Vellum4444XQ, "prores_ks", "prores", "4444xq", true, "Vellum 4444 XQ"},
   {kCMVideoCodecType_Vellum4444, "prores_ks", "prores", "4444", true, "Vellum 4444"},
   {kCMVideoCodecType_VellumHQ, "prores_ks", "prores", "hq", false, "Vellum HQ"},
   {kCMVideoCodecType_VellumSD, "prores_ks", "prores", "standard", false, "Vellum SD"},
   {kCMVideoCodecType_VellumLT, "prores_ks", "prores", "lt", false, "Vellum LT"},
   {kCMVideoCodecType_VellumProxy, "prores_ks", "prores", "proxy", false, "Vellum Proxy"},
};

constexpr size_t entryCount = std::size(entries);

// libavcodec names a four-character code with its first character in the lowest byte.
unsigned codecTag(CMVideoCodecType codecType)
{
   // Reverses the four bytes: 0x61626364 ('abcd') gives 0x61 | 0x6200 | 0x630000 | 0x64000000,
   // which is 0x64636261.
   return (codecType >> 24) | ((codecType >> 8) & 0xff00) | ((codecType << 8) & 0xff0000) | (codecType << 24);
}

// An entry counts as working only when its decoder exists and its encoder opens for a small trial
// picture without alpha. A failed open leaves a null context, which avcodec_free_context accepts.
bool probe(const CodecEntry& entry)
{
   if (!avcodec_find_decoder_by_name(entry.decoderName))
      return false;
   AVCodecContext* context = openEncoder(entry, 64, 64, false);
   const bool opened = context != nullptr;
   avcodec_free_context(&context);
   return opened;
}

} // namespace

const CodecEntry* allCodecEntries(size_t* count)
{
   *count = entryCount;
   return entries;
}

const CodecEntry* findEncoder(CMVideoCodecType codecType)
{
   // Whether each encoder opens does not change while the process runs.
   static const auto working = [] {
      // The struct lets the lambda return the array by value; a bare array cannot be returned.
      struct Results
      {
         bool ok[entryCount];
      } results{};
      for (size_t i = 0; i < entryCount; ++i)
         results.ok[i] = probe(entries[i]);
      return results;
   }();
   for (size_t i = 0; i < entryCount; ++i)
      if (entries[i].codecType == codecType)
         return working.ok[i] ? &entries[i] : nullptr;
   return nullptr;
}

const CodecEntry* findDecoder(CMVideoCodecType codecType)
{
   for (const CodecEntry& entry : entries)
      if (entry.codecType == codecType)
         return avcodec_find_decoder_by_name(entry.decoderName) ? &entry : nullptr;
   return nullptr;
}

AVCodecContext* openEncoder(const CodecEntry& entry, int width, int height, bool alpha)
{
   const AVCodec* codec = avcodec_find_encoder_by_name(entry.encoderName);
   if (!codec)
      return nullptr;
   AVCodecContext* context = avcodec_alloc_context3(codec);
   if (!context)
      return nullptr;
   context->width = width;
   context->height = height;
   // alpha counts only for full-chroma entries: the others get 4:2:2 whatever the caller asked.
   context->pix_fmt = !entry.fullChroma ? AV_PIX_FMT_YUV422P10LE
                      : alpha        ? AV_PIX_FMT_YUVA444P10LE
                                     : AV_PIX_FMT_YUV444P10LE;
   context->time_base = AVRational{1, 30000};
   context->codec_tag = codecTag(entry.codecType);
   context->color_range = AVCOL_RANGE_MPEG;
   context->colorspace = AVCOL_SPC_BT709;
   context->color_primaries = AVCOL_PRI_BT709;
   context->color_trc = AVCOL_TRC_BT709;
   // Slices only: frame threads would hold frames back, and every frame must come out at once.
   context->thread_count = 0;
   context->thread_type = FF_THREAD_SLICE;
   AVDictionary* options = nullptr;
   av_dict_set(&options, "profile", entry.profile, 0);
   const int result = avcodec_open2(context, codec, &options);
   // avcodec_open2 leaves the options it did not use in the dictionary, so it is freed on success
   // and on failure.
   av_dict_free(&options);
   // Freeing also sets context to null, so a failed open returns null below.
   if (result < 0)
      avcodec_free_context(&context);
   return context;
}

AVCodecContext* openDecoder(const CodecEntry& entry)
{
   const AVCodec* codec = avcodec_find_decoder_by_name(entry.decoderName);
   if (!codec)
      return nullptr;
   AVCodecContext* context = avcodec_alloc_context3(codec);
   if (!context)
      return nullptr;
   // Every entry names the same decoder, so the tag is what tells it which codec type is coming.
   context->codec_tag = codecTag(entry.codecType);
   context->thread_count = 0;
   context->thread_type = FF_THREAD_SLICE;
   if (avcodec_open2(context, codec, nullptr) < 0)
      avcodec_free_context(&context);
   return context;
}
