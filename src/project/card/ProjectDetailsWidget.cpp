#include "project/card/ProjectDetailsWidget.h"

#include "outside/toolkit/UifStd.h"

ProjectDetailsWidget::InitArgs::InitArgs(const Zb::Ptr<Zb::ProjectSummary>& s, const WidgetCallback& c, int w, int h)
   : StandardPanel::InitArgs(w, h), summary(s), callback(c)
{
}

ProjectDetailsWidget::ProjectDetailsWidget(const InitArgs& args)
   : StandardPanel(args), summary_(args.summary), callback_(args.callback)
{
   setIdString("ProjectDetailsWidget");
   GlobCreationInfo box(width(), UifStd::getRowHeight());
   box.parent = this;
   name_ = new TextBox(box);
   name_->setIdString("Name");
   description_ = new ScrollableMultiLineTextBox(box);
   description_->setIdString("Description");
   description_->setPos(0, UifStd::getRowHeight() + UifStd::getWidgetGap());
   using Handler = MethodCallback<ProjectDetailsWidget, NotifyMsg, int>;
   const WidgetCallback typed(Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new Handler(this, &ProjectDetailsWidget::handleTyped)), {});
   name_->setCallback(TextBox::eTyped, typed);
   description_->setCallback(TextBox::eTyped, typed);
   name_->setCallback(
      TextBox::eEntered,
      WidgetCallback(Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new Handler(this, &ProjectDetailsWidget::handleEntered)), {}));
}

ProjectDetailsWidget::~ProjectDetailsWidget() = default;

int ProjectDetailsWidget::handleTyped(const NotifyMsg&)
{
   if (summary_) {
      summary_->name_ = name_->getString();
      summary_->description_ = description_->getString();
   }
   callback_.execute(Zb::Ptr<iObject>(summary_));
   return 0;
}

int ProjectDetailsWidget::handleEntered(const NotifyMsg& message)
{
   return handleTyped(message);
}
