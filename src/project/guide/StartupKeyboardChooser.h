#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "outside/toolkit/WizardStagePanel.h"

#include <vector>

class MultiLineTextBox;
class ScrollList;

// The wizard's keyboard page: the keyboard sets of the global preferences folder ("*.prefs")
// with the editor's own default assignments, in code-point order of their texts. A click on
// a set restores the default key bindings, then imports the set's file into the preferences.
class PROJECT_API StartupKeyboardChooser : public WizardStagePanel
{
public:
   class PROJECT_API InitArgs : public StandardPanel::InitArgs
   {
   public:
      using StandardPanel::InitArgs::InitArgs;
      InitArgs() = default;
      InitArgs(const StandardPanel::InitArgs& args) : StandardPanel::InitArgs(args) {}
   };

   explicit StartupKeyboardChooser(const InitArgs& args);
   ~StartupKeyboardChooser() override;

   // The suffix that names this platform's sets: "(Mac OSX)", compared case-sensitively.
   static LightweightString<wchar_t> getOSSuffix();
   // The list text of a set file: its name without folder and extension, the first character
   // upper-cased, and the platform suffix with the character before it left out.
   static LightweightString<wchar_t> getDisplayString(const LightweightString<wchar_t>& path);
   // The default entry's text: "Cobaltrine" and the default mark (text 10100 in parentheses).
   static LightweightString<wchar_t> getDefaultEntryText();

   // The message box's text: resource texts 14486 and 14487, a blank line between.
   void initMessage();
   int handleMessageEvent(const LightweightString<char>& message, Glob* sender) override;

   ScrollList* getList() const { return list_; }
   MultiLineTextBox* getMessageBox() const { return message_; }
   // The file of each row; empty for the default assignments.
   const std::vector<LightweightString<wchar_t>>& getSetPaths() const { return paths_; }

private:
   ScrollList* list_ = nullptr;
   MultiLineTextBox* message_ = nullptr;
   std::vector<LightweightString<wchar_t>> paths_;
};
