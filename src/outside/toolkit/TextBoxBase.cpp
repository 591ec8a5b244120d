/*
 * Edits, navigates and draws a text held with two indices, the caret and the anchor, whose span is
 * the selection. handleEvent sorts input: the mouse goes through indexAt to setCaret, special keys
 * to handleSpecialKey, commands to the clipboard code and characters to the virtual
 * handleKeyboardEvent. Changes to the text by keys and paste end in replaceSelection. Drawing and
 * hit testing share one path, shownText, layout, then keepCaretInView, so a click lands on the
 * character that is drawn there; the scroll state is corrected in that path and not when the text
 * changes.
 */
#include "outside/toolkit/TextBoxBase.h"

#include "OS/iEventHandler.h"
#include "OS/iFont.h"
#include "OS/iOperatingSystem.h"
#include "OS/iShell.h"
#include "outside/toolkit/ControlLook.h"
#include "outside/toolkit/ToolkitSettings.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/GlobalConfig.h"
#include "outside/utility/Log.h"

#include <algorithm>
#include <string>

namespace {

// PC scan codes of the special keys the box takes.
constexpr unsigned kUp = 72, kLeft = 75, kRight = 77, kDown = 80, kHome = 71, kEnd = 79, kDelete = 83;

} // namespace

TextBoxBase::TextBoxBase(const GlobCreationInfo& info, bool editable) : Glob(info), editable_(editable)
{
}

TextBoxBase::~TextBoxBase() = default;

void TextBoxBase::setString(const UIString& text)
{
   text_ = text;
   // The scroll position is left as it was; keepCaretInView brings it into range at the next draw
   // or click.
   caret_ = anchor_ = text_.getString().size();
   redraw();
}

int TextBoxBase::contextCursor(const XY<int>& point) const
{
   return isActive() ? GlibCursor::kIBeam : Glob::contextCursor(point);
}

void TextBoxBase::setEditable(bool editable)
{
   if (editable_ == editable)
      return;
   editable_ = editable;
   redraw();
}

unsigned TextBoxBase::getSelectionStart() const
{
   return std::min(caret_, anchor_);
}

unsigned TextBoxBase::getSelectionEnd() const
{
   return std::max(caret_, anchor_);
}

void TextBoxBase::setCaret(unsigned index, bool extend)
{
   index = std::min(index, getString().size());
   const unsigned anchor = extend ? anchor_ : index;
   // A drag calls this on each mouse move, so an unchanged position must not cost a redraw.
   if (index == caret_ && anchor == anchor_)
      return;
   caret_ = index;
   anchor_ = anchor;
   redraw();
}

void TextBoxBase::select(unsigned from, unsigned to)
{
   const unsigned size = getString().size();
   from = std::min(from, size);
   to = std::min(to, size);
   // The order of the ends matters here: with from greater than to the caret lies before the
   // anchor, and getSelectionStart and getSelectionEnd put them in order for the users of the
   // range.
   if (from == anchor_ && to == caret_)
      return;
   anchor_ = from;
   caret_ = to;
   redraw();
}

// Leaves caret and anchor alone, so the caller has to set them to fit the new text.
void TextBoxBase::setText(const LightweightString<wchar_t>& text)
{
   text_ = UIString(text);
   redraw();
}

void TextBoxBase::replaceSelection(const LightweightString<wchar_t>& inserted)
{
   LightweightString<wchar_t> text = getString();
   // Both ends are read before the caret moves, since they derive from it. With "hello", anchor 1
   // and caret 4, inserting "a" joins "h", "a" and "o" to "hao" and puts the caret at 2. With an
   // empty selection this is a plain insertion.
   const unsigned from = getSelectionStart();
   const unsigned to = getSelectionEnd();
   text = text.substr(0, from) + inserted + text.substr(to);
   caret_ = anchor_ = from + inserted.size();
   setText(text);
}

int TextBoxBase::handleKeyboardEvent(unsigned key)
{
   if (!editable_ || !isActive())
      return 0;
   const LightweightString<wchar_t> text = getString();
   if (key == 13) {
      // Return leaves the text as it is and counts even when the text equals the last committed
      // one.
      committed_ = text;
      ++commits_;
      return 1;
   }
   // Without a selection, backspace first selects the character before the caret and then deletes
   // as usual: "abc" with the caret at 3 gets anchor 2 and becomes "ab". At the start of the text
   // nothing is removed, but the key still counts as taken.
   if (key == 8) {
      if (!hasSelection() && caret_ > 0)
         anchor_ = caret_ - 1;
      if (hasSelection())
         replaceSelection(LightweightString<wchar_t>());
      return 1;
   }
   if (key >= 0x20 && key != 0x7F && key < 0x110000) {
      replaceSelection(LightweightString<wchar_t>(1, static_cast<wchar_t>(key)));
      return 1;
   }
   return 0;
}

