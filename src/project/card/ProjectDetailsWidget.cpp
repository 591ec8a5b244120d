/*
 * Builds the form for one project summary as a stack of rows and keeps its boxes and that summary
 * in step. The constructor chooses the rows from the project space, the permission system's
 * capabilities and whether the project exists yet, then switches off what the current user may not
 * change. Edits come back as messages or callbacks; the boxes are written into summary_ first, and
 * only then is the owner's callback or the parent told. notesField_ has to be settled before the
 * notes box is filled, since filling and writing back both go through it.
 */
#include "project/card/ProjectDetailsWidget.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "OS/iShell.h"
#include "misc/ResourceStrings.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/ProjectPaths.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/editing/iPermissionsManager.h"
#include "outside/editing/iRemoteProjectSpace.h"
#include "outside/toolkit/DropDownMenuButton.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/TitleButton.h"
#include "outside/toolkit/TitleMenuButton.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/AppPaths.h"
#include "outside/utility/StringConversion.h"
#include "project/card/ProjectUserButton.h"
#include "project/texts/CardSettingsTexts.h"
#include "project/texts/LobbyTexts.h"
#include "project/texts/LobbyTileTexts.h"
#include "project/texts/ProjectCardTexts.h"

#include <algorithm>

namespace {

// The notes box sends this too, so typing in either box takes the same path through
// handleMessageEvent.
const char* const kNameTyped = "NameTyped";
const char* const kNameEntered = "NameEntered";
const char* const kTemplatePair = "CustomMetadataTemplate";

// The label of the location row: the path cut from the left until it fits.
LightweightString<wchar_t> clipPathToFit(const LightweightString<wchar_t>& path, int width)
{
   std::wstring text = path.c_str();
   if (UifStd::calcTextWidth(text.c_str()) <= width)
      return path;
   // The dots are measured together with the text. The last character stays even when it does not
   // fit, which also ends the loop for a zero or negative width: "D:/work/film" can shrink to
   // "...m" but no further.
   while (text.size() > 1 && UifStd::calcTextWidth((L"..." + text).c_str()) > width)
      text.erase(0, 1);
   return (L"..." + text).c_str();
}

// A summary of a project not made yet (no cookie, or the invalid one).
bool isNewProject(const Zb::ProjectSummary& summary)
{
   return !summary.isValid();
}

} // namespace

ProjectDetailsWidget::InitArgs::InitArgs(const Zb::Ptr<Zb::ProjectSummary>& s, const WidgetCallback& c, unsigned short w,
                                         unsigned short h)
   : StandardPanel::InitArgs(w, h), summary(s), callback(c)
{
}

