#include "project/card/CustomMetadataBuilderPanel.h"

#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/UifStd.h"

CustomMetadataBuilderPanel::InitArgs::InitArgs(const Zb::ProjectSummary& s, const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& c)
   : callback(c), summary(s)
{
   const XY<int> size = calcSize();
   width = size.x;
   height = size.y;
   placement = Glob::Centre(0, 0, 2);
}

CustomMetadataBuilderPanel::CustomMetadataBuilderPanel(const InitArgs& args)
   : StandardPanel(args), callback_(args.callback), summary_(args.summary)
{
   setIdString("CustomMetadataBuilderPanel");
   using Handler = MethodCallback<CustomMetadataBuilderPanel, NotifyMsg, int>;
   GlobCreationInfo box(100, UifStd::getRowHeight());
   box.parent = this;
   Button* confirm = new Button(UIString(10000), box);
   confirm->setIdString("DoIt");
   confirm->setCallback(
      WidgetCallback(Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new Handler(this, &CustomMetadataBuilderPanel::handleConfirm)), {}));
   Button* cancel = new Button(UIString(10001), box);
   cancel->setIdString("Cancel");
   cancel->setPos(110, 0);
   cancel->setCallback(
      WidgetCallback(Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new Handler(this, &CustomMetadataBuilderPanel::handleCancel)), {}));
}

CustomMetadataBuilderPanel::~CustomMetadataBuilderPanel()
{
   if (confirmed_ && callback_)
      callback_->execute(NotifyMsg(Zb::Ptr<iObject>(new Zb::ProjectSummary(summary_))));
}

XY<int> CustomMetadataBuilderPanel::calcSize()
{
   const int row = UifStd::getRowHeight();
   return XY<int>(16 * row, 10 * row);
}

int CustomMetadataBuilderPanel::handleConfirm(const NotifyMsg&)
{
   confirmed_ = true;
   requestDeletion(this);
   return 0;
}

int CustomMetadataBuilderPanel::handleCancel(const NotifyMsg&)
{
   requestDeletion(this);
   return 0;
}
