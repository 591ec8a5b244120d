/*
 * Lays out the form that gathers a new project's details into one shared summary and passes that
 * summary to the owner's callback. The size is worked out by calcSize before the panel is built,
 * so calcSize and the constructor ask the same permission and have to agree on the layout. Typed
 * text reaches the summary through handleTextTyped or inside the details widget, and updateDoIt
 * then switches the Create button by the stored name. The custom metadata editor reports back
 * through setCustomMetadata, and handleDoIt does nothing while it is open.
 */
#include "project/lobby/NewProjectDetailsPanel.h"

#include "edit/iMediaFileRepository.h"
#include "misc/ResourceStrings.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/editing/iPermissionsManager.h"
#include "outside/editing/iRemoteProjectSpace.h"
#include "outside/toolkit/DialogueRules.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/toolkit/UifStd.h"
#include "project/card/CustomMetadataBuilderPanel.h"
#include "project/card/ProjectDetailsWidget.h"
#include "project/texts/LobbyTexts.h"

#include <algorithm>

namespace {

using Handler = MethodCallback<NewProjectDetailsPanel, NotifyMsg, int>;

// Binds a method of the panel as a widget callback. The panel goes in as a plain pointer, which
// suits the widgets that belong to the panel itself.
WidgetCallback handler(NewProjectDetailsPanel* panel, int (NewProjectDetailsPanel::*method)(const NotifyMsg&))
{
   return WidgetCallback(Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new Handler(panel, method)), {});
}

} // namespace

NewProjectDetailsPanel::InitArgs::InitArgs(const WidgetCallback& c) : callback(c)
{
   // The base class needs the size before the panel exists, so calcSize is static and works from
   // the permissions and the toolkit's measures alone.
   const XY<int> size = calcSize();
   width = size.x;
   height = size.y;
   placement = Glob::Centre(0, 0, 2);
}

