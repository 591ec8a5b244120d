#include "project/guide/TutorialBuilderPanel.h"

TutorialBuilderPanel::InitArgs::InitArgs(const Zb::Ptr<Tutorial>& t, const std::vector<iActiveRegion::Region>& r)
   : StandardPanel::InitArgs(500, 900), tutorial(t), regions(r)
{
}

TutorialBuilderPanel::TutorialBuilderPanel(const InitArgs& args)
   : StandardPanel(args), tutorial_(args.tutorial), regions_(args.regions)
{
   setIdString("TutorialBuilderPanel");
   setBorder(getDefaultBorder());
   addStandardWidgets(33);
   setTitle(args.tutorial ? args.tutorial->name_ : LightweightString<wchar_t>());
}

TutorialBuilderPanel::~TutorialBuilderPanel() = default;
