#pragma once

#include "OS/LightweightString.h"
#include "OS/PtrFwd.h"
#include "OS/ZbExport.h"
#include "misc/UIString.h"
#include "outside/toolkit/Glob.h"

class iFont;

// A box of text with a caret (the insertion point) and a selection. An editable box takes
// typed characters at the caret, replacing the selection; 8 (backspace) and Delete remove
// the selection or the character before (after) the caret; the cursor keys, Home and End
// move the caret (with Shift they extend the selection); Control-A selects everything;
// Control-C copies the selection to the desktop's clipboard, Control-X cuts it and
// Control-V puts the clipboard's text in its place (a one-line box joins its lines) — a
// concealed text is never copied; 13 (Return) commits the text. A left click claims the keyboard focus and puts the caret
// at the clicked character; dragging selects; a double click selects everything.
class TOOLKIT_API TextBoxBase : public Glob
{
public:
   explicit TextBoxBase(const GlobCreationInfo& info, bool editable = true);
   ~TextBoxBase() override;

   LightweightString<wchar_t> getString() const { return text_.getString(); }
   // The caret goes to the end; nothing is selected.
   void setString(const UIString& text);
   bool isEditable() const { return editable_; }
   // A box that keeps its text to itself (a password): the automation tree never reads it,
   // and the box shows a bullet for each character.
   virtual bool concealsText() const { return false; }
   void setEditable(bool editable);
   // The text at the last Return, and how many Returns there were.
   const LightweightString<wchar_t>& committedString() const { return committed_; }
   unsigned commitCount() const { return commits_; }

   // Caret and selection, as character indices into the text. The selection runs between
   // the anchor and the caret.
   unsigned getCaret() const { return caret_; }
   unsigned getSelectionStart() const;
   unsigned getSelectionEnd() const;
   bool hasSelection() const { return caret_ != anchor_; }
   // Puts the caret at index (clamped to the text); `extend` keeps the anchor, selecting.
   void setCaret(unsigned index, bool extend = false);
   // Selects [from, to) (clamped), the caret at `to`.
   void select(unsigned from, unsigned to);
   void selectAll() { select(0, getString().size()); }
   // The character index nearest a point of the box (own coordinates), as a click there
   // puts the caret.
   unsigned indexAt(int x, int y);

   // One typed key; 0 when the box does not take it (not editable, inactive, a control key).
   virtual int handleKeyboardEvent(unsigned key);
   // A special key (KeyEvent::eSpecialKey plus the PC scan code in `code`): the caret keys,
   // Home, End and Delete; 0 when the box does not take it.
   virtual int handleSpecialKey(unsigned code, bool shift);
   // Key presses while the box holds the keyboard focus, and the mouse.
   int handleEvent(Event& event) override;
   void draw() override;
   // The I-beam while the box is active: a click places the caret, a drag selects.
   int contextCursor(const XY<int>& point) const override;

protected:
   // The text as drawn: bullets for a concealed text.
   virtual LightweightString<wchar_t> shownText() const;
   // The dimmed text shown while the box is empty and without the keyboard focus.
   virtual LightweightString<wchar_t> placeholder() const { return LightweightString<wchar_t>(); }
   // Whether the text breaks into lines (at line feeds and to the width).
   virtual bool isMultiLine() const { return false; }
   // Whether the box draws its sunk field under the text.
   virtual bool drawsField() const { return true; }
   Zb::Ptr<iFont> font() const;
   // The text's margin from the box's edges.
   static int margin();

private:
   struct Line
   {
      unsigned start = 0;
      unsigned length = 0;
   };
   std::vector<Line> layout(const LightweightString<wchar_t>& shown) const;
   // Control (or Command) with C, X or V.
   int handleClipboardKey(char key);
   // Replaces the selection with text; the caret after it.
   void replaceSelection(const LightweightString<wchar_t>& text);
   void setText(const LightweightString<wchar_t>& text);
   // The line holding the caret, and the first line and scroll that keep it in view.
   size_t lineOf(const std::vector<Line>& lines, unsigned index) const;
   void keepCaretInView(const LightweightString<wchar_t>& shown, const std::vector<Line>& lines);

   UIString text_;
   LightweightString<wchar_t> committed_;
   unsigned commits_ = 0;
   bool editable_ = true;
   unsigned caret_ = 0;
   unsigned anchor_ = 0;
   bool dragging_ = false;
   // What is scrolled out of view: pixels on the left (one line), lines above (several).
   int scrollX_ = 0;
   size_t firstLine_ = 0;
};
