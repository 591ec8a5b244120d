#pragma once

#include "OS/LightweightString.h"
#include "OS/Rectangle.h"
#include "OS/XY.h"
#include "OS/ZbExport.h"
#include "misc/UIString.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/toolkit/ZbTTF.h"

class TextBox;

// A transient window near something it describes. Two kinds:
// - a tip: a tip text drawn near the pointer (the text constructor);
// - a tip window (InitArgs): a small panel with an editable title line along its top
//   (a text box; committing it calls handleTitleChange) above a user area, with a thin frame.
//   Its size is set relative to what it shows (relativity 3: the user area's own size).
class TOOLKIT_API TipWindowBase : public StandardPanel
{
public:
   class TOOLKIT_API InitArgs : public StandardPanel::InitArgs
   {
   public:
      InitArgs(int relativity, int w, int h) : StandardPanel::InitArgs(w, h), relativity(relativity) {}
      int relativity = 3;
   };

   TipWindowBase(const LightweightString<wchar_t>& text, const GlobCreationInfo& info);
   explicit TipWindowBase(const InitArgs& args);
   ~TipWindowBase() override;

   // The window size that gives a user area of `userArea`.
   static XY<int> calcSizeFor(const XY<int>& userArea, int relativity);
   // The height of the title line of a tip window: one row and a gap.
   static int titleHeight();
   // Where a tip of that size goes beside a rectangle (any two opposite corners, y up): its
   // bottom-left corner, `gap` pixels off the side the relativity names (eWidgetRelativity;
   // below for any other), centred along that side.
   static XY<int> calcPosition(const Zb::Rectangle<int>& rect, int relativity, const XY<int>& size, int gap);

   const LightweightString<wchar_t>& getText() const { return text_; }
   // The title line's text; its font (an empty family and size 0: the default font).
   void setTitle(const UIString& title, const FontDescription& font, bool redrawNow);
   LightweightString<wchar_t> getTitleText() const;
   // The title line's text box; null for a tip.
   TextBox* getTitleWidget() const { return titleBox_; }

   // Inside the frame, the whole window below nothing: a tip window's subclass leaves room
   // for the title line itself.
   Zb::Rectangle<int> getUserArea() const override;
   void draw() override;
   // A tip window's frame: its outline and the title separator.
   virtual void drawBorder();
   // The line under the title.
   void drawTitleSeparator();
   // The user committed the title line's text; nothing here.
   virtual void handleTitleChange();
   int handleEvent(Event& event) override;

private:
   static constexpr const char* titleCommitMsg = "TipWindowBase::titleCommit";
   LightweightString<wchar_t> text_;
   bool tip_ = true;
   TextBox* titleBox_ = nullptr;
};
