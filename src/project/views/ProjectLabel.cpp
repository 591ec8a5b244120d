/*
 * Builds an open project's strip from two child buttons and keeps its text, width and progress bar
 * in step with the project and its background tasks. The constructor registers for notices and
 * holds their guards; the notice handlers ignore a message without the expected data. A card is
 * opened through the settings button, whose drop-down arguments carry the wanted page, while
 * ProjectCard::currentCard_ tells the label whether one is already open. Sizes come from static
 * functions that read the current project's name, so a changed name needs redisplay to lay the
 * strip out again.
 */
#include "project/views/ProjectLabel.h"

#include "OS/iFont.h"
#include "OS/iHostImage.h"
#include "misc/ResourceStrings.h"
#include "outside/editing/ConvertCookie.h"
#include "outside/editing/Edit.h"
#include "outside/editing/EditModification.h"
#include "outside/media/PlayStateServer.h"
#include "outside/media/TransitStatus.h"
#include "outside/toolkit/ControlLook.h"
#include "outside/toolkit/DialogueRules.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/IconCache.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/CommandMap.h"
#include "outside/utility/GlobalConfig.h"
#include "project/card/BackgroundTasksObserver.h"
#include "project/texts/LobbyTexts.h"
#include "project/texts/TitleWidgetTexts.h"

#include <algorithm>
#include <cwctype>
#include <string>

namespace {

// The word before the project's name.
const ResId kProjectWord = LobbyTexts::kProject;
// The title of the card's tasks page.
const ResId kTasksPage = LobbyTexts::kBackgroundTasks;
// The lobby button's context: what it is, what it does.
const ResId kLobbyText = TitleWidgetTexts::kLobby;
const ResId kBackToLobby = LobbyTexts::kBackToLobby;
// The settings button's context: what it is, what it does.
const ResId kProjectText = 12269;
const ResId kProjectSettingsText = 12265;
// The user-interface action recorded when a task opens the card.
const int32_t kTaskShownAction = 10;

// Converts one wchar_t at a time under the current C locale, so the result has as many characters
// as the text. A letter whose capital would need two characters cannot be expanded here.
LightweightString<wchar_t> upper(const LightweightString<wchar_t>& text)
{
   std::wstring copy = text.c_str();
   for (wchar_t& c : copy)
      c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
   return copy.c_str();
}

LightweightString<wchar_t> projectWord()
{
   return upper(resourceStrW(kProjectWord));
}

LightweightString<wchar_t> projectName()
{
   return EditManager::getProjectName(EditManager::getCurrentProjectID());
}

// With a row height of 20 and a gap of 4 this gives 140 by 24. The height also serves the lobby
// button and the whole strip, so the three stay equal.
XY<int> minButtonSize()
{
   const int row = UifStd::getRowHeight();
   return XY<int>(7 * row, row + UifStd::getWidgetGap());
}

// `share` is the part taken from `a`, the rest comes from `b`: 0.8 gives four fifths of `a`. The
// alpha of both is ignored and the result is opaque.
NormalisedRGB mix(const NormalisedRGB& a, const NormalisedRGB& b, float share)
{
   return NormalisedRGB(a.r * share + b.r * (1 - share), a.g * share + b.g * (1 - share), a.b * share + b.b * (1 - share), 1.0f);
}

// The static keeps the first value read, so a change of the setting is not noticed until the
// program starts again.
bool autoShowTasks()
{
   static const bool show = UserConfig().getValue("Configuration", "autoShowTasks", true);
   return show;
}

// Holds no pointer to a label, so it can run whether or not one still exists.
class LobbyCallback : public iCallbackBase<int, NotifyMsg>
{
public:
   int execute(const NotifyMsg& message) override { return ProjectLabel::backToLobby(message); }
};

// The lobby button: its icon, or a left arrow where the icon is missing.
class LobbyButton : public Button
{
public:
   using Button::Button;
   void draw() override
   {
      drawFace(0, 0, width(), height());
      const int side = std::min(width(), height());
      if (const Zb::Ptr<iHostImage> icon = IconCache::instance()->getIcon(getIconPath(L"lobby.png"), 0))
         drawImage(icon, (width() - side) / 2, (height() - side) / 2);
      else
         ControlLook::drawGlyph(*this, ZbTTF::eArrowLeft, width() / 2, height() / 2, side / 2,
                                UifStd::getColourScheme().text(isActive() ? 0 : 1));
   }
};

} // namespace

