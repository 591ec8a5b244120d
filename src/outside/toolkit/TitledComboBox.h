#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "misc/UIString.h"
#include "outside/toolkit/DropDownMenuButton.h"
#include "outside/toolkit/Glob.h"
#include "outside/toolkit/TextBox.h"

#include <vector>

// A text entry with a title before it and a menu of ready values after it: choosing a
// value puts its text in the entry. A committed entry or a choice sends the parent
// changeMsg with this widget as the sender.
class TOOLKIT_API TitledComboBox : public Glob
{
public:
   static const char* const changeMsg; // "TitledComboBox::change"

   // A width of 0 makes the box as wide as its whole title, the entry and the menu need.
   class TOOLKIT_API InitArgs : public GlobCreationInfo
   {
   public:
      InitArgs(const UIString& title, const UIString& text, const std::vector<UIString>& items, unsigned short entryWidth,
               unsigned short width, unsigned short height);
      UIString title;
      UIString text;
      std::vector<UIString> items;
      unsigned short entryWidth = 0;
   };

   explicit TitledComboBox(const InitArgs& args);
   ~TitledComboBox() override;

   const UIString& getTitle() const { return title_; }
   TextBox* getTextBox() const { return entry_; }
   DropDownMenuButton* getMenu() const { return menu_; }
   LightweightString<wchar_t> getString() const { return entry_->getString(); }
   void setString(const LightweightString<wchar_t>& text) { entry_->setString(UIString(text)); }
   // The entry as a whole number; 0 when it holds none.
   int getAsInt() const;
   // With `on`, only digits (and a leading minus when minimum < 0) are typed, and a
   // committed typed number is kept within [minimum, maximum]; a menu choice is taken as is.
   void setNumericEntry(bool on, int minimum, int maximum, int flag);
   // The width that shows the sample text in the entry and the second text in the menu.
   static int calcWidthFor(const UIString& sample, const UIString& second);
   void setActive(bool active);

   int handleEvent(Event& event) override;
   // The title in the part left of the entry.
   void draw() override;

private:
   UIString title_;
   TextBox* entry_ = nullptr;
   DropDownMenuButton* menu_ = nullptr;
   bool numeric_ = false;
   int minimum_ = 0;
   int maximum_ = 0;
};