ProjectDetailsWidget::ProjectDetailsWidget(const InitArgs& args)
   : WidgetHost(args), callback_(args.callback), summary_(args.summary)
{
   setIdString("ProjectDetailsWidget");
   // A null summary is replaced by a fresh one, so the rest of the form can use summary_ without
   // testing it.
   if (!summary_)
      summary_ = Zb::Ptr<Zb::ProjectSummary>(new Zb::ProjectSummary);
   const Zb::ProjectSummary& summary = *summary_;
   const bool remoteSpace = ProjectSpacesManager::getCurrentProjectSpaceType() == ProjectSpacesManager::eRemote;
   // A server project's description is the one its server holds and every user sees.
   if (remoteSpace)
      notesField_ = &Zb::ProjectSummary::description_;
   const int row = UifStd::getRowHeight();
   const int rowStep = row + UifStd::getRowGap();
   const int areaWidth = getUserArea().width();
   const unsigned short half = static_cast<unsigned short>(width()) / 2;
   int rows = 0;
   // Each call uses up one row, so it belongs only where a row is really created; a skipped
   // optional row then leaves no gap. With a row of 20 and a gap of 4, the first three calls give
   // 0, 24 and 48.
   auto nextRow = [&] { return Glob::UserTopLeft(0, rowStep * rows++); };

   // Name.
   TitleTextBox::InitArgs name(UIString(LobbyTexts::kProjectName), UIString(summary.name_), half,
                               static_cast<unsigned short>(areaWidth), static_cast<unsigned short>(row),
                               TitleTextBox::eTitleLeft);
   name_ = createChild<TitleTextBox>(name, nextRow());
   name_->setIdString("Name");
   name_->requestCallback(kNameTyped, this, TitleTextBox::eTyped);
   name_->requestCallback(kNameEntered, this, TitleTextBox::eEntered);
   name_->getTextBox()->setGhostLabel(UIString(paddedResourceStrW(ProjectCardTexts::kEmpty, L"[ ", L" ]")));

   // Created.
   if (summary.created_ != 0) {
      const LightweightString<wchar_t> when =
         OS()->fileMgr()->asString(uint64_t(summary.created_), iFileManager::eLongDate, iFileManager::eNoTime);
      TitleButton* created = createChild<TitleButton>(GlobCreationInfo(areaWidth, row), nextRow(),
                                                      UIString(ProjectCardTexts::kCreated, 3), UIString(when));
      created->setIdString("Created");
      created->setPickable(false);
   }

   // Custom metadata template of a remote project space.
   iRemoteProjectSpace* space = !isNewProject(summary) && remoteSpace
                                   ? ProjectSpacesManager::getResourceForRemoteProjectSpace(LightweightString<wchar_t>())
                                   : nullptr;
   TitleMenuButton* templates = nullptr;
   if (space) {
      std::vector<LightweightString<wchar_t>> names = space->getCustomAttributeTemplates();
      std::sort(names.begin(), names.end(),
                [](const LightweightString<wchar_t>& a, const LightweightString<wchar_t>& b) { return wstrxcmp(a, b) < 0; });
      // The entries share this callback and differ in the message name given with it: for a
      // template, its name in UTF-8. setVisibleCustomMetadata takes the choice from there.
      const auto choice = makeUIThreadCallback(this, &ProjectDetailsWidget::setVisibleCustomMetadata, false);
      std::vector<MenuItem> items{
         MenuItem(UIString(CardSettingsTexts::kNone), WidgetCallback(choice, LightweightString<char>()))};
      for (const LightweightString<wchar_t>& templateName : names)
         items.emplace_back(UIString(templateName), WidgetCallback(choice, toUTF8(templateName)));
      TitleMenuButton::InitArgs menu(UIString(LobbyTexts::kCustomMetadataTitle), items, half,
                                     static_cast<unsigned short>(areaWidth), static_cast<unsigned short>(row));
      templates = createChild<TitleMenuButton>(menu, nextRow());
      templates->setIdString("Template");
      if (names.empty())
         templates->setActive(false);
      else
         templates->setSelectedItem(UIString(space->getCustomAttributeTemplate()));
   }

   // Owner and users.
   if (iPermissionsManager::instance()->getCaps() & iPermissionsManager::eCapsProjectUsers) {
      TitleTextBox::InitArgs owner(UIString(LobbyTileTexts::kOwner), UIString(summary.ownerName_), half,
                                   static_cast<unsigned short>(areaWidth), static_cast<unsigned short>(row),
                                   TitleTextBox::eTitleLeft);
      TitleTextBox* ownerBox = createChild<TitleTextBox>(owner, nextRow());
      ownerBox->setIdString("Owner");
      ownerBox->setActive(false);
      // Measured over both legends, because the button's label switches between them while the
      // form is open.
      const unsigned short buttonWidth = static_cast<unsigned short>(
         DropDownMenuButton::calcWidth({UIString(ProjectCardTexts::kOpenToEveryone), UIString(ProjectCardTexts::kRestricted)}));
      const WidgetCallback changed(makeUIThreadCallback(this, &ProjectDetailsWidget::handleVisibilitySelection, false), {});
      TitledGlob<ProjectUserButton>::InitArgs users(UIString(ProjectCardTexts::kUsers),
                                                    ProjectUserButton::InitArgs(summary, buttonWidth, changed), areaWidth, row);
      users_ = createChild<TitledGlob<ProjectUserButton>>(users, nextRow());
   }

   // Location.
   if (!remoteSpace && !isNewProject(summary)) {
      const LightweightString<wchar_t> path =
         EditManager::inLobby() ? getProjectsBaseDirectory() : getProjectDirectory(Cookie(), LightweightString<wchar_t>());
      const int titleWidth = UifStd::calcTextWidth(resourceStrW(ProjectCardTexts::kLocation)) + 2 * UifStd::getWidgetGap();
      TitleButton* location =
         createChild<TitleButton>(GlobCreationInfo(areaWidth, row), nextRow(), UIString(ProjectCardTexts::kLocation), UIString());
      location->setIdString("Location");
      // The path gets what the title and four gaps leave. With an area of 400, a title of 60 and a
      // gap of 5, titleWidth is 70 and the path has 400 - 70 - 10 = 320. The uncut path goes into
      // the context string.
      location->setLabel(UIString(clipPathToFit(path, areaWidth - titleWidth - 2 * UifStd::getWidgetGap())));
      location->setContextString(path);
      location->setCallback(WidgetCallback(makeUIThreadCallback(this, &ProjectDetailsWidget::revealLocation, false), {}));
   }

   // Notes.
   const int notesHeight = getUserArea().height() - rowStep * rows - UifStd::getWidgetGap();
   // The notes take the height left under the rows, but at least one row. In an area 300 high,
   // four rows with a step of 24 and a gap of 5 leave 300 - 96 - 5 = 199.
   GlobCreationInfo notes(areaWidth, std::max(row, notesHeight));
   notes_ = createChild<ScrollableMultiLineTextBox>(notes, Glob::UserTopLeft(0, rowStep * rows + UifStd::getWidgetGap()));
   notes_->setIdString("Notes");
   notes_->setGhostLabel(UIString(LobbyTexts::kProjectDescription));
   notes_->setString(UIString(summary.*notesField_));
   notes_->setCallback(TextBox::eTyped, WidgetCallback(makeMessageCallback(notes_, this, kNameTyped), kNameTyped));

   // Permissions of a project that exists.
   if (!isNewProject(summary)) {
      iPermissionsManager* permissions = iPermissionsManager::instance();
      const bool mayModify = permissions->canModifyProject(Zb::ProjectSummary(Cookie()));
      const bool isOwner = summary.ownerName_ == permissions->getCurrentUser().userName_;
      const bool isAdministrator = permissions->getCurrentUser().role_ == 1;
      if (!mayModify) {
         name_->setActive(false);
         notes_->setActive(false);
         if (templates)
            templates->setActive(false);
      }
      // Changing the users takes more than the right to modify: the user must also be the owner or
      // an administrator. Someone who may modify but is neither can still edit the name and notes
      // while the users row is inactive.
      if (users_ && (!mayModify || (!isOwner && !isAdministrator)))
         users_->setActive(false);
   }
}