// ProjectSettingsButton ---------------------------------------------------------------------

ProjectSettingsButton::InitArgs::InitArgs(const XY<int>& size)
   : DropDownButtonEx<ProjectCard>::InitArgs(DropDownButtonInitArgs(false, size.x, size.y), ProjectCard::InitArgs(UIString()))
{
}

ProjectSettingsButton::ProjectSettingsButton(const InitArgs& args) : DropDownButtonEx<ProjectCard>(args)
{
   setIdString("ProjectSettings");
   // Under the button, right edges aligned: the label and the lobby button stay in reach.
   setDropDownPlacement(3, 4);
}

ProjectSettingsButton::~ProjectSettingsButton() = default;

LightweightString<wchar_t> ProjectSettingsButton::getDisplayText()
{
   // Both sides are compared in capitals. With the word "Project", a project named "my project 3"
   // is shown unchanged, while "Holiday" becomes "Project Holiday".
   const LightweightString<wchar_t> name = projectName();
   if (name.empty())
      return resourceStrW(kProjectWord);
   if (std::wstring(upper(name).c_str()).find(projectWord().c_str()) != std::wstring::npos)
      return name;
   LightweightString<wchar_t> text = resourceStrW(kProjectWord);
   text += L" ";
   text += name.c_str();
   return text;
}

// Measures the capitalised word, as drawTexts paints it, plus the name, one row for the arrow and
// four gaps. With a row of 20, a gap of 4 and texts of 60 and 100 the sum is 196. The lower bound
// is applied last, so it would win over a card narrower than seven rows.
unsigned short ProjectSettingsButton::calcWidth()
{
   const int row = UifStd::getRowHeight();
   const int words =
      UifStd::calcTextWidth(projectWord()) + UifStd::calcTextWidth(projectName()) + row + 4 * UifStd::getWidgetGap();
   const unsigned short w = static_cast<unsigned short>(words);
   return static_cast<unsigned short>(std::max<int>(minButtonSize().x, std::min<int>(ProjectCard::calcSize().x, w)));
}

// The page travels in the button's own drop-down arguments, so it must be set before the state
// changes. Clearing it afterwards keeps a later plain press from opening at the same page.
void ProjectSettingsButton::revealProjectCard(const UIString& page)
{
   getDropDownInitArgs().page = page;
   switchState(1, true);
   getDropDownInitArgs().page = UIString();
}

void ProjectSettingsButton::showProgress(float progress)
{
   // Progress notices can repeat a value; the exact comparison spares a redraw for each repeat.
   if (progress == progress_)
      return;
   progress_ = progress;
   redraw();
}

LightweightString<wchar_t> ProjectSettingsButton::shownLabel() const
{
   return LightweightString<wchar_t>();
}

ProjectCard* ProjectSettingsButton::generateDropDown()
{
   ProjectCard* card = DropDownButtonEx<ProjectCard>::generateDropDown();
   // Kept on the screen, under the button.
   const int screen = glib_getRootWindowWidth() > 0 ? glib_getRootWindowWidth() : card->getX() + card->width();
   // The horizontal position is held between the left edge and the last place where the whole card
   // fits: on a screen 1920 wide, a card 600 wide at 1500 moves to 1320. The left edge wins for a
   // card wider than the screen. Without a known root width the card's own right edge serves as
   // the limit, so only a negative position is corrected. Subtracting the card's height puts it
   // below the button, but not below 0.
   card->setPos(std::max(0, std::min(card->getX(), screen - card->width())), std::max(0, getY() - card->height()));
   card->popToTop(false);
   // Escape puts the card away, as its dismissal does.
   DialogueRules::setCancellable(card);
   return card;
}

