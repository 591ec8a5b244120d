#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/XY.h"
#include "OS/ZbExport.h"
#include "outside/media/AudioNormalisation.h"
#include "outside/media/ShotOrigin.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/toolkit/TabOrderManager.h"

#include <map>

class Checkbox;
class TitleMenuButton;
class TitledComboBox;

// The number at the start of a text, as atof reads it ("-24 db" gives -24); 0 when the text
// starts with none.
PROJECT_API float WStringToFloat(const LightweightString<wchar_t>& text);

// How imported audio is normalised: a method menu (uniform level, a level per kind of shot
// origin, or none) over an area holding the level boxes of the method shown. The settings
// live in AudioNormalisation; every message the panel hears writes the shown values back.
// User-interface thread.
class PROJECT_API AudioNormalisationPanel : public StandardPanel, public virtual iObject
{
public:
   explicit AudioNormalisationPanel(const StandardPanel::InitArgs& args);
   ~AudioNormalisationPanel() override;

   // The size to create the panel with.
   static XY<int> calcSize();

   void createWidgets();
   void destroyWidgets();
   void saveState();

   // True for the drop-down menu message, false for any other; every message saves.
   bool handleMessageEvent(LightweightString<char> message, Glob* sender);
   int handleEvent(Event& event) override;

   TitleMenuButton* getMethodMenu() const { return methodMenu_; }
   // Null unless the uniform level is shown.
   TitledComboBox* getUniformLevelBox() const { return uniformLevelBox_; }
   // The shown per-origin boxes, by origin (empty unless that method is shown).
   const std::map<ShotOrigin::eShotOrigin, TitledComboBox*>& getLevelBoxes() const { return levelBoxes_; }
   const TabOrderManager& getTabOrder() const { return tabOrder_; }

private:
   std::map<ShotOrigin::eShotOrigin, TitledComboBox*> levelBoxes_;
   TitledComboBox* uniformLevelBox_ = nullptr;
   StandardPanel* levelArea_ = nullptr;
   TitleMenuButton* methodMenu_ = nullptr;
   AudioNormalisation::Application method_ = AudioNormalisation::eUniformLevel;
   TabOrderManager tabOrder_;
};

// Whether audio tracks are grouped (a tick box) and on which condition per kind of shot
// origin (a menu each, active while grouping is on). The settings live in
// AudioTrackGrouping; every message the panel hears writes the shown values back.
// User-interface thread.
class PROJECT_API AudioTrackGroupingPanel : public StandardPanel, public virtual iObject
{
public:
   explicit AudioTrackGroupingPanel(const StandardPanel::InitArgs& args);
   ~AudioTrackGroupingPanel() override;

   static XY<int> calcSize();

   void createWidgets();
   void saveState();

   // True for a message beginning with "Checkbox ", false for any other; every message saves.
   bool handleMessageEvent(LightweightString<char> message, Glob* sender);
   int handleEvent(Event& event) override;

   Checkbox* getGroupingBox() const { return groupingBox_; }
   const std::map<ShotOrigin::eShotOrigin, TitleMenuButton*>& getConditionMenus() const { return conditionMenus_; }

private:
   std::map<ShotOrigin::eShotOrigin, TitleMenuButton*> conditionMenus_;
   Checkbox* groupingBox_ = nullptr;
};
