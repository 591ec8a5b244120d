// The project card from creation to its first paint, against a bare panel of the same size
// painted the same way (what every panel costs).
#include "BenchHome.h"

#include "OS/iGraphicPrimitivesRenderer.h"
#include "OS/iHostImage.h"
#include "OS/iMediaServices.h"
#include "OS/iOperatingSystem.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/toolkit/StandardPanel.h"
#include "project/card/ProjectCard.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

ZbBench::BenchHome home;

struct OpenProject
{
   OpenProject()
   {
      const std::filesystem::path space = home.root / "space";
      std::filesystem::create_directories(space);
      const std::string folder = space.string() + "/";
      ProjectSpacesManager::setCurrentProjectSpace(LightweightString<wchar_t>(std::wstring(folder.begin(), folder.end()).c_str()));
      Zb::ProjectSummary summary;
      summary.name_ = L"Bench";
      EditManager::createProject(summary, {});
      EditManager::setCurrentProject(summary.cookie_, 0);
   }
};

Zb::Ptr<iGraphicPrimitivesRenderer> surfaceRenderer(const XY<int>& size)
{
   const Zb::Ptr<iHostImage> surface = OS()->mediaServices()->createGPUReadySurface(size, iGPUImage::eRGBA8);
   return surface ? surface->getPrimitivesRenderer(false) : Zb::Ptr<iGraphicPrimitivesRenderer>();
}

void BM_CardToFirstPaint(benchmark::State& state)
{
   static OpenProject project;
   const XY<int> size = ProjectCard::calcSize();
   const Zb::Ptr<iGraphicPrimitivesRenderer> renderer = surfaceRenderer(size);
   for (auto _ : state) {
      auto* card = new ProjectCard(ProjectCard::InitArgs());
      card->paint(renderer, size.y);
      delete card;
   }
}
BENCHMARK(BM_CardToFirstPaint)->Unit(benchmark::kMillisecond);

void BM_BarePanelToFirstPaint(benchmark::State& state)
{
   const XY<int> size = ProjectCard::calcSize();
   const Zb::Ptr<iGraphicPrimitivesRenderer> renderer = surfaceRenderer(size);
   for (auto _ : state) {
      auto* panel = new StandardPanel(StandardPanel::InitArgs(size.x, size.y));
      panel->paint(renderer, size.y);
      delete panel;
   }
}
BENCHMARK(BM_BarePanelToFirstPaint)->Unit(benchmark::kMillisecond);

} // namespace
