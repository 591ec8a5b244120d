#pragma once

#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "outside/editing/Vob.h"
#include "outside/toolkit/SpaceDivider.h"

// A split pane that shows one asset over its metadata.
class PROJECT_API PreviewPanelBase : public SpaceDivider
{
public:
   class PROJECT_API InitArgs : public SpaceDivider::InitArgs
   {
   public:
      InitArgs(const StandardPanel::InitArgs& panel, int orientation, float splitValue);
   };
   explicit PreviewPanelBase(const InitArgs& args);
   ~PreviewPanelBase() override;
   // The split new preview panels start with.
   static float getDefaultSplitPos();
};

// The preview of an edit: a viewer of a view over the clip's metadata.
class PROJECT_API EditPreviewPanel : public PreviewPanelBase
{
public:
   class PROJECT_API InitArgs : public PreviewPanelBase::InitArgs
   {
   public:
      InitArgs(const PreviewPanelBase::InitArgs& base, const Zb::Ptr<Vob>& vob);
      Zb::Ptr<Vob> vob;
   };
   explicit EditPreviewPanel(const InitArgs& args);
   ~EditPreviewPanel() override;
};
