/*
 * Builds two settings panels that hold no copy of the levels or conditions: widgets are filled
 * from AudioNormalisation and AudioTrackGrouping when made, and saveState writes the shown values
 * back. In both, handleEvent hands message events to handleMessageEvent, which first adjusts the
 * widgets and then saves. The normalisation panel deletes and rebuilds its level boxes when
 * another method is chosen; the grouping panel keeps its menus and switches them active or
 * inactive. Helpers translate between menu positions or box texts and settings, so menu order and
 * these mappings must change together.
 */
#include "project/card/AudioSettingsPanels.h"

#include "misc/ResourceStrings.h"
#include "outside/media/AudioTrackGrouping.h"
#include "outside/toolkit/Checkbox.h"
#include "outside/toolkit/DropDownMenuButton.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/RootWindowProgress.h"
#include "outside/toolkit/TextBox.h"
#include "outside/toolkit/TitleMenuButton.h"
#include "outside/toolkit/TitledComboBox.h"
#include "outside/toolkit/ToolkitTexts.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/StringConversion.h"
#include "project/texts/AudioSettingsTexts.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// The kinds of shot origin the panels offer a row for, in order: kind 6 is never offered.
const ShotOrigin::eShotOrigin kOrigins[] = {ShotOrigin::eCamera,        ShotOrigin::eTape,         ShotOrigin::eFileImport,
                                            ShotOrigin::eAudioRecorder, ShotOrigin::eStockLibrary, ShotOrigin::eScreenCapture,
                                            ShotOrigin::eArchive};
const ResId kNoLevelText = 10052;

unsigned short rowHeight()
{
   return (unsigned short)UifStd::getRowHeight();
}

// Both panels hold eight rows of widgets with a row gap between them, fifteen or nineteen
// rows wide; the default border adds nothing.
XY<int> panelSizeForWidth(int rowsWide)
{
   // One row for the menu or tick box at the top and seven for the entries of kOrigins; another
   // origin needs another row here. With a row height of 20 and a gap of 5 the height is 8 * 20 +
   // 7 * 5 = 195.
   const int rows = 8;
   return XY<int>(rowsWide * UifStd::getRowHeight(), rows * UifStd::getRowHeight() + (rows - 1) * UifStd::getRowGap());
}

std::vector<MenuItem> menuItems(const std::vector<UIString>& texts)
{
   return std::vector<MenuItem>(texts.begin(), texts.end());
}

// The text a level box shows: the "no level" entry for the invalid level, else the level
// with its fraction dropped.
LightweightString<wchar_t> levelText(float level)
{
   if (level == AudioNormalisation::invalidAudioNormalLevel())
      return resourceStrW(kNoLevelText);
   // The cast cuts toward zero, so -18.7 shows as -18 and -0.5 as 0. saveState reads the box, so
   // the whole number shown is what a later save stores.
   return Zb::WStringFromInteger(long(level));
}

// The level a box's text stands for: the "no level" entry is the invalid level, never
// the 0 dB that its text would read as.
float levelFromText(const LightweightString<wchar_t>& text)
{
   // An empty text is kept from matching the entry and is read as a number instead, which gives 0.
   if (!text.empty() && text == resourceStrW(kNoLevelText))
      return AudioNormalisation::invalidAudioNormalLevel();
   return WStringToFloat(text);
}

// Positions follow the entries the constructor gives the method menu. The third entry, the cancel
// text, stands for no normalisation, as does any position past it.
AudioNormalisation::Application methodAt(unsigned short position)
{
   return position == 0   ? AudioNormalisation::eUniformLevel
          : position == 1 ? AudioNormalisation::ePerShotOrigin
                          : AudioNormalisation::eNotApplied;
}

// The inverse of methodAt: the constructor uses it to select the stored method, so a change to one
// needs the same change to the other.
unsigned short positionOf(AudioNormalisation::Application method)
{
   return method == AudioNormalisation::eUniformLevel ? 0 : method == AudioNormalisation::ePerShotOrigin ? 1 : 2;
}

// The order must match the list of conditions in AudioTrackGroupingPanel::createWidgets, which
// supplies the menu texts for these positions.
AudioTrackGrouping::eGroupingCondition conditionAt(unsigned short position)
{
   return position == 0   ? AudioTrackGrouping::eStereoPairs
          : position == 1 ? AudioTrackGrouping::eAllTracks
                          : AudioTrackGrouping::eMatchingNames;
}

} // namespace

float WStringToFloat(const LightweightString<wchar_t>& text)
{
   // atof never reports an error, so text without a leading number cannot be told from a real 0.
   // The decimal point it accepts is that of the current C locale.
   return float(std::atof(toUTF8(text).c_str()));
}

// AudioNormalisationPanel ---------------------------------------------------------------------

