#include "project/lobby/NewProjectDetailsPanel.h"

#include "edit/iMediaFileRepository.h"
#include "misc/ResourceStrings.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/editing/iPermissionsManager.h"
#include "outside/editing/iRemoteProjectSpace.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/toolkit/UifStd.h"
#include "project/card/CustomMetadataBuilderPanel.h"
#include "project/card/ProjectDetailsWidget.h"

namespace {

using Handler = MethodCallback<NewProjectDetailsPanel, NotifyMsg, int>;

WidgetCallback handler(NewProjectDetailsPanel* panel, int (NewProjectDetailsPanel::*method)(const NotifyMsg&))
{
   return WidgetCallback(Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new Handler(panel, method)), {});
}

} // namespace

NewProjectDetailsPanel::InitArgs::InitArgs(const WidgetCallback& c) : callback(c)
{
   const XY<int> size = calcSize();
   width = size.x;
   height = size.y;
   placement = Glob::Centre(0, 0, 2);
}

NewProjectDetailsPanel::NewProjectDetailsPanel(const InitArgs& args)
   : StandardPanel(args), callback_(args.callback), summary_(new Zb::ProjectSummary(Cookie()))
{
   setIdString("NewProjectDetailsPanel");
   setResizable(false);
   setTitle(resourceStrW(13621));
   iPermissionsManager* permissions = iPermissionsManager::instance();
   summary_->ownerName_ = permissions->getCurrentUser().userName_;
   if (ProjectSpacesManager::getResourceForRemoteProjectSpace({})) {
      // A server's project: everyone of the space may see and change it.
      summary_->viewScope_ = 1;
      summary_->editScope_ = 1;
   }
   const int row = UifStd::getRowHeight();
   const Zb::Rectangle<int> area = getUserArea();
   if (permissions->isCustomMetadataDefinitionAllowed()) {
      GlobCreationInfo box(area.width() - 2 * UifStd::getIndentWidth(), row + UifStd::getWidgetGap());
      box.parent = this;
      name_ = new TextBox(box);
      name_->setIdString("Name");
      name_->setGhostLabel(UIString(10668));
      name_->setCallback(TextBox::eTyped, handler(this, &NewProjectDetailsPanel::handleTextTyped));
      name_->setCallback(TextBox::eEntered, handler(this, &NewProjectDetailsPanel::handleTextEntered));
      box.height = ScrollableMultiLineTextBox::calcHeightForLines(3, 12, UifStd::getWidgetGap());
      description_ = new ScrollableMultiLineTextBox(box);
      description_->setIdString("Description");
      description_->setGhostLabel(UIString(10669));
      description_->setCallback(TextBox::eTyped, handler(this, &NewProjectDetailsPanel::handleTextTyped));
      box.height = row;
      GlobCreationInfo tabs(area.width(), TabbedDialogue::kTabHeight);
      tabs.parent = this;
      pages_ = new TabbedDialogue(tabs);
      pages_->addPage(resourceStrW(12241));
      pages_->addPage(resourceStrW(11279));
      customMetadata_ = new TitleButton(UIString(13679), UIString(resourceStrW(14204) + L"..."), box);
      customMetadata_->setIdString("CustomMetadata");
      customMetadata_->setCallback(
         WidgetCallback(makeUIThreadCallback(this, &NewProjectDetailsPanel::showCustomMetadata, true), {}));
      // The name and description under the tabs; the custom metadata button under them.
      const int indent = UifStd::getIndentWidth();
      int y = TabbedDialogue::kTabHeight + UifStd::getWidgetGap();
      name_->setPos(indent, y);
      y += name_->height() + 2 * UifStd::getWidgetGap();
      description_->setPos(indent, y);
      customMetadata_->setPos(indent, y + description_->height() + 2 * UifStd::getWidgetGap());
      name_->claimKbdFocus();
   } else {
      ProjectDetailsWidget::InitArgs details(summary_, handler(this, &NewProjectDetailsPanel::handleSettingsChange), area.width(),
                                             area.height());
      details.parent = this;
      details_ = new ProjectDetailsWidget(details);
      // Its name field: the user types the name at once.
      details_->claimKbdFocus();
   }
   GlobCreationInfo button(100, row);
   button.parent = this;
   doIt_ = new Button(UIString(10554), button);
   doIt_->setIdString("DoIt");
   doIt_->setCallback(handler(this, &NewProjectDetailsPanel::handleDoIt));
   doIt_->setActive(false);
   doIt_->setPos(area.width() - doIt_->width(), area.height() - doIt_->height());
}

NewProjectDetailsPanel::~NewProjectDetailsPanel() = default;

XY<int> NewProjectDetailsPanel::calcSize()
{
   const int row = UifStd::getRowHeight();
   return XY<int>(14 * row, 8 * row);
}

bool NewProjectDetailsPanel::canCreateProject() const
{
   return !summary_->name_.empty();
}

void NewProjectDetailsPanel::updateDoIt()
{
   if (doIt_->isActive() != canCreateProject()) {
      doIt_->setActive(canCreateProject());
      doIt_->redraw();
   }
}

int NewProjectDetailsPanel::handleTextTyped(const NotifyMsg&)
{
   summary_->name_ = name_->getString();
   summary_->description_ = description_->getString();
   updateDoIt();
   return 0;
}

int NewProjectDetailsPanel::handleTextEntered(const NotifyMsg&)
{
   doIt_->claimKbdFocus();
   return 0;
}

int NewProjectDetailsPanel::handleEvent(Event& event)
{
   if (event.type_ == eMessageEvent && details_ && event.sender_ == details_) {
      if (event.message_ == "NameTyped") {
         updateDoIt();
         return 1;
      }
      // Return in the name: on to Create, which the next Return presses.
      if (event.message_ == "NameEntered") {
         updateDoIt();
         doIt_->claimKbdFocus();
         return 1;
      }
   }
   return StandardPanel::handleEvent(event);
}

int NewProjectDetailsPanel::handleSettingsChange(const NotifyMsg&)
{
   updateDoIt();
   return 0;
}

int NewProjectDetailsPanel::showCustomMetadata(const NotifyMsg&)
{
   CustomMetadataBuilderPanel::InitArgs args(*summary_,
                                             makeUIThreadCallback(this, &NewProjectDetailsPanel::setCustomMetadata, true));
   (new CustomMetadataBuilderPanel(args))->popToTop(true);
   return 0;
}

int NewProjectDetailsPanel::setCustomMetadata(const NotifyMsg& message)
{
   if (const Zb::Ptr<Zb::ProjectSummary> edited = message.getData<Zb::ProjectSummary>()) {
      summary_->assetMetadata_ = edited->assetMetadata_;
      summary_->markerMetadata_ = edited->markerMetadata_;
   }
   return 0;
}

int NewProjectDetailsPanel::handleDoIt(const NotifyMsg&)
{
   callback_.execute(Zb::Ptr<iObject>(summary_));
   return 0;
}