NewProjectDetailsPanel::NewProjectDetailsPanel(const InitArgs& args)
   : StandardPanel(args), callback_(args.callback), summary_(new Zb::ProjectSummary(Cookie()))
{
   setIdString("NewProjectDetailsPanel");
   iPermissionsManager* permissions = iPermissionsManager::instance();
   const bool tabbed = permissions->isCustomMetadataDefinitionAllowed();
   setBorder(border(tabbed));
   setResizable(false);
   addStandardWidgets(41);
   setTitle(resourceStrW(LobbyTexts::kNewProjectTitle));
   // The summary is filled before the widgets are made, because the details widget receives it in
   // its constructor arguments.
   summary_->ownerName_ = permissions->getCurrentUser().userName_;
   if (iRemoteProjectSpace* remote = ProjectSpacesManager::getResourceForRemoteProjectSpace({})) {
      // A server's project carries the space's custom fields, and everyone of the space may
      // see and change it.
      summary_->assetMetadata_ = remote->getCustomLogAttributes();
      summary_->viewScope_ = 1;
      summary_->editScope_ = 1;
   }
   const int row = UifStd::getRowHeight();
   const int gap = UifStd::getWidgetGap();
   const Zb::Rectangle<int> area = getUserArea();
   if (tabbed) {
      TabbedDialogue::InitArgs tabs(
         {UIString(resourceStrW(LobbyTexts::kDetails)), UIString(resourceStrW(LobbyTexts::kCustomMetadata))}, area.width(),
         area.height(), TabbedDialogue::kFullTabSet | 16);
      pages_ = createChild<TabbedDialogue>(tabs, Glob::UserTopLeft(0, 0));
      pages_->selectPage(static_cast<unsigned short>(0), false, false);
      StandardPanel* first = pages_->getPage(0);
      StandardPanel* second = pages_->getPage(1);
      const int indent = UifStd::getIndentWidth();
      // The indent is kept free on both sides: a page 300 wide with an indent of 10 gives boxes
      // 280 wide.
      GlobCreationInfo box(first->width() - 2 * indent, row + gap);
      name_ = first->createChild<TextBox>(box, Glob::UserTopLeft(indent, gap));
      name_->setIdString("Name");
      name_->setGhostLabel(UIString(LobbyTexts::kProjectName));
      name_->setCallback(TextBox::eTyped, handler(this, &NewProjectDetailsPanel::handleTextTyped));
      name_->setCallback(TextBox::eEntered, handler(this, &NewProjectDetailsPanel::handleTextEntered));
      // The same box description serves for the second field with a new height. calcSize reserves
      // room with the same three-line call, so the two have to change together.
      box.height = ScrollableMultiLineTextBox::calcHeightForLines(3, 12, gap);
      description_ =
         first->createChild<ScrollableMultiLineTextBox>(box, Glob::UserTopLeft(indent, gap + name_->height() + 2 * gap));
      description_->setIdString("Description");
      description_->setGhostLabel(UIString(LobbyTexts::kProjectDescription));
      description_->setCallback(TextBox::eTyped, handler(this, &NewProjectDetailsPanel::handleTextTyped));
      customMetadata_ = second->createChild<TitleButton>(
         GlobCreationInfo(second->width() - 2 * indent, row), Glob::UserTopLeft(indent, gap),
         UIString(LobbyTexts::kCustomMetadataTitle), UIString(resourceStrW(LobbyTexts::kEditCustomMetadata) + L"..."));
      customMetadata_->setIdString("CustomMetadata");
      customMetadata_->setCallback(
         WidgetCallback(makeUIThreadCallback(this, &NewProjectDetailsPanel::showCustomMetadata, true), {}));
      name_->claimKbdFocus();
   } else {
      ProjectDetailsWidget::InitArgs details(summary_, handler(this, &NewProjectDetailsPanel::handleSettingsChange),
                                             static_cast<unsigned short>(area.width()),
                                             static_cast<unsigned short>(area.height()));
      details_ = createChild<ProjectDetailsWidget>(details, Glob::UserTopLeft(0, 0));
      // Its name field: the user types the name at once.
      details_->claimKbdFocus();
   }
   // The standard do-it button, labelled for making the project, keeps its right edge.
   Button* doIt = getDoItButton();
   const UIString label(LobbyTexts::kCreate);
   // The right edge is noted before the resize and restored after it: a button at 300 with width
   // 60 ends at 360, and widened to 90 it moves to 270.
   const int right = doIt->xpos() + doIt->width();
   doIt->setLabel(label);
   doIt->resize(std::max(doIt->width(), UifStd::calcTextWidth(label.getString()) + 4 * gap), doIt->height());
   doIt->setPos(right - doIt->width(), doIt->ypos());
   doIt->requestCallback({}, nullptr);
   doIt->setCallback(handler(this, &NewProjectDetailsPanel::handleDoIt));
   doIt->setActive(false);
   // Cancel, left of the do-it button: the form goes and no project is made.
   const UIString cancelLabel(LobbyTexts::kCancelButton);
   cancel_ = createChild<Button>(GlobCreationInfo(UifStd::calcTextWidth(cancelLabel.getString()) + 4 * gap, doIt->height()),
                                 nullptr, cancelLabel);
   cancel_->setIdString("Cancel");
   cancel_->setPos(doIt->xpos() - gap - cancel_->width(), doIt->ypos());
   cancel_->requestCallback("poot", this);
   // Escape and a press outside the form cancel it too.
   DialogueRules::setCancellable(this, {}, true);
   // Both layouts offer the same tab order, whichever widgets hold the fields. The order of this
   // list is the order in which Tab visits them, and Cancel is not among the stops.
   Glob* const nameField = tabbed ? static_cast<Glob*>(name_) : details_->getNameBox()->getTextBox();
   Glob* const descriptionField = tabbed ? static_cast<Glob*>(description_) : details_->getNotesBox();
   for (Glob* stop : {nameField, descriptionField, static_cast<Glob*>(doIt)})
      tabOrder_.addTabStopsFrom(stop, TabOrderManager::kAtEnd);
}

// Defined here, where CustomMetadataBuilderPanel is a complete type; the header only declares it
// for the metadataEditor_ handle.
NewProjectDetailsPanel::~NewProjectDetailsPanel() = default;

