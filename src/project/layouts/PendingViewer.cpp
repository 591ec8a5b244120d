// Least bodies of the viewer and preview panel classes the panes build on.
#include "outside/toolkit/Button.h"
#include "outside/toolkit/UifStd.h"
#include "project/layouts/FixedPreviewPanels.h"
#include "project/layouts/FixedViewer.h"

FixedViewer::InitArgs::InitArgs(const Zb::Ptr<Vob>& vob_, unsigned displayOptions_) : vob(vob_), displayOptions(displayOptions_)
{
}

// Only viewers with the 0x8000 option bit (kUndoRedo) get the two buttons, so later code tests the
// pointers before use.
FixedViewer::FixedViewer(const InitArgs& args) : StandardPanel(args), vob_(args.vob), displayOptions_(args.displayOptions)
{
   setIdString("FixedViewer");
   if (displayOptions_ & 0x8000) {
      const int row = UifStd::getRowHeight();
      redo_ = createChild<Button>(GlobCreationInfo(row, row), nullptr, UIString(L"redo"));
      redo_->setIdString("redo");
      undo_ = createChild<Button>(GlobCreationInfo(row, row), nullptr, UIString(L"undo"));
      undo_->setIdString("undo");
   }
   // Called once the buttons exist, because a virtual call from the base constructor cannot reach
   // this override.
   resized();
}

FixedViewer::~FixedViewer() = default;

// The buttons get no space of their own: resized() puts them inside this same rectangle, at its
// top right.
Zb::Rectangle<int> FixedViewer::getAreaForImages() const
{
   return getUserArea();
}

void FixedViewer::resized()
{
   StandardPanel::resized();
   const Zb::Rectangle<int> area = getUserArea();
   const int gap = UifStd::getWidgetGap();
   // Placed from the right edge inward: with x1 = 400, a gap of 4 and 20-wide buttons, redo goes
   // to 376 and undo to 352. Redo must move first, since undo reads its position.
   if (redo_)
      redo_->setPos(area.x1 - gap - redo_->width(), area.y0);
   if (undo_ && redo_)
      undo_->setPos(redo_->xpos() - gap - undo_->width(), area.y0);
}

PreviewPanelBase::InitArgs::InitArgs(const StandardPanel::InitArgs& panel, int orientation_, float splitValue_)
   : SpaceDivider::InitArgs(panel, orientation_, splitValue_)
{
}

PreviewPanelBase::PreviewPanelBase(const InitArgs& args) : SpaceDivider(args)
{
}

PreviewPanelBase::~PreviewPanelBase() = default;

float PreviewPanelBase::getDefaultSplitPos()
{
   return 0.5f;
}

EditPreviewPanel::InitArgs::InitArgs(const PreviewPanelBase::InitArgs& base, const Zb::Ptr<Vob>& vob_)
   : PreviewPanelBase::InitArgs(base), vob(vob_)
{
}

EditPreviewPanel::EditPreviewPanel(const InitArgs& args) : PreviewPanelBase(args)
{
   setIdString("EditPreviewPanel");
   // 11357 is 0x2C5D, kPreviewPanel; its 0x8000 bit is clear, so this viewer has no undo or redo
   // button.
   createWidget1<FixedViewer>(FixedViewer::InitArgs(args.vob, 11357));
}

EditPreviewPanel::~EditPreviewPanel() = default;
