// The project card from creation to its first paint, against the same widget tree built
// directly (the same panels, tabs and pages, without the card's preference reads, listeners
// and page routing), and a bare panel of the same size painted the same way (what every
// panel costs). Goal: the card at most 1.2x the tree built directly.
#include "BenchHome.h"

#include "OS/iGraphicPrimitivesRenderer.h"
#include "OS/iHostImage.h"
#include "OS/iMediaServices.h"
#include "OS/iOperatingSystem.h"
#include "outside/editing/EditManager.h"
#include "misc/ResourceStrings.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/editorpanels/BackgroundTaskPanels.h"
#include "outside/editorpanels/OutputSettingsPanels.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/TabbedDialogue.h"
#include "outside/toolkit/UifStd.h"
#include "outside/toolkit/StandardPanel.h"
#include "project/card/MediaDriveMgrUI.h"
#include "project/card/ProjectCard.h"
#include "project/card/ProjectCardAudioPage.h"
#include "project/card/ProjectCardVideoPage.h"
#include "project/card/ProjectDetailsWidget.h"
#include "project/card/ProxySettingsWidget.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Made before main runs, so HOME already points at the temporary folder when the first benchmark
// starts. OpenProject puts its project space under this root.
ZbBench::BenchHome home;

// All the work is in the constructor. Each benchmark that needs a project keeps one as a function
// static, so repeated calls by the library make the project once, outside the timed loop. The two
// statics are separate objects, so running both benchmarks creates two projects in the same space
// folder.
struct OpenProject
{
   OpenProject()
   {
      const std::filesystem::path space = home.root / "space";
      std::filesystem::create_directories(space);
      const std::string folder = space.string() + "/";
      // The path is widened one char at a time, which is right only for ASCII text; the mkdtemp
      // name and "space" are both ASCII.
      ProjectSpacesManager::setCurrentProjectSpace(LightweightString<wchar_t>(std::wstring(folder.begin(), folder.end()).c_str()));
      Zb::ProjectSummary summary;
      summary.name_ = L"Bench";
      EditManager::createProject(summary, {});
      // buildCardTree asks EditManager for the current project's summary, so a project has to be
      // current before any tree is built.
      EditManager::setCurrentProject(summary.cookie_, 0);
   }
};

// A surface to paint into and its renderer; the renderer draws into the surface's pixels, so
// the surface is kept as long as the renderer.
struct Surface
{
   // The renderer is asked for only when the surface was made; otherwise it stays a null pointer.
   explicit Surface(const XY<int>& size)
      : image(OS()->mediaServices()->createGPUReadySurface(size, iGPUImage::eRGBA8)),
        renderer(image ? image->getPrimitivesRenderer(false) : Zb::Ptr<iGraphicPrimitivesRenderer>())
   {
   }
   // Has to stay declared before renderer: members are initialised in declaration order and the
   // renderer is obtained from image. Destruction runs the other way, so the renderer's reference
   // goes first.
   Zb::Ptr<iHostImage> image;
   Zb::Ptr<iGraphicPrimitivesRenderer> renderer;
};

// Construction, one paint and deletion are all inside the timing, here and in the two benchmarks
// it is compared with, so the three figures cover the same steps.
void BM_CardToFirstPaint(benchmark::State& state)
{
   static OpenProject project;
   const XY<int> size = ProjectCard::calcSize();
   const Surface surface(size);
   const Zb::Ptr<iGraphicPrimitivesRenderer>& renderer = surface.renderer;
   for (auto _ : state) {
      auto* card = new ProjectCard(ProjectCard::InitArgs());
      // The second argument is the height of the surface, which was made with this same size.
      card->paint(renderer, size.y);
      delete card;
   }
}
BENCHMARK(BM_CardToFirstPaint)->Unit(benchmark::kMillisecond);

// Start arguments for a panel as large as the page's user area, so a child placed at
// UserTopLeft(0, 0) covers it. The page's border must be set first, or the area is read too early.
StandardPanel::InitArgs filling(const StandardPanel* page)
{
   const Zb::Rectangle<int> area = page->getUserArea();
   return StandardPanel::InitArgs(area.width(), area.height());
}

