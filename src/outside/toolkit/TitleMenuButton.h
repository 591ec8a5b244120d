#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/ZbExport.h"
#include "misc/UIString.h"
#include "outside/toolkit/DropDownMenuButton.h"
#include "outside/toolkit/Glob.h"

#include <vector>

// A drop-down menu button with a title beside it. The button's choice message
// (DropDownMenuButton::dropDownMenuButtonMsg) goes on to this widget's parent with this
// widget as the sender; a chosen item's own callback runs first.
class TOOLKIT_API TitleMenuButton : public Glob
{
public:
   class TOOLKIT_API InitArgs : public GlobCreationInfo
   {
   public:
      InitArgs(const UIString& title, const std::vector<MenuItem>& items, unsigned short titleWidth, unsigned short width,
               unsigned short height);
      UIString title;
      std::vector<MenuItem> items;
      unsigned short titleWidth = 0;
   };

   explicit TitleMenuButton(const InitArgs& args);
   ~TitleMenuButton() override;

   const UIString& getTitle() const { return title_; }
   DropDownMenuButton* getBtn() const { return button_; }
   // MenuData::kNoItem when none.
   unsigned short getSelectedItem() const { return button_->getMenuData().getSelectedItem(); }
   // Selects by index, or, with the index kNoItem, the first item whose text is `text`.
   // No message. False when nothing matches.
   bool setSelectedItem(unsigned short index);
   bool setSelectedItem(const UIString& text, unsigned short index = MenuData::kNoItem);
   // The widget and its button together.
   void setActive(bool active);
   // The user's choice, as a click in the open menu makes it.
   void chooseItem(unsigned short index) { button_->chooseItem(index); }

   int handleEvent(Event& event) override;
   // The title in the part left of the button.
   void draw() override;

private:
   UIString title_;
   DropDownMenuButton* button_ = nullptr;
};