// The order matters: the base class paints the face, which would cover the bar and the texts if it
// came later.
void ProjectSettingsButton::draw()
{
   Button::draw();
   drawProgress();
   drawTexts();
}

void ProjectSettingsButton::drawProgress()
{
   // The bar is left out while the card is down as well as when there is no progress.
   if (getState() == 1 || progress_ == 0.0f)
      return;
   const Palette palette = UifStd::getColourScheme();
   const int indent = UifStd::getIndentWidth();
   // The position where the done part ends, measured from the button's left edge. With a width of
   // 200, an indent of 5 and a progress of 0.5 it is 10 + 90 = 100: the done part runs from 10 to
   // 100 and the paler rest from 100 to 190.
   const int filled = 2 * indent + static_cast<int>((width() - 4 * indent) * progress_);
   fillRect(filled, 2 * indent, width() - 2 * indent, 3 * indent, mix(NormalisedRGB(1, 1, 1, 1), palette.buttonFace(0), 0.8f));
   fillRect(2 * indent, 2 * indent, filled, 3 * indent, palette.selectionColour(0));
}

void ProjectSettingsButton::drawTexts()
{
   const Palette palette = UifStd::getColourScheme();
   const int gap = UifStd::getWidgetGap();
   const Zb::Ptr<iFont> font = Glib::getDefaultFont(0);
   const NormalisedRGB heading = palette.text(isActive() ? 0 : 1);
   const NormalisedRGB dimmed = mix(heading, palette.window(3), 0.5f);
   const int y = ControlLook::lineTop(0, height(), font);
   const LightweightString<wchar_t> word = projectWord();
   drawText(word, 2 * gap, y, font, dimmed, 0, 1, 0);
   // Two gaps stand before the word and two after it. With a gap of 4 and a word 60 wide the name
   // starts at 76. calcWidth allows for these same four gaps, so a change of spacing here has to
   // be made there too.
   const int nameLeft = 2 * gap + ControlLook::textWidth(word, font) + 2 * gap;
   const LightweightString<wchar_t> name = projectName();
   drawText(name, nameLeft, y, font, heading, 0, 1, 0);
   const int nameRight = nameLeft + ControlLook::textWidth(name, font);
   const bool down = getState() == 1;
   if (const Zb::Ptr<iHostImage> icon =
          IconCache::instance()->getIcon(getIconPath(down ? L"button-menu-hide.png" : L"button-menu-reveal.png"), 0))
   {
      drawImage(icon, nameRight + gap, (height() - icon->getSize().y) / 2);
      return;
   }
   // Reached only when the icon is missing. The glyph is positioned by its centre, hence the added
   // half size, and takes the dimmed colour of the word.
   const int size = UifStd::getRowHeight() / 2;
   ControlLook::drawGlyph(*this, down ? ZbTTF::eArrowDown : ZbTTF::eArrowUp, nameRight + 2 * gap + size / 2, height() / 2, size,
                          dimmed);
}

// ProjectLabel -------------------------------------------------------------------------------

ProjectLabel* ProjectLabel::theOne_ = nullptr;

