/*
 * Tests two audio settings panels against the stored values behind them, and the number parsing of
 * WStringToFloat. Each panel test stores values, opens a panel, works its menus, boxes or checkbox
 * and then reads the stored values back. Some open a further panel to see what was kept. SetUp
 * removes both groups of preferences, so no test sees levels or conditions left by an earlier one.
 */
#include "project/card/AudioSettingsPanels.h"

#include "outside/media/AudioNormalisation.h"
#include "outside/media/AudioTrackGrouping.h"
#include "outside/toolkit/Checkbox.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/TextBox.h"
#include "outside/toolkit/TitleMenuButton.h"
#include "outside/toolkit/TitledComboBox.h"
#include "outside/utility/EditorPreferences.h"
#include "project/lobby/LobbyFixture.h"

#include "support/Text.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using ZbTest::click;
using ZbTest::narrow;
using Origin = ShotOrigin::eShotOrigin;

// Marks the absence of a level. The tests compare with it because a stored 0 is a real level and
// must not stand in for it.
const float kInvalid = AudioNormalisation::invalidAudioNormalLevel();
// 6 is left out: it is the origin stored as eRendered below, which has a level but no box.
const std::vector<int> kOfferedOrigins = {1, 2, 3, 4, 5, 7, 8};

// The maps passed in are ordered by origin, so the result can be compared directly with the
// ascending kOfferedOrigins.
template <class Map>
std::vector<int> origins(const Map& map)
{
   std::vector<int> out;
   for (const auto& entry : map)
      out.push_back(int(entry.first));
   return out;
}

// What each per-origin box shows, by origin.
std::map<int, std::string> shownLevels(const AudioNormalisationPanel& panel)
{
   std::map<int, std::string> out;
   for (const auto& [origin, box] : panel.getLevelBoxes())
      out[int(origin)] = narrow(box->getString());
   return out;
}

class AudioSettingsPanelsTest : public ZbTest::LobbyFixture
{
protected:
   void SetUp() override
   {
      LobbyFixture::SetUp();
      // Only keys with these two prefixes go; other preferences stay as the base fixture left
      // them.
      for (const auto& [key, value] : prefs().getAVPairs())
         if (key.startsWith("Audio Normalisation : ") || key.startsWith("Audio Track Grouping : "))
            prefs().removePreference(key);
   }

   template <class Panel>
   static Panel* open()
   {
      // Uses the size the panel itself works out, which the later check that each box fits depends
      // on. The caller owns the result and must delete it or hand it to a GlobHandle.
      const XY<int> size = Panel::calcSize();
      return new Panel(StandardPanel::InitArgs(size.x, size.y));
   }
};

TEST(WStringToFloat, ReadsTheNumberAtTheStartOfTheText)
{
   // Leading space is skipped, text after the number is ignored and text without a number gives 0.
   // "3e1x" shows that an exponent counts: 3 times 10 is 30.
   const struct
   {
      const wchar_t* text;
      float value;
   } cases[] = {{L"-24 db", -24}, {L"", 0}, {L"abc", 0}, {L"-12.5", -12.5f}, {L" -18", -18}, {L"3e1x", 30}};
   for (const auto& c : cases)
      EXPECT_EQ(WStringToFloat(c.text), c.value) << narrow(c.text);
}