int TextBoxBase::handleSpecialKey(unsigned code, bool shift)
{
   if (!isActive())
      return 0;
   const unsigned size = getString().size();
   switch (code) {
   case kLeft:
      // Without Shift, a selection collapses to its start.
      setCaret(hasSelection() && !shift ? getSelectionStart() : (caret_ > 0 ? caret_ - 1 : 0), shift);
      return 1;
   case kRight:
      // Mirrors the left key: a selection collapses to its end unless Shift extends it, and the
      // caret stops at the end of the text.
      setCaret(hasSelection() && !shift ? getSelectionEnd() : std::min(size, caret_ + 1), shift);
      return 1;
   case kHome:
   case kUp:
      // In one line, Up acts as Home and Down as End; a multi-line box declines both, leaving them
      // to whoever handles the key next.
      if (code == kUp && isMultiLine())
         return 0;
      setCaret(0, shift);
      return 1;
   case kEnd:
   case kDown:
      if (code == kDown && isMultiLine())
         return 0;
      setCaret(size, shift);
      return 1;
   case kDelete:
      // The caret keys above also work in a read-only box, so text can be selected there; deleting
      // needs an editable one.
      if (!editable_)
         return 0;
      if (!hasSelection() && caret_ < size)
         anchor_ = caret_ + 1;
      if (hasSelection())
         replaceSelection(LightweightString<wchar_t>());
      return 1;
   default:
      return 0;
   }
}

int TextBoxBase::handleEvent(Event& event)
{
   if (mouse_event(event) && (event.type_ & 0x20) != 0) {
      if (!isActive())
         return 0;
      const XY<int>& p = event.mouse_.local;
      if (mouse_down_event(event)) {
         claimKbdFocus();
         // A double click returns before dragging_ is set, so moving the mouse afterwards does not
         // shrink the full selection.
         if (event.type_ & eDoubleClickBit) {
            selectAll();
            return 1;
         }
         setCaret(indexAt(p.x, p.y), (event.keyboard_.modifiers & KeyEvent::eShift) != 0);
         dragging_ = true;
         return 1;
      }
      if (mouse_up_event(event)) {
         dragging_ = false;
         return 1;
      }
   }
   if (event.type_ == eMouseMove) {
      if (!dragging_)
         return 0;
      // Ends a drag whose button release did not reach the box; otherwise the selection would
      // follow the mouse with no button held.
      if ((event.mouse_.buttons & 1) == 0) {
         dragging_ = false;
         return 0;
      }
      setCaret(indexAt(event.mouse_.local.x, event.mouse_.local.y), true);
      return 1;
   }
   if (!isKeyPressEvent(event))
      return 0;
   const uint32_t key = event.keyboard_.key;
   // The modifier bits may arrive in the modifiers field or within the key value itself, so both
   // are merged before they are tested.
   const uint32_t modifiers = event.keyboard_.modifiers | (key & (KeyEvent::eShift | KeyEvent::eControl | KeyEvent::eCommand));
   if (key & KeyEvent::eSpecialKey)
      return handleSpecialKey(key & 0xFF, (modifiers & KeyEvent::eShift) != 0);
   // Drops the high bits, which include the modifier flags merged above, and leaves the character
   // code.
   const unsigned code = key & 0xFFFFF;
   if (modifiers & (KeyEvent::eControl | KeyEvent::eCommand)) {
      // Held with Control or Command a letter is a command, not text: the key bindings have it.
      if (code == 'A' && isActive()) {
         selectAll();
         return 1;
      }
      if (code == 'C' || code == 'X' || code == 'V')
         return handleClipboardKey(char(code));
      return 0;
   }
   return handleKeyboardEvent(code);
}