ProjectDetailsWidget::~ProjectDetailsWidget() = default;

// Can be const because only the object behind summary_ changes, not the pointer. Fields without a
// box, such as the attributes and the access lists, are left as they are.
void ProjectDetailsWidget::gatherWidgetStates() const
{
   summary_->name_ = name_->getString();
   (*summary_).*notesField_ = notes_->getString();
}

Zb::ProjectSummary ProjectDetailsWidget::getProjectDetails() const
{
   gatherWidgetStates();
   return *summary_;
}

void ProjectDetailsWidget::claimKbdFocus()
{
   name_->getTextBox()->claimKbdFocus();
}

// The boxes are gathered before the callback runs, because the receiver gets the summary itself
// and must find the current text in it.
void ProjectDetailsWidget::informOwner()
{
   gatherWidgetStates();
   callback_.execute(Zb::Ptr<iObject>(summary_));
}

// The result steers handleEvent: 1 ends the message here, apart from an entered name, and 0 sends
// it to the parent. Either way the summary is already up to date, so a parent that reads it on
// hearing "NameTyped" finds the new text.
int ProjectDetailsWidget::handleMessageEvent(const LightweightString<char>& message, Glob*)
{
   if (message == kNameEntered || message == DropDownMenuButton::dropDownMenuButtonMsg) {
      informOwner();
      return 1;
   }
   gatherWidgetStates();
   return 0;
}

int ProjectDetailsWidget::handleEvent(Event& event)
{
   if (event.type_ != eMessageEvent)
      return WidgetHost::handleEvent(event);
   if (handleMessageEvent(event.message_, event.sender_)) {
      // The entered name concerns the parent too: the new-project form moves on to its button.
      if (event.message_ == kNameEntered)
         sendMsg(parent(), this, event.message_);
      return 1;
   }
   // Not taken: the parent hears it (the new-project form follows the typed name).
   return sendMsg(parent(), this, event.message_);
}

int ProjectDetailsWidget::setVisibleCustomMetadata(const NotifyMsg& message)
{
   if (!ProjectSpacesManager::getResourceForRemoteProjectSpace(LightweightString<wchar_t>()))
      return 0;
   const LightweightString<char> value = message.getMessageName();
   bool found = false;
   for (Zb::AttribValuePair& pair : summary_->attributes_)
      if (pair.getName() == kTemplatePair) {
         // An existing pair is replaced where it stands, so repeated choices do not pile up:
         // choosing Sport after News leaves one pair, now with Sport.
         pair = Zb::AttribValuePair(LightweightString<char>(kTemplatePair), value, '=');
         found = true;
         break;
      }
   if (!found)
      summary_->attributes_.push_back(Zb::AttribValuePair(LightweightString<char>(kTemplatePair), value, '='));
   informOwner();
   return 0;
}

int ProjectDetailsWidget::handleVisibilitySelection(const NotifyMsg& message)
{
   // The payload is the users button's copy, whose name and notes may be older than the boxes.
   // Taking over only the access fields keeps the newer edits.
   const Zb::Ptr<Zb::ProjectSummary> changed = message.getData<Zb::ProjectSummary>();
   if (changed) {
      if (changed.get() != summary_.get()) {
         summary_->members_ = changed->members_;
         summary_->editors_ = changed->editors_;
      }
      summary_->public_ = changed->public_;
      summary_->readOnly_ = changed->readOnly_;
   }
   // Also reached without a payload; the owner is then told with the access fields unchanged.
   informOwner();
   return 0;
}

int ProjectDetailsWidget::revealLocation(const NotifyMsg&)
{
   OS()->shell()->revealFiles({getProjectDirectory(Cookie(), LightweightString<wchar_t>())});
   return 0;
}