TEST_F(AudioSettingsPanelsTest, PerOriginBoxesShowTheStoredLevelsAndTheNoLevelEntryKeepsTheInvalidLevel)
{
   AudioNormalisation::setApplicationMethod(AudioNormalisation::ePerShotOrigin);
   // The fraction tells cutting from rounding: -18.7 must show as -18, where rounding would give
   // -19.
   AudioNormalisation::setLevelFor(-18.7f, ShotOrigin::eCamera);
   AudioNormalisation::setLevelFor(kInvalid, ShotOrigin::eTape);
   // Stored although the panel offers no box for it, so that the saves further down can be shown
   // to leave it alone.
   AudioNormalisation::setLevelFor(-12, ShotOrigin::eRendered);

   const GlobHandle<AudioNormalisationPanel> panel(open<AudioNormalisationPanel>(), true);
   EXPECT_STREQ(panel->idstring().c_str(), "AudioNormalisationPanel");
   // The method menu has uniform level at 0, per origin at 1 and not applied at 2.
   EXPECT_EQ(panel->getMethodMenu()->getSelectedItem(), 1);
   EXPECT_EQ(panel->getUniformLevelBox(), nullptr);
   EXPECT_EQ(origins(panel->getLevelBoxes()), kOfferedOrigins) << "never a box for origin 6";
   const std::map<Origin, TitledComboBox*>& boxes = panel->getLevelBoxes();
   EXPECT_EQ(narrow(boxes.at(ShotOrigin::eArchive)->getTitle().getString()),
             narrow(ShotOrigin::getDisplayString(ShotOrigin::eArchive)));
   EXPECT_EQ(shownLevels(*panel.get())[1], "-18") << "the fraction dropped";
   EXPECT_EQ(shownLevels(*panel.get())[2], "No level");
   EXPECT_EQ(shownLevels(*panel.get())[3], "No level") << "nothing stored yet";
   EXPECT_EQ(panel->getTabOrder().getTabStops().size(), 7u);
   EXPECT_EQ(panel->getTabOrder().getTabStops().front(), boxes.at(ShotOrigin::eCamera)->getTextBox());
   for (const auto& [origin, box] : boxes)
      EXPECT_GE(box->ypos(), 0) << "origin " << int(origin) << " fits the panel's size";

   // This choice also saves the other boxes. "No level" must therefore turn back into the invalid
   // level both for the camera box chosen here and for the tape box, which merely showed it.
   boxes.at(ShotOrigin::eCamera)->getMenu()->chooseItem(4); // "No level"
   EXPECT_EQ(AudioNormalisation::getLevelFor(ShotOrigin::eCamera), kInvalid) << "never 0 dB";
   EXPECT_EQ(narrow(boxes.at(ShotOrigin::eCamera)->getString()), "No level");
   EXPECT_EQ(AudioNormalisation::getLevelFor(ShotOrigin::eTape), kInvalid) << "saved again as it was";

   // Emptied first, so the box holds only what is typed next. The typed -40 lies below the range
   // and is stored as its lower end, -36.
   boxes.at(ShotOrigin::eTape)->setString(L"");
   boxes.at(ShotOrigin::eTape)->getTextBox()->type(L"-40\r");
   EXPECT_EQ(AudioNormalisation::getLevelFor(ShotOrigin::eTape), -36.0f) << "typed levels are kept in range";
   boxes.at(ShotOrigin::eFileImport)->getMenu()->chooseItem(0);
   EXPECT_EQ(AudioNormalisation::getLevelFor(ShotOrigin::eFileImport), -24.0f);
   EXPECT_EQ(AudioNormalisation::getLevelFor(ShotOrigin::eRendered), -12.0f) << "origin 6 is left alone";

   // Any message writes the shown values back, even one the panel does not take.
   boxes.at(ShotOrigin::eArchive)->setString(L"");
   EXPECT_FALSE(panel->handleMessageEvent("Something else", nullptr));
   EXPECT_EQ(AudioNormalisation::getLevelFor(ShotOrigin::eArchive), 0.0f) << "an empty box stores 0";
}

TEST_F(AudioSettingsPanelsTest, SwitchingTheMethodRebuildsTheBoxesFromTheStoredLevels)
{
   AudioNormalisation::setApplicationMethod(AudioNormalisation::ePerShotOrigin);
   AudioNormalisation::setUniformLevel(-18);
   AudioNormalisation::setLevelFor(-20, ShotOrigin::eCamera);
   AudioNormalisationPanel* panel = open<AudioNormalisationPanel>();
   // Saved while the per-origin boxes still exist. The switch below discards them, so the -12
   // shown after switching back can only come from the store.
   panel->getLevelBoxes().at(ShotOrigin::eTape)->getMenu()->chooseItem(3); // -12

   // Each method choice rebuilds the boxes, so the test asks the panel for them again after a
   // switch and holds no box pointer across it.
   panel->getMethodMenu()->chooseItem(0);
   EXPECT_TRUE(panel->getLevelBoxes().empty());
   ASSERT_NE(panel->getUniformLevelBox(), nullptr);
   EXPECT_EQ(narrow(panel->getUniformLevelBox()->getString()), "-18");
   EXPECT_EQ(AudioNormalisation::getApplicationMethod(), AudioNormalisation::eUniformLevel);
   EXPECT_TRUE(panel->getTabOrder().getTabStops().empty()) << "the old boxes' stops went with them";

   panel->getUniformLevelBox()->getMenu()->chooseItem(4); // "No level"
   EXPECT_EQ(AudioNormalisation::getUniformLevel(), kInvalid) << "never 0 dB";

   panel->getMethodMenu()->chooseItem(1);
   EXPECT_EQ(panel->getUniformLevelBox(), nullptr);
   EXPECT_EQ(origins(panel->getLevelBoxes()), kOfferedOrigins);
   EXPECT_EQ(shownLevels(*panel)[1], "-20");
   EXPECT_EQ(shownLevels(*panel)[2], "-12") << "stored before the switch";
   EXPECT_EQ(panel->getTabOrder().getTabStops().size(), 7u);

   panel->getMethodMenu()->chooseItem(2);
   EXPECT_TRUE(panel->getLevelBoxes().empty());
   EXPECT_EQ(panel->getUniformLevelBox(), nullptr);
   EXPECT_TRUE(panel->getTabOrder().getTabStops().empty());
   EXPECT_EQ(AudioNormalisation::getApplicationMethod(), AudioNormalisation::eNotApplied);
   delete panel;

   // A stored invalid uniform level shows the "no level" entry.
   AudioNormalisation::setApplicationMethod(AudioNormalisation::eUniformLevel);
   // The uniform level is still the invalid one chosen in the first panel, since only the method
   // was changed after that.
   panel = open<AudioNormalisationPanel>();
   EXPECT_EQ(panel->getMethodMenu()->getSelectedItem(), 0);
   EXPECT_EQ(narrow(panel->getUniformLevelBox()->getString()), "No level");
   delete panel;
}