int TextBoxBase::handleClipboardKey(char key)
{
   if (!isActive())
      return 0;
   if (key == 'V') {
      if (!editable_)
         return 0;
      // A multi-line box takes the clipboard text whole; the trimming and the limit below apply to
      // one-line boxes.
      const LightweightString<wchar_t> pasted = OS()->shell()->getClipboardText();
      if (isMultiLine()) {
         replaceSelection(pasted);
         return 1;
      }
      // One line takes the text's lines joined by spaces, without the last line's break, and
      // no more of it than the box holds.
      size_t length = pasted.size();
      // Trimmed before the length is measured, so a final line break neither counts against the
      // limit nor turns into a trailing space.
      while (length > 0 && (pasted[unsigned(length - 1)] == L'\n' || pasted[unsigned(length - 1)] == L'\r'))
         --length;
      int limit = config_int(ToolkitSettings::kOneLineTextLimit, ToolkitSettings::kDefaultOneLineTextLimit);
      if (limit <= 0)
         limit = ToolkitSettings::kDefaultOneLineTextLimit;
      // Selected text is about to be replaced and so does not count: with a limit of 10, 8
      // characters and 3 of them selected, 5 are kept and 5 more fit. The comparison in the next
      // line avoids an unsigned wrap when the kept text alone exceeds the limit.
      const size_t kept = getString().size() - (getSelectionEnd() - getSelectionStart());
      const size_t room = size_t(limit) > kept ? size_t(limit) - kept : 0;
      if (length > room) {
         Log("Toolkit: a paste of %zu characters is cut to %zu: a one-line box holds %d (OneLineTextLimit)\n", length, room,
             limit);
         length = room;
      }
      std::wstring line(pasted.c_str(), length);
      // Replaces one character by one, which keeps the length cut above valid; a "\r\n" inside the
      // text therefore gives two spaces.
      std::replace_if(line.begin(), line.end(), [](wchar_t c) { return c == L'\n' || c == L'\r'; }, L' ');
      replaceSelection(LightweightString<wchar_t>(line.c_str(), unsigned(line.size())));
      return 1;
   }
   // A concealed text (a password) never leaves its box.
   if (!hasSelection() || concealsText())
      return 1;
   const unsigned from = getSelectionStart();
   OS()->shell()->setClipboardText(getString().substr(from, getSelectionEnd() - from));
   // In a read-only box Control-X merely copies.
   if (key == 'X' && editable_)
      replaceSelection(LightweightString<wchar_t>());
   return 1;
}

// Drawing --------------------------------------------------------------------------------------

int TextBoxBase::margin()
{
   return UifStd::getWidgetGap();
}

Zb::Ptr<iFont> TextBoxBase::font() const
{
   return Glib::getDefaultFont(0);
}

// Must give one character for each character of the text: caret, selection and line starts are
// indices into the text but are applied to this string.
LightweightString<wchar_t> TextBoxBase::shownText() const
{
   const LightweightString<wchar_t> text = getString();
   return concealsText() ? LightweightString<wchar_t>(text.size(), L'\u2022') : text;
}

// The result must hold at least one line, even for an empty text, because keepCaretInView and
// indexAt use lines.size() - 1.
std::vector<TextBoxBase::Line> TextBoxBase::layout(const LightweightString<wchar_t>& shown) const
{
   std::vector<Line> lines;
   if (!isMultiLine()) {
      lines.push_back(Line{0, shown.size()});
      return lines;
   }
   for (const ControlLook::Span& span : ControlLook::wrapSpans(shown, font(), width() - 2 * margin()))
      lines.push_back(Line{span.start, span.length});
   return lines;
}

size_t TextBoxBase::lineOf(const std::vector<Line>& lines, unsigned index) const
{
   for (size_t i = lines.size(); i-- > 0;)
      if (lines[i].start <= index)
         return i;
   return 0;
}

void TextBoxBase::keepCaretInView(const LightweightString<wchar_t>& shown, const std::vector<Line>& lines)
{
   const Zb::Ptr<iFont> f = font();
   if (!isMultiLine()) {
      // One pixel is set aside for the caret itself, so it stays visible at the end of the text.
      const int room = std::max(1, width() - 2 * margin() - 1);
      const int caretX = ControlLook::textWidth(shown.substr(0, caret_), f);
      const int whole = ControlLook::textWidth(shown, f);
      // Moves the scroll just far enough: with room 100, scroll 0 and the caret at 250, it becomes
      // 150, which puts the caret at the right edge.
      scrollX_ = std::clamp(scrollX_, std::max(0, caretX - room), caretX);
      // No empty room at the right while text is scrolled out at the left.
      scrollX_ = std::max(0, std::min(scrollX_, whole - room));
      return;
   }
   const int rows = std::max(1, (height() - 2 * margin()) / ControlLook::lineHeight(f));
   const size_t line = lineOf(lines, caret_);
   if (line < firstLine_)
      firstLine_ = line;
   else if (line >= firstLine_ + size_t(rows))
      firstLine_ = line + 1 - size_t(rows);
   firstLine_ = std::min(firstLine_, lines.size() - 1);
}

