#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/NormalisedRGB.h"
#include "OS/ZbExport.h"

// The colours of one colour scheme.
class TOOLKIT_API Palette
{
public:
   // Window backgrounds from shade 0 (darkest) to 7 (lightest); other shades clamp.
   NormalisedRGB window(int shade) const;
   // The colour of selected things; appearance 0 normal, 1 inactive.
   NormalisedRGB selectionColour(int appearance) const;
   // The background of child windows; type 0 plain, 1 inset.
   NormalisedRGB childWindow(int type) const;
   // Text; appearance 0 normal, 1 inactive.
   NormalisedRGB text(int appearance) const;

   // Menus, panels, dialogues and tips ----------------------------------------------------
   // A pop-up menu's background, the frame around it, and a separator line.
   NormalisedRGB menuBackground() const;
   NormalisedRGB menuFrame() const;
   NormalisedRGB menuSeparator() const;
   // A panel's background and its border line; the strip behind a panel's title.
   NormalisedRGB panelBackground() const;
   NormalisedRGB panelBorder() const;
   NormalisedRGB panelTitleStrip() const;
   // A tab: the current one, the others, and the mark under the current tab's label.
   NormalisedRGB tabCurrent() const;
   NormalisedRGB tabOther() const;
   NormalisedRGB tabMark() const;
   // A tool-tip's box, its frame and its text.
   NormalisedRGB tipBackground() const;
   NormalisedRGB tipFrame() const;
   NormalisedRGB tipText() const;
   // A warning's mark.
   NormalisedRGB warningMark() const;
   // Text that warns, and text of a subheading.
   NormalisedRGB warning() const;
   NormalisedRGB subheadingText() const;

   // Lists, grids, tables and trees -------------------------------------------------------
   // The background of the rows, and of every other row (a shade apart, for the eye).
   NormalisedRGB listBackground(bool alternate = false) const;
   // The row under the pointer.
   NormalisedRGB listHover() const;
   // Lines between rows and columns.
   NormalisedRGB listSeparator() const;
   // Rows the user has tagged (marked).
   NormalisedRGB listTagged() const;
   // Column headings of a table.
   NormalisedRGB listHeading() const;
   // The thumb of a list's scroll bar, and its track.
   NormalisedRGB listScrollThumb() const;
   NormalisedRGB listScrollTrack() const;
   // Controls (buttons, fields, check boxes, sliders, scroll bars) ---------------------------
   // The face of a button: 0 normal, 1 under the pointer, 2 pressed.
   NormalisedRGB buttonFace(int state) const;
   // The edge of buttons, fields, check boxes and tracks.
   NormalisedRGB controlEdge() const;
   // The inside of text fields and check boxes; appearance 0 normal, 1 inactive.
   NormalisedRGB fieldBackground(int appearance) const;
   // The caret of a text field and the tick of a check box.
   NormalisedRGB caret() const;
   // The border of a panel's default button and of the widget holding the keyboard focus.
   NormalisedRGB focusBorder() const;
   // The groove of sliders and scroll bars.
   NormalisedRGB track() const;
   // The thumb of sliders and scroll bars: 0 normal, 1 under the pointer, 2 dragged.
   NormalisedRGB thumb(int state) const;
   // The band behind a panel's title.
   NormalisedRGB titleBar() const;

   // The colour with red, green and blue multiplied by factor (alpha kept).
   static NormalisedRGB scaled(const NormalisedRGB& colour, double factor);
   // A blend of two colours: `weight` of the first and the rest of the second, every
   // channel alpha included (weight 1 gives the first, 0 the second).
   static NormalisedRGB mixed(const NormalisedRGB& first, const NormalisedRGB& second, double weight);
};

// The toolkit's standard metrics and colours.
class TOOLKIT_API UifStd
{
public:
   // How an open project's windows are arranged: 1 docked (fixed layout), any other value
   // floating windows in rooms. Kept in the preference "UI : Window Arrangement" (-1: not
   // yet chosen).
   enum eWindowArrangement
   {
      eFloating = 0,
      eFixed = 1
   };

   // The root texture of the floating arrangement (Wallpaper.h).
   class Wallpaper;

   static UifStd* instance();

   // Stores the arrangement (listeners of the preference hear it).
   void setWindowArrangement(eWindowArrangement arrangement);

   // Height of a standard row of widgets.
   static int getRowHeight();
   // The window arrangement: 1 the fixed, docked one; any other value (0 at first) a
   // floating one. The editor preference "UI : Window Arrangement".
   static int getWindowArrangement();
   // Gap between neighbouring widgets.
   static int getWidgetGap();
   // The gap between two rows of a panel.
   static int getRowGap();
   // The width of a text in the default font (0 when no font can be had).
   static int calcTextWidth(const LightweightString<wchar_t>& text);
   // Indent of nested things, and the width of panel borders.
   static int getIndentWidth();
   static Palette getColourScheme();
};
