#include "project/guide/StartupKeyboardChooser.h"

#include "project/guide/StageLayout.h"

#include "OS/PathFunctions.h"
#include "misc/ResourceStrings.h"
#include "misc/UIString.h"
#include "outside/toolkit/TextBox.h"
#include "outside/toolkit/ScrollList.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/AppPaths.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/KeybindingManager.h"
#include "project/texts/WizardTexts.h"

#include <cctype>
#include <map>

namespace {

// Whether a set file is offered: a set for one platform (a name ending in ")") only when it
// is this platform's. A name that is empty, or the platform suffix alone, names no set.
bool isOffered(const LightweightString<wchar_t>& name)
{
   const LightweightString<wchar_t> suffix = StartupKeyboardChooser::getOSSuffix();
   if (name.empty() || name == suffix)
      return false;
   if (name[name.size() - 1] == L')')
      return name.endsWith(suffix.c_str(), true);
   return true;
}

} // namespace

StartupKeyboardChooser::StartupKeyboardChooser(const InitArgs& args) : WizardStagePanel(args)
{
   setIdString("StartupKeyboardChooser");

   // By text, in code-point order; the first file of a text keeps it.
   std::map<UIString, LightweightString<wchar_t>> sets;
   for (const LightweightString<wchar_t>& path : getDirectoryContents(getPrefsDirectory(1), L"*.prefs", true, false))
      if (isOffered(stripPathAndExt(path)))
         sets.emplace(UIString(getDisplayString(path)), path);
   // Last: a set of the same text takes the default entry's place.
   const LightweightString<wchar_t> defaultText = getDefaultEntryText();
   sets.emplace(UIString(defaultText), LightweightString<wchar_t>());

   std::vector<LightweightString<wchar_t>> rows;
   for (const auto& [text, path] : sets) {
      rows.push_back(text.getString());
      paths_.push_back(path);
   }

   const ChoiceListLayout laid = layChoiceList(*this, "Keyboard sets", rows);
   list_ = laid.list;
   message_ = laid.message;

   list_->select(list_->findItem(defaultText, false));
   initMessage();
}

StartupKeyboardChooser::~StartupKeyboardChooser() = default;

LightweightString<wchar_t> StartupKeyboardChooser::getOSSuffix()
{
   return L"(Mac OSX)";
}

LightweightString<wchar_t> StartupKeyboardChooser::getDefaultEntryText()
{
   return LightweightString<wchar_t>(L"Cobaltrine") + paddedResourceStrW(WizardTexts::kDefault, L" (", L")");
}

LightweightString<wchar_t> StartupKeyboardChooser::getDisplayString(const LightweightString<wchar_t>& path)
{
   LightweightString<wchar_t> name = stripPathAndExt(path);
   if (name.empty())
      return name;
   if (name[0] < 0x80)
      name = LightweightString<wchar_t>(1, wchar_t(std::toupper(int(name[0])))) + name.substr(1);
   if (name.endsWith(getOSSuffix().c_str(), true)) {
      // Cut before the separator that precedes the "(": "myset (Mac OSX)" gives "myset".
      const int32_t open = name.find_last_of(L"(");
      name.resize(open > 0 ? unsigned(open - 1) : 0u);
   }
   return name;
}

void StartupKeyboardChooser::initMessage()
{
   message_->setString(
      UIString(resourceStrW(WizardTexts::kChooseKeyboard) + L"\n\n" + resourceStrW(WizardTexts::kKeysWorkAtOnce)));
}

int StartupKeyboardChooser::handleMessageEvent(const LightweightString<char>& message, Glob*)
{
   if (message != ScrollList::clickMsg())
      return 0;
   const int row = list_->getSelectedItem();
   if (row < 0 || size_t(row) >= paths_.size())
      return 1;
   KeybindingManager::instance()->resetToDefault();
   const LightweightString<wchar_t>& path = paths_[size_t(row)];
   if (!path.empty())
      prefs().importFrom(path, EditorPreferences::kImportValues | EditorPreferences::kImportKeys);
   return 1;
}