ProjectLabel::ProjectLabel(const StandardPanel::InitArgs& args) : WidgetHost(args)
{
   setIdString("ProjectLabel");
   const XY<int> least = minButtonSize();
   // Two rows wide, the same amount calcSize adds for this button; the two must change together or
   // the strip's width no longer matches its children.
   GlobCreationInfo lobbyInfo(2 * UifStd::getRowHeight(), least.y);
   lobby_ = createChild<LobbyButton>(lobbyInfo, Glob::BottomLeft(0, 0));
   lobby_->setIdString("BackToLobby");
   lobby_->setContextString(resourceStrW(kLobbyText) + L": " + resourceStrW(kBackToLobby));
   lobby_->setCallback(makeLobbyCallback());
   settings_ = createChild<ProjectSettingsButton>(ProjectSettingsButton::InitArgs(least), Glob::BottomLeft(lobby_->width(), 0));
   // What it is and what it does, as a tool icon gives them.
   settings_->setContextString(resourceStrW(kProjectText) + L": " + resourceStrW(kProjectSettingsText));

   // The registrations' guards are kept in guards_ for as long as the label wants the notices. The
   // task creation notice is the only one that depends on a setting; the progress bar works with
   // it on or off.
   guards_.push_back(PlayStateServer::thePlayStateServer()->registerNotification(
      makeUIThreadCallback(this, &ProjectLabel::handlePlayModeChange, true), NotifyMsgTypeDictionary::instance().generalType()));
   if (autoShowTasks())
      guards_.push_back(BackgroundTasksObserver::instance()->addListener(
         makeUIThreadCallback(this, &ProjectLabel::handleTaskCreation, false), BackgroundTasksObserver::kTaskCreationMsg));
   guards_.push_back(BackgroundTasksObserver::instance()->addListener(
      makeUIThreadCallback(this, &ProjectLabel::handleTaskProgress, true), BackgroundTasksObserver::kTaskProgressMsg));
   // The card renames the project through an edit-modified notice naming it.
   guards_.push_back(EditManager::registerNotification(makeUIThreadCallback(this, &ProjectLabel::handleLogsNotice, true),
                                                       EditManager::editModifiedMsgType_));
   // Sizes the strip and sets the button's text, so both children must exist by now. theOne_ is
   // set after it, when the label is complete.
   redisplay();
   theOne_ = this;
}

ProjectLabel::~ProjectLabel()
{
   // Another label may have been made before this one is destroyed and have put itself in theOne_;
   // its pointer must then stay.
   if (theOne_ == this)
      theOne_ = nullptr;
   guards_.clear();
   // A card opened by a task, not by the button, goes with the label too.
   if (ProjectCard::currentCard_)
      requestDeletion(ProjectCard::currentCard_);
}

XY<int> ProjectLabel::calcSize()
{
   return XY<int>(2 * UifStd::getRowHeight() + ProjectSettingsButton::calcWidth(), minButtonSize().y);
}

// The given width applies to the strip itself. The settings button takes what calcSize leaves
// after the lobby button, which keeps its own width, and both buttons follow the given height.
void ProjectLabel::resize(double width, double height)
{
   Glob::resize(static_cast<int>(width), static_cast<int>(height));
   settings_->resize(calcSize().x - lobby_->width(), static_cast<int>(height));
   settings_->setPos(lobby_->width(), 0);
   lobby_->resize(lobby_->width(), static_cast<int>(height));
}

// The name decides the width as well as the text, so the strip is resized each time, not just
// redrawn.
void ProjectLabel::redisplay()
{
   settings_->setLabel(UIString(ProjectSettingsButton::getDisplayText()));
   const XY<int> size = calcSize();
   resize(size.x, size.y);
   redraw();
}

void ProjectLabel::setStyle(int style)
{
   style_ = style;
   redraw();
}

void ProjectLabel::setPalette(const Palette&)
{
   redraw();
   lobby_->redraw();
   settings_->redraw();
}

// The kind of change is not looked at; each one redraws the strip and both buttons.
void ProjectLabel::handleUIChange(unsigned)
{
   setPalette(UifStd::getColourScheme());
}

void ProjectLabel::createProjectCard(const UIString& page)
{
   if (ProjectCard::currentCard_)
      ProjectCard::currentCard_->setPage(page);
   else
      settings_->revealProjectCard(page);
}

// Closing only requests the deletion of the card, whether the button or a task opened it.
void ProjectLabel::toggleProjectCard()
{
   if (ProjectCard::currentCard_)
      GlobManager::requestDeletion(ProjectCard::currentCard_);
   else
      settings_->revealProjectCard(UIString());
}

// The inner callback is wrapped in a UIThreadCallback, so the command runs on the user-interface
// thread whichever thread invokes it. The empty string is the callback's name argument.
WidgetCallback ProjectLabel::makeLobbyCallback()
{
   return WidgetCallback(Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new UIThreadCallback<NotifyMsg>(
                            Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new LobbyCallback), true)),
                         LightweightString<char>());
}