// The card's tree in a local space with its audio page and no drag-and-drop exporter: the
// tabs, one panel per page, the details form and its backup button, the video and audio
// pages, the media and tasks tabs with their panels; the first page shown.
StandardPanel* buildCardTree(const XY<int>& size)
{
   const int gap = UifStd::getWidgetGap();
   const int row = UifStd::getRowHeight();
   auto* card = new StandardPanel(StandardPanel::InitArgs(size.x, size.y));
   card->setBorder(StandardPanel::Border(2, 2 * gap, 15));
   // One page is made for each title, and the code below fills them by fixed index: 0 details, 1
   // video, 2 audio, 3 media, 4 tasks. Taking a title out would put pages[4] past the end of the
   // vector.
   const std::vector<UIString> titles{UIString(12241), UIString(10053), UIString(10054), UIString(13043), UIString(13037)};
   const Zb::Rectangle<int> area = card->getUserArea();
   auto* tabs = card->createChild<TabbedDialogue>(TabbedDialogue::InitArgs(titles, area.width(), TabbedDialogue::minHeight(), 48),
                                                  Glob::UserTopLeft(0, 0));
   std::vector<StandardPanel*> pages;
   for (size_t i = 0; i < titles.size(); ++i) {
      // A page gets the height left under the tabs and one gap, never below zero. With an area 600
      // high, tabs of 30 and a gap of 5 it is 565; with an area of 30 the sum is -5 and the page
      // gets 0. Every page is placed at the same spot, so only one may be visible at a time.
      auto* page = card->createChild<StandardPanel>(
         StandardPanel::InitArgs(area.width(), std::max(0, area.height() - tabs->height() - gap)), Glob::Below(gap, tabs));
      page->setBorder(StandardPanel::Border(0, gap, 0));
      page->setForwardMessages(true);
      pages.push_back(page);
   }
   {
      StandardPanel* page = pages[0];
      const Zb::Rectangle<int> user = page->getUserArea();
      const LightweightString<wchar_t> label = ellipsisResourceStrW(13714);
      const int width = UifStd::calcTextWidth(label) + 2 * gap;
      // The left edge is the user area's right edge less the button's width, so the button ends
      // flush right: with x1 at 500 and a width of 120 it starts at 380.
      auto* backup = page->createChild<PushButton>(GlobCreationInfo(width, row), Glob::BottomLeft(user.x1 - width, user.y0),
                                                   UIString(label));
      // Read again for each tree, so the summary lookup is part of the timed work.
      const Zb::Ptr<Zb::ProjectSummary> summary(
         new Zb::ProjectSummary(EditManager::getProjectSummary(EditManager::getCurrentProjectID(), {})));
      // The form stops one gap above the backup button, which is why the button is made first: its
      // height is needed here. The casts need both results to fit in an unsigned short.
      page->createChild<ProjectDetailsWidget>(ProjectDetailsWidget::InitArgs(summary, WidgetCallback(), (unsigned short)user.width(),
                                                                             (unsigned short)(user.height() - backup->height() - gap)),
                                              Glob::UserTopLeft(0, 0));
   }
   pages[1]->createChild<ProjectCardVideoPage>(filling(pages[1]), Glob::UserTopLeft(0, 0));
   pages[2]->createChild<ProjectCardAudioPage>(filling(pages[2]), Glob::UserTopLeft(0, 0));
   {
      const Zb::Rectangle<int> user = pages[3]->getUserArea();
      // Unlike the outer tabs, which get their minimum height and have separate panels as pages,
      // this dialogue takes the whole user area because its own getPage panels hold the contents.
      auto* media = pages[3]->createChild<TabbedDialogue>(
         TabbedDialogue::InitArgs({UIString(13044), UIString(13801), UIString(13802)}, user.width(), user.height(), 176),
         Glob::UserTopLeft(0, 0));
      media->getPage(0)->createChild<MediaDriveMgrUI>(filling(media->getPage(0)), Glob::UserTopLeft(0, 0));
      media->getPage(1)->createChild<ProxySettingsWidget>(ProxySettingsWidget::InitArgs(media->getPage(1)->getUserArea().width()),
                                                          Glob::UserTopLeft(0, 0));
      media->getPage(2)->createChild<TranscodeOptionsWidget>(TranscodeOptionsWidget::InitArgs(0), Glob::UserTopLeft(0, 0));
   }
   {
      const Zb::Rectangle<int> user = pages[4]->getUserArea();
      auto* tasks = pages[4]->createChild<TabbedDialogue>(
         TabbedDialogue::InitArgs({UIString(13773), UIString(12525)}, user.width(), user.height(), 176), Glob::UserTopLeft(0, 0));
      tasks->getPage(0)->createChild<BackgroundTasksMonitorPanel>(filling(tasks->getPage(0)), Glob::UserTopLeft(0, 0));
      tasks->getPage(1)->createChild<CompletedBackgroundTasksPanel>(filling(tasks->getPage(1)), Glob::UserTopLeft(0, 0));
   }
   tabs->selectPage((unsigned short)0, false, false);
   // The panels in pages are children of the card, not of the tabs, so their visibility is set
   // here to agree with the tab selected above.
   for (size_t i = 0; i < pages.size(); ++i)
      pages[i]->setVisible(i == 0);
   // The caller owns the card and deletes it after painting.
   return card;
}

// Follows BM_CardToFirstPaint step by step, with buildCardTree in place of the card's constructor.
// A widget added to the card has to be added there too, or the ratio stops comparing like with
// like.
void BM_SameTreeToFirstPaint(benchmark::State& state)
{
   static OpenProject project;
   const XY<int> size = ProjectCard::calcSize();
   const Surface surface(size);
   const Zb::Ptr<iGraphicPrimitivesRenderer>& renderer = surface.renderer;
   for (auto _ : state) {
      StandardPanel* tree = buildCardTree(size);
      tree->paint(renderer, size.y);
      delete tree;
   }
}
BENCHMARK(BM_SameTreeToFirstPaint)->Unit(benchmark::kMillisecond);

// Opens no project, since a plain panel with no children asks for none.
void BM_BarePanelToFirstPaint(benchmark::State& state)
{
   const XY<int> size = ProjectCard::calcSize();
   const Surface surface(size);
   const Zb::Ptr<iGraphicPrimitivesRenderer>& renderer = surface.renderer;
   for (auto _ : state) {
      auto* panel = new StandardPanel(StandardPanel::InitArgs(size.x, size.y));
      panel->paint(renderer, size.y);
      delete panel;
   }
}
BENCHMARK(BM_BarePanelToFirstPaint)->Unit(benchmark::kMillisecond);

} // namespace