TEST_F(AudioSettingsPanelsTest, UntickingGroupingDisablesTheMenusAndStoresOnlyTheFlag)
{
   AudioTrackGrouping::setEnabled(true);
   AudioTrackGrouping::setGroupingCondition(ShotOrigin::eCamera, AudioTrackGrouping::eAllTracks);
   AudioTrackGroupingPanel* panel = open<AudioTrackGroupingPanel>();
   EXPECT_STREQ(panel->idstring().c_str(), "AudioTrackGroupingPanel");
   EXPECT_TRUE(panel->getGroupingBox()->getState());
   const std::map<Origin, TitleMenuButton*>& menus = panel->getConditionMenus();
   EXPECT_EQ(origins(menus), kOfferedOrigins);
   // Item 1 stands for eAllTracks and item 2 for eMatchingNames; an origin with nothing stored
   // shows item 0.
   EXPECT_EQ(menus.at(ShotOrigin::eCamera)->getSelectedItem(), 1);
   EXPECT_EQ(menus.at(ShotOrigin::eTape)->getSelectedItem(), 0);
   for (const auto& [origin, menu] : menus)
      EXPECT_TRUE(menu->isActive()) << int(origin);

   menus.at(ShotOrigin::eTape)->chooseItem(2);
   EXPECT_EQ(AudioTrackGrouping::getGroupingCondition(ShotOrigin::eTape), AudioTrackGrouping::eMatchingNames);

   click(panel->getGroupingBox());
   EXPECT_FALSE(AudioTrackGrouping::getEnabled());
   for (const auto& [origin, menu] : menus)
      EXPECT_FALSE(menu->isActive()) << int(origin);
   // Makes the shown item differ from the stored condition. The message that follows would
   // normally save it, so the check shows that nothing is written for the menus while grouping is
   // off.
   menus.at(ShotOrigin::eCamera)->setSelectedItem(2);
   EXPECT_FALSE(panel->handleMessageEvent("Something else", nullptr));
   EXPECT_EQ(AudioTrackGrouping::getGroupingCondition(ShotOrigin::eCamera), AudioTrackGrouping::eAllTracks)
      << "conditions stay as stored while grouping is off";
   EXPECT_EQ(AudioTrackGrouping::getGroupingCondition(ShotOrigin::eTape), AudioTrackGrouping::eMatchingNames);
   delete panel;

   // The first panel is gone, so the unticked box and the inactive menus here can only come from
   // the stored flag.
   panel = open<AudioTrackGroupingPanel>();
   EXPECT_FALSE(panel->getGroupingBox()->getState());
   EXPECT_FALSE(panel->getConditionMenus().at(ShotOrigin::eCamera)->isActive()) << "a new panel follows the stored flag";
   click(panel->getGroupingBox());
   EXPECT_TRUE(AudioTrackGrouping::getEnabled());
   EXPECT_TRUE(panel->getConditionMenus().at(ShotOrigin::eCamera)->isActive());
   delete panel;
}

} // namespace
