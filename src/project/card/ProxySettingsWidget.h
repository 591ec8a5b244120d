#pragma once

#include "OS/ZbExport.h"
#include "misc/UIString.h"
#include "outside/importexport/ProxySettings.h"
#include "outside/toolkit/DropDownMenuButton.h"
#include "outside/toolkit/StandardPanel.h"

#include <vector>

// Chooses the open project's default proxy type, height and level; every choice is stored
// at once. The height menu lists the heights the chosen type allows. Main thread.
class PROJECT_API ProxySettingsWidget : public StandardPanel
{
public:
   // The owner's width; three rows and two row gaps high.
   class PROJECT_API InitArgs : public StandardPanel::InitArgs
   {
   public:
      explicit InitArgs(int width);
   };

   explicit ProxySettingsWidget(const InitArgs& args);
   ~ProxySettingsWidget() override;

   static UIString asString(ProxySettings::eType type);
   static UIString asString(ProxySettings::eHeight height);
   // The first type (0 to 4) or height (0 to 6) whose text is text; else the fallback.
   static ProxySettings::eType fromString(const LightweightString<wchar_t>& text, ProxySettings::eType fallback);
   static ProxySettings::eHeight fromString(const LightweightString<wchar_t>& text, ProxySettings::eHeight fallback);
   // The height menu's entries for a type: the heights it allows, in order.
   static std::vector<MenuItem> getHeights(ProxySettings::eType type);

   DropDownMenuButton* getTypeMenu() const { return type_; }
   DropDownMenuButton* getHeightMenu() const { return height_; }
   DropDownMenuButton* getLevelMenu() const { return level_; }

   int handleType(const NotifyMsg& message);
   int handleSize(const NotifyMsg& message);
   int handleMessageEvent(const LightweightString<char>& message, Glob* sender);
   int handleEvent(Event& event) override;

private:
   DropDownMenuButton* makeMenu(const char* id, const UIString& title, const std::vector<MenuItem>& entries, int top);

   DropDownMenuButton* type_ = nullptr;
   DropDownMenuButton* height_ = nullptr;
   DropDownMenuButton* level_ = nullptr;
};