AudioNormalisationPanel::AudioNormalisationPanel(const StandardPanel::InitArgs& args) : StandardPanel(args)
{
   setIdString("AudioNormalisationPanel");
   // Read before any widget is made, because both the menu's selection and the choice of boxes in
   // createWidgets depend on it.
   method_ = AudioNormalisation::getApplicationMethod();
   {
      // Building the boxes may move the keyboard focus; the saver gives it back.
      Glib::StateSaver saver;
      setResizable(false);
      const Zb::Rectangle<int> area = getUserArea();
      TitleMenuButton::InitArgs menuArgs(
         UIString(AudioSettingsTexts::kNormalisation),
         menuItems({UIString(AudioSettingsTexts::kUniformLevel), UIString(AudioSettingsTexts::kLevelPerShotOrigin),
                    UIString(ToolkitTexts::kCancel)}),
         0, (unsigned short)area.width(), rowHeight());
      methodMenu_ = createChild<TitleMenuButton>(menuArgs, Glob::UserTopLeft(0, 0));

      // The area takes what the menu leaves: a user area 195 high with a menu of 20 and a gap of 5
      // leaves 170. The lower bound of 0 keeps a very short panel from asking for a negative
      // height.
      StandardPanel::InitArgs areaArgs(area.width(), std::max(0, area.height() - methodMenu_->height() - UifStd::getRowGap()));
      levelArea_ = createChild<StandardPanel>(areaArgs, Glob::Below(UifStd::getRowGap(), methodMenu_));
      levelArea_->setResizable(false);
      // The boxes' messages reach this panel, which saves on every message.
      levelArea_->setForwardMessages(true);

      methodMenu_->setSelectedItem(positionOf(method_));
      createWidgets();
   }
}

AudioNormalisationPanel::~AudioNormalisationPanel() = default;

XY<int> AudioNormalisationPanel::calcSize()
{
   return panelSizeForWidth(15);
}

void AudioNormalisationPanel::createWidgets()
{
   std::vector<UIString> levels;
   for (const wchar_t* level : {L"-24", L"-20", L"-18", L"-12"})
      levels.emplace_back(level);
   // The last entry is the same resource text that levelFromText compares with, so choosing it
   // stores the invalid level.
   levels.emplace_back(kNoLevelText);
   const unsigned short entryWidth = (unsigned short)TitledComboBox::calcWidthFor(UIString(L"-24 db"), UIString());
   const unsigned short width = (unsigned short)levelArea_->getUserArea().width();

   if (method_ == AudioNormalisation::eUniformLevel) {
      TitledComboBox::InitArgs boxArgs(UIString(AudioSettingsTexts::kLevelDb), UIString(AudioSettingsTexts::kDefaultLevel),
                                       levels, entryWidth, width, rowHeight());
      uniformLevelBox_ = levelArea_->createChild<TitledComboBox>(boxArgs, Glob::UserTopLeft(0, 0));
      uniformLevelBox_->setNumericEntry(true, -36, 0, false);
      uniformLevelBox_->setString(levelText(AudioNormalisation::getUniformLevel()));
   } else if (method_ == AudioNormalisation::ePerShotOrigin) {
      levelBoxes_.clear();
      // Each box hangs below the one before it; null marks the first, which goes to the area's top
      // left corner.
      TitledComboBox* previous = nullptr;
      for (const ShotOrigin::eShotOrigin origin : kOrigins) {
         TitledComboBox::InitArgs boxArgs(UIString(ShotOrigin::getDisplayString(origin)),
                                          UIString(AudioSettingsTexts::kDefaultLevel), levels, entryWidth, width, rowHeight());
         TitledComboBox* box = levelArea_->createChild<TitledComboBox>(
            boxArgs, previous ? Glob::Below(UifStd::getRowGap(), previous) : Glob::UserTopLeft(0, 0));
         box->setNumericEntry(true, -36, 0, false);
         box->setString(levelText(AudioNormalisation::getLevelFor(origin)));
         // Appending at the end makes the tab order follow kOrigins, from top to bottom.
         tabOrder_.addTabStopsFrom(box->getTextBox(), TabOrderManager::kAtEnd);
         levelBoxes_[origin] = box;
         previous = box;
      }
   }
}

void AudioNormalisationPanel::destroyWidgets()
{
   // The tab stops refer to text boxes inside the boxes deleted below, so they go first. The loop
   // ends when no first stop is left to remove.
   while (tabOrder_.removeTabStop(0)) {
   }
   // The loop relies on a deleted child leaving its parent's list; front() is then the next one.
   while (!levelArea_->children().empty())
      delete levelArea_->children().front();
   // These pointers are now dangling. saveState and the getters use them, so they must be cleared
   // before anything else runs.
   levelBoxes_.clear();
   uniformLevelBox_ = nullptr;
}

// Writes the method and only the levels belonging to it. The levels of the other method stay as
// stored, so createWidgets finds them again when the user switches back.
void AudioNormalisationPanel::saveState()
{
   AudioNormalisation::setApplicationMethod(method_);
   if (method_ == AudioNormalisation::eUniformLevel && uniformLevelBox_) {
      AudioNormalisation::setUniformLevel(levelFromText(uniformLevelBox_->getString()));
   } else if (method_ == AudioNormalisation::ePerShotOrigin) {
      for (const auto& [origin, box] : levelBoxes_)
         AudioNormalisation::setLevelFor(levelFromText(box->getString()), origin);
   }
}

