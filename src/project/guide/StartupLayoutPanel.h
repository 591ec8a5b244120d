#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "misc/UIString.h"
#include "outside/toolkit/ScrollListGridView.h"
#include "outside/toolkit/ScrollListGridViewItemBase.h"
#include "outside/toolkit/WizardStagePanel.h"
#include "project/texts/WizardTexts.h"

#include <vector>

class ImageView;
class LinkAwareMultiLineTextBox;

// The wizard's layout page: the two window arrangements as picture tiles, the fixed one
// (index 0, arrangement 1, marked as the default) and the flexible one (index 1,
// arrangement 0). A click on a tile sets the arrangement at once (UifStd).
class PROJECT_API StartupLayoutPanel : public WizardStagePanel
{
public:
   // One choice: its name and the path of its picture.
   struct Layout
   {
      UIString name;
      LightweightString<wchar_t> picture;
   };

   // One tile: the name along its top, the picture under it.
   class PROJECT_API LayoutItem : public ScrollListGridViewItemBase
   {
   public:
      class PROJECT_API InitArgs : public GlobCreationInfo
      {
      public:
         InitArgs(const Layout& layout, unsigned short width, unsigned short height);
         UIString name;
         LightweightString<wchar_t> picture;
      };

      explicit LayoutItem(const InitArgs& args);
      ~LayoutItem() override;

      const UIString& getName() const { return name_; }
      const LightweightString<wchar_t>& getPicture() const { return picture_; }
      // The panel's user area less the strip one row high along the top (the name's).
      Zb::Rectangle<int> getUserArea() const override;
      void draw() override;

   protected:
      // The tile's face and frame, then the name along the top in the text colour.
      void drawBorder();

   private:
      UIString name_;
      LightweightString<wchar_t> picture_;
      StandardPanel::Border border_;
      ImageView* image_ = nullptr;
   };

   using Grid = ScrollListGridView<LayoutItem, Layout>;

   // The resource texts of the message, in order.
   static constexpr int kMessageComponents[] = {WizardTexts::kChooseArrangement, WizardTexts::kFixedLayoutExplained,
                                                WizardTexts::kFloatingExplained, WizardTexts::kSwitchLater};

   explicit StartupLayoutPanel(const StandardPanel::InitArgs& args);
   ~StartupLayoutPanel() override;

   // The two choices, in tile order.
   static std::vector<Layout> getLayouts();

   // The texts of kMessageComponents joined, a blank line before each but the first that is
   // not empty.
   void initMessage();
   int handleMessageEvent(const LightweightString<char>& message, Glob* sender) override;

   Grid* getGrid() const { return grid_; }
   LinkAwareMultiLineTextBox* getMessageBox() const { return message_; }

private:
   Grid* grid_ = nullptr;
   LinkAwareMultiLineTextBox* message_ = nullptr;
};
