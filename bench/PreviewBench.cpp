// A 1920 x 1080 output picture shown in the full-screen preview (through the output
// monitor's notice: the preview's lock, the effects resources' critical section, the back
// buffer, letterbox bars on a 1920 x 1200 screen), against what a programmer would otherwise
// write: the same picture drawn straight into the same video window's back buffer at the
// same place. Goal: the preview takes at most 1.2 times the direct drawing.
#include "BenchHome.h"
#include "OS/GraphicPrimitives.h"
#include "OS/iGraphicPrimitivesRenderer.h"
#include "outside/media/OutputMonitorUtils.h"
#include "outside/toolkit/ViewportBase.h"
#include "platform/AppKit/WindowServer.h"
#include "project/rooms/FullscreenPreviewWindow.h"
#include "project/rooms/SecondaryDisplay.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

ZbBench::BenchHome home;

// Two screens, the preview's 1920 x 1200; the preview open there with a 1920 x 1080 picture.
struct OpenPreview
{
   Zb::Image::Surface surface;
   OpenPreview()
   {
      WindowServer::setTerminationHook([] {});
      WindowServer::setScreens({WindowServer::screenWithFrame(NSMakeRect(0, 0, 1920, 1080)),
                                WindowServer::screenWithFrame(NSMakeRect(1920, 0, 1920, 1200))});
      SecondaryDisplay::instance()->initGeometry();
      if (!SecondaryDisplay::instance()->isVisible())
         SecondaryDisplay::instance()->toggleVisibility();
      surface.init(1920, 1080, Zb::Image::kFormatBGRA, true, 8, 32, 1920 * 4);
      auto* pixels = static_cast<uint32_t*>(surface.getDataRep()->getBuffer());
      for (int i = 0; i < 1920 * 1080; ++i)
         pixels[i] = 0xFF204080u + uint32_t(i % 1920);
   }
};

OpenPreview& preview()
{
   static OpenPreview* open = new OpenPreview;
   return *open;
}

void BM_PreviewShowsOutputPicture(benchmark::State& state)
{
   OpenPreview& p = preview();
   const Zb::Ptr<iOutputImage> image(new OutputImage(p.surface, Zb::Image::ePolarityUnknown));
   for (auto _ : state)
      OutputMonitorUtils::notifyImageChanged(image);
}
BENCHMARK(BM_PreviewShowsOutputPicture)->Unit(benchmark::kMillisecond);

void BM_DirectDrawIntoBackBuffer(benchmark::State& state)
{
   OpenPreview& p = preview();
   const Zb::Ptr<iRootVideoWindow> window = SecondaryDisplay::instance()->getWindow()->getVideoWindow();
   const XY<int> size = window->getSize();
   for (auto _ : state) {
      Zb::Ptr<iVideoWindowBackBuffer> buffer = window->lock(true);
      Zb::Ptr<iGraphicPrimitivesRenderer> renderer = buffer->getPrimitivesRenderer(true);
      const Zb::Rectangle<int> rect = ViewportBase::calcImageRect(XY<int>(1920, 1080), size, true);
      ImageDescription description(ViewportBase::toImage(p.surface), XY<int>(rect.x0, rect.y0), false);
      description.source = Zb::Rectangle<int>(0, 0, 1920, 1080);
      description.destination = rect;
      renderer->renderMulti(&description, 1);
      renderer = Zb::Ptr<iGraphicPrimitivesRenderer>();
      buffer = Zb::Ptr<iVideoWindowBackBuffer>();
   }
}
BENCHMARK(BM_DirectDrawIntoBackBuffer)->Unit(benchmark::kMillisecond);

} // namespace
