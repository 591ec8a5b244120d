#include "project/guide/TutorialViewerPanel.h"

#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/StringConversion.h"

TutorialViewerPanel::InitArgs::InitArgs(const Zb::Ptr<Tutorial>& tutorial)
   : StandardPanel::InitArgs(24 * UifStd::getRowHeight(), 16 * UifStd::getRowHeight()), tutorial(tutorial)
{
   if (tutorial)
      title = tutorial->getTitle();
}

TutorialViewerPanel::TutorialViewerPanel(const InitArgs& args) : StandardPanel(args), tutorial_(args.tutorial)
{
   setIdString("TutorialViewerPanel");
}

TutorialViewerPanel::~TutorialViewerPanel() = default;

Glob* TutorialViewerPanel::create(GlobCreationInfo* info)
{
   if (!info)
      return nullptr;
   const LightweightString<char> id = info->config.read<LightweightString<char>>("TutorialID");
   const Zb::Ptr<Tutorial> tutorial = TutorialsManager::getTutorial(fromUTF8(id));
   if (!tutorial)
      return nullptr;
   InitArgs args(tutorial);
   args.config = info->config;
   args.placement = Glob::Centre(0, 0, GlobPlacement::eCentreOnRoot);
   return GlobManager::create<TutorialViewerPanel>(args);
}
