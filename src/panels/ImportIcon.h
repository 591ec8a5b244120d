#pragma once

#include "outside/toolkit/GenIcon.h"

class MenuGlob;

#include <cstdint>

// The choices of the edit-decision-list handle size.
inline constexpr int32_t kEDLHandleSizes[] = {0, 1, 2, 5, 10};

// The import tool icon of the editor's desktop: activating it starts a quick import; its menu
// starts a batch import and holds two import preferences, "DragDropASAP" (files dropped from
// the desktop are imported at once) and "EDL : handle size".
class ImportIcon : public GenIcon
{
public:
   explicit ImportIcon(const GlobCreationInfo& info);
   ~ImportIcon() override;

   // Registers "ImportIcon"; returns what the toolkit's registration returns.
   static bool registerTypes();
   static Glob* create(GlobCreationInfo* info);

   // Starts the framework's quick import (ImportController::startQuickImport).
   void generateTool() override;
   void reloadIcon() override;
   // Builds the icon's menu afresh: title 11554; "BatchImport" (11508..); the drop preference
   // as an on/off entry ("DragDrop"); the handle sizes as choices ("EDLHandleSize").
   void reviewMenu(MenuGlob& menu);

   // "BatchImport" starts the framework's batch import (1); anything else 0.
   int handleMessageEvent(const LightweightString<char>& message, Glob* sender);
   // A menu choice: "DragDrop" with the chosen state text, "EDLHandleSize" with the chosen
   // size's text; 1 when taken.
   int handleDataMessageEvent(const LightweightString<char>& message, Glob* sender, const LightweightString<wchar_t>& chosen);
   // The index of the current handle size among kEDLHandleSizes (0 when it is none of them).
   static unsigned currentHandleSizeIndex();
   int handleEvent(Event& event) override;
};