// The constructor and calcSize both take the border from here. With different borders the computed
// size would not leave the room that the widgets are laid out for.
StandardPanel::Border NewProjectDetailsPanel::border(bool tabbed)
{
   return tabbed ? Border(8, 0, 15) : getDefaultBorder();
}

XY<int> NewProjectDetailsPanel::calcSize()
{
   const int row = UifStd::getRowHeight();
   const int rowGap = UifStd::getRowGap();
   const int gap = UifStd::getWidgetGap();
   iPermissionsManager* permissions = iPermissionsManager::instance();
   const bool tabbed = permissions->isCustomMetadataDefinitionAllowed();
   int height = 0;
   if (tabbed) {
      // This sum mirrors the constructor's positions. With a row of 20 and a gap of 4 the name box
      // starts at 4 and is 24 high, the description starts at 36, and the 40 counted here besides
      // the tabs and the description leave 4 below it.
      height = TabbedDialogue::minHeight() + 2 * gap + row + gap + 2 * gap +
               ScrollableMultiLineTextBox::calcHeightForLines(3, 12, gap);
   } else {
      const unsigned caps = permissions->getCaps();
      height = 2 * (row + rowGap) + ScrollableMultiLineTextBox::calcHeightForLines(4, 12, gap) + gap;
      // The details widget is given one more row for each of these two capability bits that is
      // set.
      for (unsigned bit : {1u, unsigned(iPermissionsManager::eCapsProjectUsers)})
         if (caps & bit)
            height += row + rowGap;
   }
   return StandardPanel::calcPanelSize(XY<int>(14 * row, height), 40, border(tabbed));
}

bool NewProjectDetailsPanel::canCreateProject() const
{
   return !summary_->name_.empty();
}

// Compares before setting, so that typing further letters into a name that is already filled does
// not touch the button.
void NewProjectDetailsPanel::updateDoIt()
{
   Button* doIt = getDoItButton();
   if (doIt->isActive() != canCreateProject())
      doIt->setActive(canCreateProject());
}

// Copies both fields whichever of them was typed in. It needs the tabbed layout, as name_ and
// description_ are null in the other one.
int NewProjectDetailsPanel::handleTextTyped(const NotifyMsg&)
{
   summary_->name_ = name_->getString();
   summary_->description_ = description_->getString();
   updateDoIt();
   return 0;
}

// Moves on to the Create button without reading the name, which handleTextTyped has already
// stored. In the plain layout handleEvent does the same for "NameEntered".
int NewProjectDetailsPanel::handleTextEntered(const NotifyMsg&)
{
   getDoItButton()->claimKbdFocus();
   return 0;
}

int NewProjectDetailsPanel::handleEvent(Event& event)
{
   if (tabOrder_.handleEvent(event))
      return 1;
   // details_ is null in the tabbed layout, so these messages count in the plain one alone. The
   // name itself is not read here: the widget was given the summary, and updateDoIt looks at the
   // name in it.
   if (event.type_ == eMessageEvent && details_ && event.sender_ == details_) {
      if (event.message_ == "NameTyped") {
         updateDoIt();
         return 1;
      }
      // Return in the name: on to Create, which the next Return presses.
      if (event.message_ == "NameEntered") {
         updateDoIt();
         getDoItButton()->claimKbdFocus();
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

// The handle kept in metadataEditor_ is what lets handleDoIt see that the editor is still open.
int NewProjectDetailsPanel::showCustomMetadata(const NotifyMsg&)
{
   CustomMetadataBuilderPanel::InitArgs args(*summary_,
                                             makeUIThreadCallback(this, &NewProjectDetailsPanel::setCustomMetadata, true));
   metadataEditor_.set(GlobManager::createModal<CustomMetadataBuilderPanel>(args));
   return 0;
}

// Takes over the two metadata lists and nothing else, so a name or description typed in this form
// is not replaced by the editor's. A message without a summary leaves the lists as they were.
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
   if (metadataEditor_.valid())
      return 0;
   // The owner receives the form's own summary object, not a copy, so later changes on either side
   // are seen by both. The name is not tested here, because updateDoIt keeps the button inactive
   // while it is empty.
   callback_.execute(Zb::Ptr<iObject>(summary_));
   return 0;
}