unsigned TextBoxBase::indexAt(int x, int y)
{
   const LightweightString<wchar_t> shown = shownText();
   const std::vector<Line> lines = layout(shown);
   // Scrolls exactly as draw does before the point is converted, which is why this method is not
   // const.
   keepCaretInView(shown, lines);
   const Zb::Ptr<iFont> f = font();
   size_t line = 0;
   if (isMultiLine()) {
      // y runs upwards, so rows are counted down from the top: height 100, margin 4, y 60 and line
      // height 16 give 36 / 16 = 2, the third visible row. Points above the text fall on the first
      // row.
      const int row = std::max(0, (height() - margin() - y) / ControlLook::lineHeight(f));
      line = std::min(lines.size() - 1, firstLine_ + size_t(row));
   }
   const LightweightString<wchar_t> text = shown.substr(lines[line].start, lines[line].length);
   const int px = std::max(0, x - margin() + (isMultiLine() ? 0 : scrollX_));
   // Without a font nothing can be measured, and the click goes to the end of the line.
   const unsigned within = f ? iFont::lowHalf(f->getCharacterUnderPixel(text, unsigned(px))) : text.size();
   return lines[line].start + std::min(within, text.size());
}

void TextBoxBase::draw()
{
   const Palette p = UifStd::getColourScheme();
   const int w = width(), h = height(), m = margin();
   const bool focused = hasKbdFocus() && isActive();
   if (drawsField())
      ControlLook::drawField(*this, 0, 0, w, h, isActive(), focused);
   const Zb::Ptr<iFont> f = font();
   const LightweightString<wchar_t> shown = shownText();
   const int lineH = ControlLook::lineHeight(f);
   // A focused empty box skips the placeholder and goes on, so that its caret is drawn.
   if (shown.empty() && !focused) {
      const LightweightString<wchar_t> ghost = placeholder();
      const int top = isMultiLine() ? h - m : ControlLook::lineTop(0, h, f);
      drawText(ControlLook::elide(ghost, f, w - 2 * m), m, top, f, p.text(1), 0, 1, 0);
      return;
   }
   const std::vector<Line> lines = layout(shown);
   keepCaretInView(shown, lines);
   const NormalisedRGB ink = p.text(isActive() ? 0 : 1);
   const NormalisedRGB highlight = p.selectionColour(focused ? 0 : 1);
   const int room = w - 2 * m;
   const unsigned selFrom = getSelectionStart(), selTo = getSelectionEnd();
   const size_t rows = isMultiLine() ? size_t(std::max(1, (h - 2 * m) / lineH)) : 1;
   for (size_t i = firstLine_ * (isMultiLine() ? 1 : 0), row = 0; i < lines.size() && row < rows; ++i, ++row) {
      const Line& line = lines[i];
      const LightweightString<wchar_t> text = shown.substr(line.start, line.length);
      const int top = isMultiLine() ? h - m - int(row) * lineH : ControlLook::lineTop(0, h, f);
      std::vector<int> edges;
      if (f)
         f->measure(text, edges);
      // The x position before character `index`, from the line's start: measured edges 7, 14, 20
      // give edge(0) = 0 and edge(2) = 14. An index past the end yields the last edge.
      auto edge = [&](unsigned index) { return index == 0 || edges.empty() ? 0 : edges[std::min<size_t>(index, edges.size()) - 1]; };
      // Only whole characters inside the field are drawn: the text never spills over its edges.
      const int scroll = isMultiLine() ? 0 : scrollX_;
      unsigned first = 0;
      // With edges 7, 14, 20, 26, scroll 10 and room 12, characters 0 and 1 start left of the
      // field and are skipped, character 2 ends at 10 and fits, and character 3 would end at 16
      // and is left out.
      while (first < text.size() && edge(first) < scroll)
         ++first;
      unsigned last = first;
      while (last < text.size() && edge(last + 1) - scroll <= room)
         ++last;
      // The selection: the part of it on this line, within the field.
      const unsigned a = std::max(selFrom, line.start), b = std::min(selTo, line.start + line.length);
      // Filled before the text is drawn, so the characters stay on top of the highlight.
      if (a < b) {
         const int x0 = std::max(0, edge(a - line.start) - scroll), x1 = std::min(room, edge(b - line.start) - scroll);
         if (x1 > x0)
            fillRect(m + x0, top - lineH, m + x1, top, highlight);
      }
      drawText(text.substr(first, last - first), m + edge(first) - scroll, top, f, ink, 0, 1, 0);
      // The caret, on the line holding it.
      if (focused && (editable_ || hasSelection()) && lineOf(lines, caret_) == i) {
         // The caret may stand one pixel into the left margin but not beyond; where it lies past
         // the line's last character, edge holds it at the line's end.
         const int x = std::clamp(m + edge(caret_ - line.start) - scroll, m - 1, w - m);
         fillRect(x, top - lineH, x + 1, top, p.caret());
      }
   }
}
