// Encoding and decoding 100 frames of 1920 × 1080 as Vellum HQ: through the Vellum plug-in
// (codec framework, module, video toolbox) against calling libavcodec's Vellum encoder and
// decoder directly, with the same packed 4:2:2 pictures in and out and the conversions
// libswscale does for the direct user. Real time is what counts; the CPU time of the whole
// process (the plug-in works on the toolbox's threads) shows the work apart from waiting,
// which matters on a loaded machine.
#include "outside/plugins/FindPluginResource.h"
#include "outside/plugins/FrameBufferRep.h"
#include "outside/plugins/ZbDecoder.h"
#include "outside/plugins/ZbDeviceDriverManager.h"
#include "outside/plugins/ZbEncoder.h"
#include "outside/utility/StringConversion.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

constexpr uint32_t kWidth = 1920;
constexpr uint32_t kHeight = 1080;
// One benchmark iteration stands for this many frames, so the times reported by both benchmarks
// are per 100 frames, not per frame.
constexpr int kFrames = 100;
constexpr uint32_t kVellumHQ = 0x68637061; // 'apch'
// Distinct pictures, used in turn.
constexpr int kPictures = 4;

// Smooth ramps with a little noise, shifted per picture; packed Y0 Cb Y1 Cr.
void fillPicture(uint8_t* bytes, size_t rowBytes, int shift)
{
   // The loop takes two pixels a step, because one Cb and one Cr serve a pair, so the width has to
   // be even. Luma stays within 16 to 234 (16 plus a remainder below 219). Cb rises with x and Cr
   // with y, from 16 up to 239: at x = 960, Cb is 16 + 224 * 960 / 1920 = 128. Only luma depends
   // on the shift, which moves the ramp by 64 per picture.
   for (uint32_t y = 0; y < kHeight; ++y) {
      uint8_t* row = bytes + y * rowBytes;
      for (uint32_t x = 0; x < kWidth; x += 2) {
         // The remainder is 0 to 6 and is shared by both luma samples of the pair: x = 2, y = 1
         // gives 120567 % 7 = 6. It depends on position alone, so every run encodes the same
         // pictures.
         const uint32_t noise = (x * 7919 + y * 104729) % 7;
         row[x * 2] = uint8_t(16 + (x + y + shift * 64 + noise) % 219);
         row[x * 2 + 1] = uint8_t(16 + (224 * x) / kWidth);
         row[x * 2 + 2] = uint8_t(16 + (x + 1 + y + shift * 64 + noise) % 219);
         row[x * 2 + 3] = uint8_t(16 + (224 * y) / kHeight);
      }
   }
}

// The plug-in, loaded once through the plug-in manager from the folder it was built in.
struct Plugin
{
   ZbEncoder* encoder = nullptr;
   ZbDecoder* decoder = nullptr;

   Plugin()
   {
      // VELLUM_MODULE is a macro that has to come from the build and hold the module's file path;
      // the manager is given the folder around it.
      const std::filesystem::path folder = std::filesystem::path(VELLUM_MODULE).parent_path();
      ZbDeviceDriverManager::initialiseDeviceDriverManager(fromUTF8(LightweightString<char>(folder.c_str())),
                                                           Zb::Ptr<iTaskLog>());
      // The lookups come after the manager is initialised, because the module has to be loaded
      // before its resources can be found. The caller checks both pointers before using them.
      encoder = findPluginResource<ZbEncoder>(ZbEncoder::kResourceType, 0);
      decoder = findPluginResource<ZbDecoder>(ZbDecoder::kResourceType, 0);
   }
};

