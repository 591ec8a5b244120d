// One 1920 × 1080 'yuvs' frame compressed to Vellum HQ ('apch') and decompressed back to 'yuvs':
// through the video toolbox's sessions (a worker thread each, block and sample buffers, pixel
// buffers) against the same conversions and codecs driven through libavcodec directly.
#include "platform/VideoToolbox/VideoToolbox.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/dict.h>
#include <libswscale/swscale.h>
}

#include <cstdint>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// Rows are stepped by the given row size, because a pixel buffer may pad its rows while the plain
// vector does not. Luma stays within 16 to 234 and chroma within 96 to 159. At x = 18, y = 0 the
// noise is 142542 % 23 = 11, so both luma samples are 16 + 2 + 11 = 29.
void fillPattern(uint8_t* base, size_t rowBytes)
{
   for (int y = 0; y < kHeight; ++y) {
      uint8_t* row = base + size_t(y) * rowBytes;
      for (int x = 0; x < kWidth; x += 2) {
         const uint32_t noise = uint32_t(x * 7919 + y * 104729) % 23;
         row[2 * x] = uint8_t(16 + (x / 9 + noise) % 219);
         row[2 * x + 1] = uint8_t(128 + (y / 8) % 64 - 32);
         row[2 * x + 2] = uint8_t(16 + ((x + 1) / 9 + noise) % 219);
         row[2 * x + 3] = uint8_t(128 + (x / 16) % 64 - 32);
      }
   }
}

// Receives a session's result: the session is given the address of an Output as its refCon, and
// the matching static callback stores the object there. It holds one object and does not release
// an earlier one, so the loop has to release each result before the next arrives.
struct Output
{
   CFTypeRef object = nullptr;

   static void encoded(void* refCon, void*, OSStatus, VTEncodeInfoFlags, CMSampleBufferRef sample)
   {
      // The sample is only lent for the duration of the callback; the retain keeps it valid for
      // the loop. A null sample is stored as null.
      static_cast<Output*>(refCon)->object = sample ? CFRetain(sample) : nullptr;
   }
   static void decoded(void* refCon, void*, OSStatus, VTDecodeInfoFlags, CVImageBufferRef picture, CMTime, CMTime)
   {
      static_cast<Output*>(refCon)->object = picture ? CFRetain(picture) : nullptr;
   }
};

// Builds the pixel buffer attributes that ask for 'yuvs'. The caller owns the returned dictionary
// and has to release it.
CFDictionaryRef yuvsAttributes()
{
   CFMutableDictionaryRef attributes = CFDictionaryCreateMutable(nullptr, 1, &kCFTypeDictionaryKeyCallBacks,
                                                                 &kCFTypeDictionaryValueCallBacks);
   const auto format = int32_t(kCVPixelFormatType_422YpCbCr8_yuvs);
   CFNumberRef number = CFNumberCreate(nullptr, kCFNumberSInt32Type, &format);
   CFDictionarySetValue(attributes, kCVPixelBufferPixelFormatTypeKey, number);
   // The dictionary retains its values, so the local reference can go.
   CFRelease(number);
   return attributes;
}

void BM_VideoToolboxEncodeDecode(benchmark::State& state)
{
   CVPixelBufferRef picture = nullptr;
   CVPixelBufferCreate(nullptr, kWidth, kHeight, kCVPixelFormatType_422YpCbCr8_yuvs, nullptr, &picture);
   fillPattern(static_cast<uint8_t*>(CVPixelBufferGetBaseAddress(picture)), CVPixelBufferGetBytesPerRow(picture));
   // One dictionary serves both sessions: it describes the pictures going into the encoder and the
   // ones wanted from the decoder.
   CFDictionaryRef attributes = yuvsAttributes();
   // Both sessions keep the addresses of these locals, which therefore have to outlive the
   // sessions.
   Output encoded, decoded;
   VTCompressionSessionRef encoder = nullptr;
   VTCompressionSessionCreate(nullptr, kWidth, kHeight, kCMVideoCodecType_VellumHQ, nullptr, attributes, nullptr, Output::encoded,
                              &encoded, &encoder);
   // Describing the format by hand lets the decoder session be made before the loop, without
   // waiting for a first encoded sample to supply a description.
   CMVideoFormatDescriptionRef description = nullptr;
   CMVideoFormatDescriptionCreate(nullptr, kCMVideoCodecType_VellumHQ, kWidth, kHeight, nullptr, &description);
   const VTDecompressionOutputCallbackRecord callback{Output::decoded, &decoded};
   VTDecompressionSessionRef decoder = nullptr;
   VTDecompressionSessionCreate(nullptr, description, nullptr, attributes, &callback, &decoder);
   int64_t frame = 0;
   for (auto _ : state) {
      VTCompressionSessionEncodeFrame(encoder, picture, CMTimeMake(frame++, 1), kCMTimeInvalid, nullptr, nullptr,
                                      nullptr);
      // Encoding may run on the session's worker. An invalid time asks for all pending frames to
      // be completed, so the callback has stored its sample by the time encoded.object is read.
      VTCompressionSessionCompleteFrames(encoder, kCMTimeInvalid);
      // With flags of 0 asynchronous decoding is not enabled, so the callback runs before this
      // call returns, and decoded.object can be used without a separate wait.
      VTDecompressionSessionDecodeFrame(decoder, static_cast<CMSampleBufferRef>(const_cast<void*>(encoded.object)),
                                        0, nullptr, nullptr);
      benchmark::DoNotOptimize(CVPixelBufferGetBaseAddress(
         static_cast<CVPixelBufferRef>(const_cast<void*>(decoded.object))));
      // These balance the retains in the callbacks; without them each iteration would leak a
      // sample and a picture.
      CFRelease(encoded.object);
      CFRelease(decoded.object);
   }
   // Each session is invalidated before its last reference is dropped, so no callback can reach
   // the local Output objects after the function ends.
   VTDecompressionSessionInvalidate(decoder);
   CFRelease(decoder);
   VTCompressionSessionInvalidate(encoder);
   CFRelease(encoder);
   CFRelease(description);
   CFRelease(attributes);
   CVPixelBufferRelease(picture);
}

