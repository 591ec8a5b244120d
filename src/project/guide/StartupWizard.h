#pragma once

#include "OS/Ptr.h"
#include "OS/XY.h"
#include "OS/ZbExport.h"
#include "Zb/NotifyMsg.h"
#include "outside/toolkit/WizardPanel.h"
#include "project/texts/LobbyMenuTexts.h"
#include "project/texts/LobbyTileTexts.h"
#include "project/texts/WizardTexts.h"

class Glob;
class GlobCreationInfo;

// The first-run wizard: a centred WizardPanel of five stages (welcome, language, key
// assignments, layout, help), 25 by 17 rows, that opens the lobby when the user completes
// it. Made by type name ("StartupWizard") or the command "PrefsChooserTest". What a page
// applies takes effect at the click; nothing is undone when the user goes back.
class PROJECT_API StartupWizard
{
public:
   // Registers the component type "StartupWizard".
   static void registerUITypes();
   // A new wizard panel, realized and centred on the root; the record is not read.
   static Glob* create(GlobCreationInfo* info);
   // The stages, in order.
   static std::vector<Zb::Ptr<iWizardStage>> makeStages();
   // The panel's size: 25 row heights wide and 17 high, whatever the screen.
   static XY<int> getSize();
   // Completion: makes one "Lobby" component; 0.
   static int handleCompletion(const NotifyMsg& message);
};

// The command "PrefsChooserTest": a "StartupWizard" by type name.
PROJECT_API void createStartupWizard();

// The stages. Each makes its page at the size and position the wizard gives, as a child
// of the wizard; only the last one has its own forward text.
class PROJECT_API WelcomeStage : public iWizardStage
{
public:
   Glob* createPage(Glob* parent, const XY<int>& size, const WidgetPosition& position) override;
   // makeProductSpecific(11801), literal.
   UIString getTitle() const override;
};

class PROJECT_API LanguageStage : public iWizardStage
{
public:
   Glob* createPage(Glob* parent, const XY<int>& size, const WidgetPosition& position) override;
   UIString getTitle() const override { return UIString(LobbyMenuTexts::kLanguage); }
};

class PROJECT_API KeyAssignmentsStage : public iWizardStage
{
public:
   Glob* createPage(Glob* parent, const XY<int>& size, const WidgetPosition& position) override;
   UIString getTitle() const override { return UIString(WizardTexts::kKeyAssignments); }
};

class PROJECT_API LayoutStage : public iWizardStage
{
public:
   Glob* createPage(Glob* parent, const XY<int>& size, const WidgetPosition& position) override;
   UIString getTitle() const override { return UIString(LobbyMenuTexts::kWindowStyle); }
};

class PROJECT_API HelpStage : public iWizardStage
{
public:
   Glob* createPage(Glob* parent, const XY<int>& size, const WidgetPosition& position) override;
   UIString getTitle() const override { return UIString(LobbyTileTexts::kLearnMore); }
   UIString getForwardText() const override { return UIString(WizardTexts::kStart); }
};
