/*
 * Filters typed keys, lets the text-editing base act on the accepted ones and reports the result.
 * handleKeyboardEvent is the centre: the sets from setCharacters decide which printable keys pass,
 * TextBoxBase edits the text or records a commit, then the requested message and the callbacks go
 * out. type feeds it character by character. The multi-line classes build on this, and
 * MultiLineTextBox turns key events away before they get there.
 */
#include "outside/toolkit/TextBox.h"

#include "outside/toolkit/Event.h"
#include "outside/toolkit/GlobMessages.h"

#include <cwchar>

TextBox::TextBox(const GlobCreationInfo& info) : TextBoxBase(info, true)
{
}

TextBox::~TextBox() = default;

void TextBox::setCallback(eEvent event, const WidgetCallback& callback)
{
   (event == eEntered ? entered_ : typed_) = callback;
}

void TextBox::setCaption(const LightweightString<wchar_t>& caption)
{
   caption_ = caption;
   redraw();
}

void TextBox::setGhostLabel(const UIString& ghost)
{
   ghost_ = ghost;
   redraw();
}

LightweightString<wchar_t> TextBox::placeholder() const
{
   const LightweightString<wchar_t> ghost = ghost_.getString();
   return ghost.empty() ? caption_ : ghost;
}

void TextBox::setCharacters(const LightweightString<wchar_t>& characters, int mode)
{
   // Each call sets one filter and clears the other, so both never hold at once; a mode other than
   // 1 or 2 clears both.
   characters_ = mode == 1 ? characters : LightweightString<wchar_t>();
   refused_ = mode == 2 ? characters : LightweightString<wchar_t>();
}

void TextBox::requestCallback(const LightweightString<char>& message, Glob* target, int event)
{
   if (event != kCommitEvent)
      return;
   message_ = message;
   target_.set(target);
}

int TextBox::handleKeyboardEvent(unsigned key)
{
   // Backspace (8) and Return (13) are not printable and skip the filters: with the digits as the
   // set in mode 1, 'a' is turned away while backspace still works.
   const bool printable = key >= 0x20 && key != 0x7F && key < 0x110000;
   if (printable && !characters_.empty() && !std::wcschr(characters_.c_str(), wchar_t(key)))
      return 0; // not the box's: it goes on to the parents and the key bindings
   if (printable && !refused_.empty() && std::wcschr(refused_.c_str(), wchar_t(key)))
      return 0;
   const int answer = TextBoxBase::handleKeyboardEvent(key);
   const bool committed = answer && key == 13;
   // The base has already counted this commit; answering 0 just lets the Return travel on.
   if (committed && message_.empty() && entered_.empty())
      return 0; // committed, and left to the panel (its default button)
   if (committed && !message_.empty() && target_.valid())
      sendMsg(target_.get(), this, message_);
   if (answer) {
      // Runs a copy, so a callback that calls setCallback does not replace the object being
      // executed.
      const WidgetCallback callback = committed ? entered_ : typed_;
      callback.execute();
   }
   return answer;
}

void TextBox::type(const LightweightString<wchar_t>& text)
{
   for (size_t i = 0; i < text.size(); ++i)
      handleKeyboardEvent(unsigned(text[i]));
}

ScrollableMultiLineTextBox::~ScrollableMultiLineTextBox() = default;

int ScrollableMultiLineTextBox::calcHeightForLines(int lines, int fontSize, int gap)
{
   // 3 lines of size 12 with gap 2 need 3 * 14 + 2 = 44.
   return lines * (fontSize + gap) + gap;
}

namespace {

LightweightString<wchar_t> joinLines(const std::vector<LightweightString<wchar_t>>& lines)
{
   LightweightString<wchar_t> text;
   for (size_t i = 0; i < lines.size(); ++i)
      text = i == 0 ? lines[i] : text + L"\n" + lines[i];
   return text;
}

} // namespace

MultiLineTextBox::MultiLineTextBox(const std::vector<LightweightString<wchar_t>>& lines, const GlobCreationInfo& info)
   : ScrollableMultiLineTextBox(info)
{
   setString(UIString(joinLines(lines)));
}

MultiLineTextBox::~MultiLineTextBox() = default;

int MultiLineTextBox::calcHeightForLines(int lines, int fontSize)
{
   return ScrollableMultiLineTextBox::calcHeightForLines(lines, fontSize, 0);
}

int MultiLineTextBox::handleEvent(Event& event)
{
   // Shown, not edited: typing is left to the widgets around.
   if (event.type_ == eKeyPress || event.type_ == eKeyText || event.type_ == eKeyRelease)
      return 0;
   return ScrollableMultiLineTextBox::handleEvent(event);
}