// The codecs are opened before the loop and stay open, as the toolbox sessions do, so what is
// timed is the work per frame: convert, encode, decode, convert back.
void BM_LibavcodecEncodeDecode(benchmark::State& state)
{
   // The target takes its size from source, which has to be declared first.
   std::vector<uint8_t> source(size_t(kWidth) * 2 * kHeight), target(source.size());
   fillPattern(source.data(), size_t(kWidth) * 2);

   const AVCodec* vellumEncoder = avcodec_find_encoder_by_name("prores_ks");
   AVCodecContext* encoder = avcodec_alloc_context3(vellumEncoder);
   encoder->width = kWidth;
   encoder->height = kHeight;
   encoder->pix_fmt = AV_PIX_FMT_YUV422P10LE;
   encoder->time_base = AVRational{1, 30000};
   encoder->thread_count = 0;
   // Slice threads add no frame delay, which the loop needs: it expects a packet after each frame
   // sent and a picture after each packet.
   encoder->thread_type = FF_THREAD_SLICE;
   AVDictionary* options = nullptr;
   av_dict_set(&options, "profile", "hq", 0);
   avcodec_open2(encoder, vellumEncoder, &options);
   // avcodec_open2 leaves in the dictionary any options it did not recognise, so it still has to
   // be freed.
   av_dict_free(&options);
   const AVCodec* vellumDecoder = avcodec_find_decoder_by_name("prores");
   AVCodecContext* decoder = avcodec_alloc_context3(vellumDecoder);
   decoder->thread_count = 0;
   decoder->thread_type = FF_THREAD_SLICE;
   avcodec_open2(decoder, vellumDecoder, nullptr);

   AVFrame* input = av_frame_alloc();
   input->format = AV_PIX_FMT_YUV422P10LE;
   input->width = kWidth;
   input->height = kHeight;
   av_frame_get_buffer(input, 0);
   AVFrame* output = av_frame_alloc();
   AVPacket* packet = av_packet_alloc();
   SwsContext* toCodec = sws_getContext(kWidth, kHeight, AV_PIX_FMT_YUYV422, kWidth, kHeight,
                                        AV_PIX_FMT_YUV422P10LE, SWS_BICUBIC, nullptr, nullptr, nullptr);
   // Made inside the loop, once the decoder has reported its pixel format. sws_getCachedContext
   // creates it on the first pass and returns the same one while the parameters stay the same.
   SwsContext* fromCodec = nullptr;
   // Packed pictures use one plane; the remaining entries are null, and their strides are 0. The
   // same strides serve source and target, as both have 3840-byte rows.
   const uint8_t* sourcePlanes[4] = {source.data()};
   uint8_t* targetPlanes[4] = {target.data()};
   const int strides[4] = {kWidth * 2};
   int64_t frame = 0;
   for (auto _ : state) {
      // Gives the frame a buffer of its own if the encoder still refers to the last one, so that
      // no picture in use is overwritten.
      av_frame_make_writable(input);
      sws_scale(toCodec, sourcePlanes, strides, 0, kHeight, input->data, input->linesize);
      input->pts = frame++;
      avcodec_send_frame(encoder, input);
      avcodec_receive_packet(encoder, packet);
      avcodec_send_packet(decoder, packet);
      av_packet_unref(packet);
      avcodec_receive_frame(decoder, output);
      fromCodec = sws_getCachedContext(fromCodec, kWidth, kHeight, AVPixelFormat(output->format), kWidth, kHeight,
                                       AV_PIX_FMT_YUYV422, SWS_BICUBIC, nullptr, nullptr, nullptr);
      sws_scale(fromCodec, output->data, output->linesize, 0, kHeight, targetPlanes, strides);
      av_frame_unref(output);
      benchmark::DoNotOptimize(target.data());
   }
   // fromCodec is still null if the loop never ran, which sws_freeContext accepts.
   sws_freeContext(toCodec);
   sws_freeContext(fromCodec);
   av_packet_free(&packet);
   av_frame_free(&input);
   av_frame_free(&output);
   avcodec_free_context(&encoder);
   avcodec_free_context(&decoder);
}

} // namespace

// Wall time is used because the sessions and codecs work on other threads, whose CPU time the main
// thread's clock would miss.
BENCHMARK(BM_VideoToolboxEncodeDecode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LibavcodecEncodeDecode)->Unit(benchmark::kMillisecond)->UseRealTime();