int ProjectLabel::backToLobby(const NotifyMsg&)
{
   CommandMapRec command;
   // The command is looked up first, so the call is skipped when nothing is registered under that
   // name. The result is 0 either way.
   if (CommandMap::instance()->findCommand("BackToLobby", command))
      CommandMap::instance()->callCommand("BackToLobby", Cmd::Context());
   return 0;
}

int ProjectLabel::handlePlayModeChange(const NotifyMsg& message)
{
   const Zb::Ptr<PlayStateServer::Message> state = message.getData<PlayStateServer::Message>();
   // The card is put away only if it is down through this button. Going through switchState,
   // rather than deleting the card, brings the button's face back up with it.
   if (state && state->state() == 0 && TransitStatus::manager()->getState() == 1 && settings_->getState() == 1)
      settings_->switchState(0, true);
   return 0;
}

int ProjectLabel::handleTaskCreation(const NotifyMsg& message)
{
   const Zb::Ptr<BackgroundTasksObserver::TaskCreationEvent> event =
      message.getData<BackgroundTasksObserver::TaskCreationEvent>();
   if (!event || !event->task)
      return 0;
   // A task that is already complete when announced opens nothing, nor does one of any other
   // importance. The action is recorded only together with the card, so the record counts
   // automatic showings and not tasks.
   if (event->task->getProgress() != 1.0f && event->task->getImportance() == iBackgroundTask::eMemorable) {
      createProjectCard(UIString(kTasksPage));
      GlobManager::instance()->recordAction(kTaskShownAction, WidgetPosition());
   }
   return 0;
}

int ProjectLabel::handleTaskProgress(const NotifyMsg& message)
{
   if (const Zb::Ptr<BackgroundTasksObserver::TaskProgressEvent> event =
          message.getData<BackgroundTasksObserver::TaskProgressEvent>())
      settings_->showProgress(event->progress);
   return 0;
}

int ProjectLabel::handleLogsNotice(const NotifyMsg& message)
{
   const Zb::Ptr<EditManager::Modifications> changes = message.getData<EditManager::Modifications>();
   const Cookie project = EditManager::getCurrentProjectID();
   // One match is enough, so a notice that lists the project several times causes a single
   // redisplay. Changes to other edits are passed over.
   if (changes && std::any_of(changes->list.begin(), changes->list.end(),
                              [&](const EditManager::Modifications::Modification& m) { return m.edit == project; }))
      redisplay();
   return 0;
}

namespace {

// The label's redisplay, on the user-interface thread while the label exists.
class Redisplay : public iExecutableAction
{
public:
   // The id stamp is taken now, while the label surely exists. By the time the action runs the
   // label may have been deleted, so the raw pointer is used only after the check.
   explicit Redisplay(ProjectLabel* label) : label_(label), check_(label->idStamp()) {}
   void execute() override
   {
      if (check_.exists())
         label_->redisplay();
   }

private:
   ProjectLabel* label_;
   EventHandlerExistenceCheck check_;
};

} // namespace

void ProjectLabel::handleLogsModification(const std::vector<EditManager::Modification>& modifications)
{
   // The batch names edits by their own cookies, so the project's cookie is converted to the edit
   // kind before comparing; unconverted it would differ in kind from the record's.
   const Cookie record = convertCookie(EditManager::getCurrentProjectID(), Cookie::eEdit);
   const auto own = std::find_if(modifications.begin(), modifications.end(), [&](const EditManager::Modification& m) {
      // An entry may carry no edit; the test before the comparison keeps such an entry from being
      // dereferenced.
      return m.getEdit() && m.getEdit()->getCookie() == record;
   });
   if (own == modifications.end() || !own->getModifications().includes(EditModification::eLogAttributeChange))
      return;
   // Nothing of the widget is touched off the user-interface thread.
   if (isUIThread())
      redisplay();
   else
      executeInMainThread(Zb::Ptr<iExecutableAction>(new Redisplay(this)));
}
