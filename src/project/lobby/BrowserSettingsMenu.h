#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "Zb/NotifyMsg.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/MenuGlob.h"
#include "outside/toolkit/WidgetCallback.h"

class FullscreenProjectBrowser;

// The project browser's settings menu, opened by its settings button: project spaces, key
// assignments, appearance and language, title bar, preview monitor, hints, tooltips, window
// style, video hardware and output format, output and graphics tests, credits. The menu is
// built afresh at every opening. Also holds the one panel the menu opens by type name. The
// menu is the browser's child, the panel a top-level widget; both held here by handle.
// User-interface thread only.
class PROJECT_API BrowserSettingsMenu
{
public:
   explicit BrowserSettingsMenu(FullscreenProjectBrowser& browser);
   BrowserSettingsMenu(const BrowserSettingsMenu&) = delete;
   BrowserSettingsMenu& operator=(const BrowserSettingsMenu&) = delete;

   // Opens the menu under the settings button, built afresh (reviewMenu); a second call
   // closes it.
   int openSettingsMenu(const NotifyMsg& message);
   MenuGlob* getSettingsMenu() const { return menu_.get(); }
   // Builds the whole menu again; the menu calls it each time it opens or is brought up to date.
   int reviewMenu(const NotifyMsg& event);
   MenuItem makeWordingsMenuItem();
   // The preference "Behaviour : flexible layout" (default true).
   static bool flexibleLayout();

   // The menu's actions: each takes the menu's message (a MenuData::Change) and returns 0.
   int manageProjectSpaces(const NotifyMsg& message);
   int showKeyAssignments(const NotifyMsg& message);
   int showAppearancePanel(const NotifyMsg& message);
   int showWordingPanel(const NotifyMsg& message);
   int showOutputTestsPanel(const NotifyMsg& message);
   int changeLanguage(const NotifyMsg& message);
   int toggleTitleBar(const NotifyMsg& message);
   int changePreviewMonitor(const NotifyMsg& message);
   int toggleHints(const NotifyMsg& message);
   int toggleTooltips(const NotifyMsg& message);
   int toggleWindowStyle(const NotifyMsg& message);
   int toggleConsoleSupport(const NotifyMsg& message);
   int chooseHardware(const NotifyMsg& message);
   int chooseDSXOutput(const NotifyMsg& message);
   int setIOFormatAuto(const NotifyMsg& message);
   int setIOFormat(const NotifyMsg& message);
   int runGPUTests(const NotifyMsg& message);
   int showCredits(const NotifyMsg& message);

   // Opens the registered UI type as the one menu panel, modal; a second request for the
   // same type closes it, one for another type replaces it.
   void createPanel(const LightweightString<char>& name);
   void removeDialogues();
   Glob* getPanel() const { return panel_.get(); }

private:
   WidgetCallback callbackTo(int (BrowserSettingsMenu::*method)(const NotifyMsg&));

   FullscreenProjectBrowser& browser_;
   GlobHandle<MenuGlob> menu_;
   // Owning: the panel goes with the browser.
   GlobHandle<Glob> panel_;
};