bool AudioNormalisationPanel::handleMessageEvent(LightweightString<char> message, Glob*)
{
   const bool menuMessage = message == DropDownMenuButton::dropDownMenuButtonMsg;
   if (menuMessage) {
      const AudioNormalisation::Application chosen = methodAt(methodMenu_->getSelectedItem());
      // Choosing the method already shown leaves its boxes alone and goes straight to the save.
      if (chosen != method_) {
         Glib::UpdateDeferrer deferrer(nullptr);
         // The old boxes are gone before method_ changes, so saveState cannot meet a method with
         // another method's boxes. The new boxes load their stored levels, which the save below
         // then reads.
         destroyWidgets();
         method_ = chosen;
         createWidgets();
         levelArea_->redraw();
      }
   }
   saveState();
   return menuMessage;
}

int AudioNormalisationPanel::handleEvent(Event& event)
{
   // The tab order sees each event first, and what it handles goes no further. Of the messages,
   // only the menu's ends here; one from a level box is saved and then still passed to
   // StandardPanel.
   if (tabOrder_.handleEvent(event))
      return 1;
   if (event.type_ == eMessageEvent && handleMessageEvent(event.message_, event.sender_))
      return 1;
   return StandardPanel::handleEvent(event);
}

// AudioTrackGroupingPanel ---------------------------------------------------------------------

AudioTrackGroupingPanel::AudioTrackGroupingPanel(const StandardPanel::InitArgs& args) : StandardPanel(args)
{
   setIdString("AudioTrackGroupingPanel");
   setResizable(false);
   // Made before createWidgets runs, because the first condition menu is placed below this box.
   groupingBox_ = createChild<Checkbox>(GlobCreationInfo(getUserArea().width(), rowHeight()), Glob::UserTopLeft(0, 0),
                                        UIString(AudioSettingsTexts::kGroupAudioTracks));
   groupingBox_->setState(AudioTrackGrouping::getEnabled());
   createWidgets();
}

AudioTrackGroupingPanel::~AudioTrackGroupingPanel() = default;

XY<int> AudioTrackGroupingPanel::calcSize()
{
   return panelSizeForWidth(19);
}

void AudioTrackGroupingPanel::createWidgets()
{
   std::vector<UIString> conditions;
   for (const auto condition :
        {AudioTrackGrouping::eStereoPairs, AudioTrackGrouping::eAllTracks, AudioTrackGrouping::eMatchingNames})
      conditions.emplace_back(AudioTrackGrouping::getDisplayString(condition));
   const bool enabled = AudioTrackGrouping::getEnabled();
   Glob* previous = groupingBox_;
   for (const ShotOrigin::eShotOrigin origin : kOrigins) {
      TitleMenuButton::InitArgs menuArgs(UIString(ShotOrigin::getDisplayString(origin)), menuItems(conditions), 0,
                                         (unsigned short)getUserArea().width(), rowHeight());
      TitleMenuButton* menu = createChild<TitleMenuButton>(menuArgs, Glob::Below(UifStd::getRowGap(), previous));
      conditionMenus_[origin] = menu;
      // Stored conditions count from 1 and menu positions from 0: condition 2 selects position 1,
      // which conditionAt turns back into eAllTracks on saving.
      menu->setSelectedItem((unsigned short)(AudioTrackGrouping::getGroupingCondition(origin) - 1));
      menu->setActive(enabled);
      previous = menu;
   }
}

void AudioTrackGroupingPanel::saveState()
{
   // The switch is stored first because the test below reads it back from the settings.
   AudioTrackGrouping::setEnabled(groupingBox_->getState());
   // Conditions shown on inactive menus are left as they were stored.
   if (!AudioTrackGrouping::getEnabled())
      return;
   for (const auto& [origin, menu] : conditionMenus_)
      AudioTrackGrouping::setGroupingCondition(origin, conditionAt(menu->getSelectedItem()));
}

bool AudioTrackGroupingPanel::handleMessageEvent(LightweightString<char> message, Glob*)
{
   const bool boxMessage = message.startsWith("Checkbox ", true);
   if (boxMessage) {
      // The menus take their state from the tick box itself, since the setting still holds the old
      // value until saveState runs below.
      for (const auto& [origin, menu] : conditionMenus_) {
         menu->setActive(groupingBox_->getState());
         menu->redraw();
      }
   }
   saveState();
   return boxMessage;
}

int AudioTrackGroupingPanel::handleEvent(Event& event)
{
   // A condition menu's message is saved here but returns false, so it also reaches StandardPanel.
   if (event.type_ == eMessageEvent && handleMessageEvent(event.message_, event.sender_))
      return 1;
   return StandardPanel::handleEvent(event);
}