// Each frame goes through compress, queue, decoder and wait before the next one starts, so a
// single frame is in flight at a time, as in the libavcodec benchmark below.
void BM_VellumPluginEncodeDecode100(benchmark::State& state)
{
   // Google Benchmark may call this function several times while it settles the iteration count;
   // the static keeps the plug-in loaded across those calls and its loading out of the timed loop.
   static Plugin plugin;
   if (!plugin.encoder || !plugin.decoder) {
      state.SkipWithError("the Vellum module did not load");
      return;
   }
   Zb::Image::Core::Data image;
   image.width = kWidth;
   image.height = kHeight;
   const VideoCompressionInfo info(image, kVellumHQ);
   // The encoder names the surface format, but fillPicture writes 8-bit Y0 Cb Y1 Cr at two bytes a
   // pixel whatever the answer is. An encoder that asked for another layout would need another
   // fill routine and row size.
   const Zb::Image::Core::Data input = plugin.encoder->getInputImageFormat(info);
   std::vector<Zb::Image::Surface> pictures(kPictures);
   for (int i = 0; i < kPictures; ++i) {
      pictures[i].init(input.width, input.height, input.format, true, input.bitsPerComponent, input.storageBits,
                       kWidth * 2);
      fillPicture(static_cast<uint8_t*>(pictures[i].getDataRep()->getBuffer()), pictures[i].getRowBytes(), i);
   }

   int64_t bytes = 0;
   for (auto _ : state) {
      // The codec instance is made anew in each iteration, so its setup counts towards the 100
      // frames; the libavcodec benchmark likewise opens its codecs inside the loop.
      Zb::Ptr<CodecInstance> instance = plugin.encoder->getCreateCodecFn()(info);
      Zb::Ptr<EncodeQueue> queue = plugin.encoder->getQueue();
      for (int n = 0; n < kFrames; ++n) {
         const Zb::Image::Surface& picture = pictures[n % kPictures];
         Zb::Ptr<MediaBufferImpl> buffer;
         // The buffer comes back through the reference and is queued with its picture. The pop
         // then blocks until the compressed memory can be handed over, which keeps the queue at
         // one entry.
         instance->compress(picture, buffer);
         queue->push(buffer, picture);
         Zb::Ptr<iMemHolder> encoded = queue->pop(Zb::kWaitForever)->getMemory();

         Zb::Ptr<FrameBufferRep> frame(new FrameBufferRep(ShotVideoMetadata(kVellumHQ, kWidth, kHeight),
                                                          VideoDecompressionInfo{kWidth, kHeight},
                                                          DecodeFormat{kWidth, kHeight}));
         // The compressed data has to be attached before the decoder is given the frame, since the
         // frame is all that the decoder receives.
         frame->setCompressedData(0, encoded);
         plugin.decoder->decompressFrameToFrame(frame);
         // Decoding may finish on another thread, so the surface is read only after this wait
         // reports that it is done. Any other result ends the benchmark with an error.
         if (frame->waitForDecompress(Zb::kWaitForever) != FrameBufferRep::eDecompressDone) {
            state.SkipWithError("a frame did not decode");
            return;
         }
         benchmark::DoNotOptimize(frame->getSurface(0).getDataRep()->getBuffer());
         bytes += encoded->getUsed();
      }
   }
   // The mean size over all iterations: two iterations divide the sum by 200 frames. Comparing it
   // with the other benchmark's counter shows whether both encoders produce similar amounts of
   // data.
   state.counters["bytes/frame"] = double(bytes) / double(state.iterations() * kFrames);
}
BENCHMARK(BM_VellumPluginEncodeDecode100)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// What a programmer writes with libavcodec alone: the same Vellum HQ profile and threading,
// packed 4:2:2 converted to the codec's planar 10-bit form and back by libswscale.
void BM_LibavcodecEncodeDecode100(benchmark::State& state)
{
   const AVCodec* encoderCodec = avcodec_find_encoder_by_name("prores_ks");
   const AVCodec* decoderCodec = avcodec_find_decoder_by_name("prores");
   if (!encoderCodec || !decoderCodec) {
      state.SkipWithError("no Vellum encoder or decoder in libavcodec");
      return;
   }
   // Rows are packed without padding: 3840 bytes by 1080 rows, or 4,147,200 bytes a picture.
   std::vector<std::vector<uint8_t>> pictures(kPictures, std::vector<uint8_t>(size_t(kWidth) * 2 * kHeight));
   for (int i = 0; i < kPictures; ++i)
      fillPicture(pictures[i].data(), kWidth * 2, i);
   std::vector<uint8_t> output(size_t(kWidth) * 2 * kHeight);

   // YUYV422 is the byte order that fillPicture writes. Both scaler contexts are made before the
   // loop, so only the conversions themselves are timed.
   SwsContext* toPlanar = sws_getContext(kWidth, kHeight, AV_PIX_FMT_YUYV422, kWidth, kHeight, AV_PIX_FMT_YUV422P10LE,
                                         SWS_BICUBIC, nullptr, nullptr, nullptr);
   // The source format is fixed here, so it has to match what the decoder gives back for the
   // encoder's pix_fmt; change the two together.
   SwsContext* toPacked = sws_getContext(kWidth, kHeight, AV_PIX_FMT_YUV422P10LE, kWidth, kHeight, AV_PIX_FMT_YUYV422,
                                         SWS_BICUBIC, nullptr, nullptr, nullptr);
   AVFrame* planar = av_frame_alloc();
   // Format and size must be set before av_frame_get_buffer, which works out the planes from them.
   // The 0 lets the library choose the alignment.
   planar->format = AV_PIX_FMT_YUV422P10LE;
   planar->width = kWidth;
   planar->height = kHeight;
   av_frame_get_buffer(planar, 0);
   AVFrame* decoded = av_frame_alloc();
   AVPacket* packet = av_packet_alloc();

   int64_t bytes = 0;
   for (auto _ : state) {
      AVCodecContext* encoder = avcodec_alloc_context3(encoderCodec);
      encoder->width = kWidth;
      encoder->height = kHeight;
      encoder->pix_fmt = AV_PIX_FMT_YUV422P10LE;
      encoder->time_base = AVRational{1, 30000};
      // A count of 0 lets libavcodec choose the number of threads. Slice threading splits the work
      // within a frame; frame threading would delay output by some frames, and the loop's one send
      // followed by one receive would then fail.
      encoder->thread_count = 0;
      encoder->thread_type = FF_THREAD_SLICE;
      // The profile is a private option of this encoder, so it is set on priv_data, and before
      // avcodec_open2 reads it.
      av_opt_set(encoder->priv_data, "profile", "hq", 0);
      AVCodecContext* decoder = avcodec_alloc_context3(decoderCodec);
      decoder->thread_count = 0;
      decoder->thread_type = FF_THREAD_SLICE;
      if (avcodec_open2(encoder, encoderCodec, nullptr) < 0 || avcodec_open2(decoder, decoderCodec, nullptr) < 0) {
         state.SkipWithError("cannot open the codecs");
         break;
      }
      for (int n = 0; n < kFrames; ++n) {
         const uint8_t* source[1] = {pictures[n % kPictures].data()};
         const int sourceStride[1] = {int(kWidth * 2)};
         // The encoder may still hold a reference to the buffer of the last frame; this call gives
         // the frame a buffer of its own before it is overwritten.
         av_frame_make_writable(planar);
         sws_scale(toPlanar, source, sourceStride, 0, kHeight, planar->data, planar->linesize);
         planar->pts = n;
         avcodec_send_frame(encoder, planar);
         if (avcodec_receive_packet(encoder, packet) < 0) {
            state.SkipWithError("a frame did not encode");
            break;
         }
         // The size is added before av_packet_unref, which resets the packet.
         bytes += packet->size;
         avcodec_send_packet(decoder, packet);
         av_packet_unref(packet);
         if (avcodec_receive_frame(decoder, decoded) < 0) {
            state.SkipWithError("a frame did not decode");
            break;
         }
         uint8_t* target[1] = {output.data()};
         const int targetStride[1] = {int(kWidth * 2)};
         sws_scale(toPacked, decoded->data, decoded->linesize, 0, kHeight, target, targetStride);
         av_frame_unref(decoded);
         benchmark::DoNotOptimize(output.data());
      }
      // Closing the codecs is part of the timed iteration too, so an iteration covers opening, 100
      // frames and teardown.
      avcodec_free_context(&encoder);
      avcodec_free_context(&decoder);
   }
   state.counters["bytes/frame"] = double(bytes) / double(state.iterations() * kFrames);

   av_packet_free(&packet);
   av_frame_free(&decoded);
   av_frame_free(&planar);
   sws_freeContext(toPlanar);
   sws_freeContext(toPacked);
}
BENCHMARK(BM_LibavcodecEncodeDecode100)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace
