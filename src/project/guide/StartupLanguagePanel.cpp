/*
 * Offers the supported languages beside a message and applies the one clicked. The constructor
 * reads the languages once and builds the rows in the same order, so a row number indexes
 * languages_ directly. A click switches the language and then announces flag 8, which
 * handleUIChange answers by rewriting the message.
 */
#include "project/guide/StartupLanguagePanel.h"

#include "project/guide/StageLayout.h"

#include "misc/ResourceStrings.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/TextBox.h"
#include "outside/toolkit/ScrollList.h"
#include "outside/toolkit/UifStd.h"
#include "project/texts/WizardTexts.h"

StartupLanguagePanel::StartupLanguagePanel(const StandardPanel::InitArgs& args)
   : WizardStagePanel(args), languages_(Zb::Localisation::getSupportedLanguages())
{
   setIdString("StartupLanguagePanel");
   const Zb::Localisation::Language defaultLanguage = Zb::Localisation::getDefaultLanguage();
   const Zb::Localisation::Language currentLanguage = Zb::Localisation::getCurrentLanguage();

   std::vector<LightweightString<wchar_t>> rows;
   // Row 0 stays selected when the current language is not among the supported ones.
   int selected = 0;
   for (size_t i = 0; i < languages_.size(); ++i) {
      LightweightString<wchar_t> row = languages_[i].name;
      if (languages_[i] == defaultLanguage)
         row += paddedResourceStrW(WizardTexts::kDefault, L" (", L")").c_str();
      rows.push_back(row);
      if (languages_[i] == currentLanguage)
         selected = int(i);
   }

   const ChoiceListLayout laid = layChoiceList(*this, "Languages", rows);
   list_ = laid.list;
   message_ = laid.message;

   list_->select(selected);
   initMessage();
}

StartupLanguagePanel::~StartupLanguagePanel() = default;

void StartupLanguagePanel::initMessage()
{
   message_->setString(
      UIString(resourceStrW(WizardTexts::kChooseLanguage) + L"\n\n" + resourceStrW(WizardTexts::kLanguageChangesAtOnce)));
}

int StartupLanguagePanel::handleMessageEvent(const LightweightString<char>& message, Glob*)
{
   if (message != ScrollList::clickMsg())
      return 0;
   const int row = list_->getSelectedItem();
   // A click below the rows selects none: there is no language to use.
   if (row < 0 || size_t(row) >= languages_.size())
      return 1;
   // The switch must come before the announcement: initMessage reads its texts anew while flag 8
   // is handled, and in the other order it would fetch them in the old language.
   Zb::Localisation::useLanguage(languages_[size_t(row)]);
   GlobManager::handleUIChanges(8);
   return 1;
}

void StartupLanguagePanel::handleUIChange(unsigned flags)
{
   if (flags & 8)
      initMessage();
}
