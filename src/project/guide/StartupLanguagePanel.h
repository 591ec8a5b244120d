#pragma once

#include "OS/ZbExport.h"
#include "outside/toolkit/UIChangeListener.h"
#include "outside/toolkit/WizardStagePanel.h"
#include "outside/utility/Localisation.h"

#include <vector>

class MultiLineTextBox;
class ScrollList;

// The wizard's language page: the supported languages, the default one marked, the current
// one selected. A click on a language makes it the user interface's at once and tells every
// widget (GlobManager::handleUIChanges(8)).
class PROJECT_API StartupLanguagePanel : public WizardStagePanel, public iUIChangeListener
{
public:
   explicit StartupLanguagePanel(const StandardPanel::InitArgs& args);
   ~StartupLanguagePanel() override;

   // The message box's text: resource texts 14484 and 14485, a blank line between.
   void initMessage();
   int handleMessageEvent(const LightweightString<char>& message, Glob* sender) override;
   // Flag 8 (the language changed): the message again, in the new language; the rows stay.
   void handleUIChange(unsigned flags) override;

   ScrollList* getList() const { return list_; }
   MultiLineTextBox* getMessageBox() const { return message_; }
   const std::vector<Zb::Localisation::Language>& getLanguages() const { return languages_; }

private:
   ScrollList* list_ = nullptr;
   MultiLineTextBox* message_ = nullptr;
   // Row i shows language i.
   std::vector<Zb::Localisation::Language> languages_;
};
