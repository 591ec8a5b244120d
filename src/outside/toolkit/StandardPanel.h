#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "outside/toolkit/Glob.h"

class Button;

// A framed panel: a border around a user area, a title, and whether the user may resize
// or move it.
class TOOLKIT_API StandardPanel : public Glob
{
public:
   class TOOLKIT_API InitArgs : public GlobCreationInfo
   {
   public:
      InitArgs() = default;
      InitArgs(int w, int h) : GlobCreationInfo(w, h) {}
      LightweightString<wchar_t> title;
   };

   // The frame: its style, its width on every side and the extra height at the top, and a
   // flag byte (kTitleFlag: the panel's title is drawn).
   struct Border
   {
      static constexpr unsigned char kTitleFlag = 4;
      Border() = default;
      Border(int type, int size, int top) : type_(type), size_(size), top_(top) {}
      // The width of every side.
      int getSize() const { return size_; }
      // The width that shows: the whole size for a drawn style (type not 0), none for type 0.
      int getVisibleSize() const { return type_ != 0 ? size_ : 0; }
      int type_ = 0;
      int size_ = 0;
      int top_ = 0;
      unsigned char flags_ = kTitleFlag;
   };

   explicit StandardPanel(const InitArgs& args);
   ~StandardPanel() override;

   // The frame most panels take: a margin round the user area and a title strip above it.
   static Border getDefaultBorder();
   void setBorder(const Border& border) { border_ = border; }
   const Border& getBorder() const { return border_; }
   void setResizable(bool resizable) { resizable_ = resizable; }
   bool isResizable() const { return resizable_; }
   void setMovable(bool movable) { movable_ = movable; }
   bool isMovable() const { return movable_; }
   const LightweightString<wchar_t>& getTitle() const { return title_; }
   void setTitle(const LightweightString<wchar_t>& title);
   // The background, the border and the title: in the strip above the user area when the
   // border leaves one high enough, else in the top row when no child covers it.
   void draw() override;
   // The height of the strip the title is drawn in; 0 when it is not drawn.
   int titleStripHeight() const;

   // With forwarding on, the named messages the panel hears (but "poot") go on to its parent,
   // with their sender and data: the panel's widgets then speak to the panel's owner.
   void setForwardMessages(bool forward) { forwardMessages_ = forward; }
   int handleEvent(Event& event) override;

   // Inside the border: left and right `size`, bottom `size`, top `size` + `top`, less the
   // strip of the standard widgets at the bottom.
   Zb::Rectangle<int> getUserArea() const override;

   // What the do-it button of the standard widgets sends its panel.
   static constexpr const char* doItMsg = "StandardPanel::doItMsg";

   // The standard widgets of a set along the panel's bottom edge, under the user area. Sets 8,
   // 9 and 41 hold a do-it button ("DoIt", at the right) that sends the panel doItMsg and that
   // the panel may relabel; other sets add nothing. Adding twice keeps the first.
   // Sets with the bit 1 hold a close button (PootButton), those with the bit 4 a size button
   // (SizeButton), one row square each, at the panel's top-right corner, the size button left
   // of the close button; not with the bit 8 (a do-it set keeps to its do-it button).
   void addStandardWidgets(int set);
   Button* getCloseButton() const { return close_; }
   Button* getSizeButton() const { return size_; }
   // The do-it button of the standard widgets; null without one.
   Button* getDoItButton() const { return doIt_; }
   // Sets with the bit 128 hold a settings button (idstring "Settings", one row square, at the
   // user area's top-left corner) whose clicks the panel's owner takes (its callback).
   Button* getSettingsButton() const { return settings_; }
   // The panel size that gives a user area of `size` with the border and the standard widgets
   // of `widgetSet`.
   static XY<int> calcPanelSize(const XY<int>& size, int widgetSet, const Border& border);
   static XY<int> calcPanelSize(const XY<int>& size, int widgetSet);
   // The height of the strip the standard widgets of `set` take: every set with the bit 8 (the
   // sets of a do-it button, and 40, which sizes a panel for them); 0 for the others.
   static int standardWidgetsHeight(int set);

   static void registerUIThemeParams();

private:
   Border border_;
   bool resizable_ = true;
   bool movable_ = true;
   bool forwardMessages_ = false;
   LightweightString<wchar_t> title_;
   Button* doIt_ = nullptr;
   Button* settings_ = nullptr;
   Button* close_ = nullptr;
   Button* size_ = nullptr;
   int standardStrip_ = 0;
};
