/*
 * Sizes, fills and runs the toolkit's message boxes: plain messages, status messages and warnings
 * with buttons. A box is measured by calcSize() before it is made, because the constructor wraps
 * the text into labels at the width it is given. A warning then gets its buttons, each wrapped so
 * that it also removes the warning, and showWarning() finally gives it the keyboard. Deletion
 * after a button press is put off to a later turn of the main thread and guarded by an existence
 * stamp.
 */
#include "outside/toolkit/MessageBase.h"

#include "OS/iFont.h"
#include "outside/toolkit/ControlLook.h"
#include "outside/toolkit/DialogueRules.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/HTMLRenderer.h"
#include "outside/toolkit/PanelDrawing.h"
#include "outside/toolkit/TextLabel.h"
#include "outside/toolkit/ToolkitTexts.h"
#include "outside/toolkit/UifStd.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/utility/Journal.h"
#include "outside/utility/StringConversion.h"

#include <algorithm>
#include <string>

namespace {

constexpr int kPad = 12;
constexpr int kMaxTextWidth = 480;
constexpr int kMinWidth = 280;
constexpr int kMinButtonWidth = 80;

// A label 40 wide gets the minimum of 80; one 100 wide gets 100 + 2 * 12 = 124. calcSize() and
// Warn::addButton() both use this, so the room reserved matches the buttons made.
int buttonWidth(const UIString& label)
{
   return std::max(kMinButtonWidth, UifStd::calcTextWidth(label.getString()) + 2 * kPad);
}

// How a message's text fills `width`: the widths of its lines as they show. Marked-up text
// (the lobby's colour and paragraph tags) is measured as the renderer lays it out, so its
// tags take no room.
std::vector<int> lineWidths(const LightweightString<wchar_t>& text, int width, const Zb::Ptr<iFont>& font)
{
   std::vector<int> widths;
   if (HTMLRenderer::isMarkedUp(text)) {
      for (const HTMLRenderer::Line& line : HTMLRenderer::layout(HTMLRenderer::parse(text, UifStd::getColourScheme()), width, font)) {
         int used = 0;
         for (const HTMLRenderer::Run& run : line)
            used += ControlLook::textWidth(run.text, font);
         widths.push_back(used);
      }
      // Marked-up text without any line still counts as one empty line, so the box keeps a row for
      // it.
      if (widths.empty())
         widths.push_back(0);
   } else {
      for (const LightweightString<wchar_t>& line : PanelDrawing::wrapText(text, width, font))
         widths.push_back(ControlLook::textWidth(line, font));
   }
   return widths;
}

} // namespace

MessageBase::MessageBase(const UIString& title, const UIString& text, const GlobCreationInfo& info)
   : Glob(info), title_(title), text_(text)
{
   layoutText();
}

// calcSize() reckons the strip by the same rule, before a box exists; the two must change
// together.
int MessageBase::titleStripHeight() const
{
   return title_.getString().empty() ? 0 : UifStd::getRowHeight() + 4;
}

// Text wraps at 480, but the title and the row of buttons do not wrap and can push the width
// further. For example, with a row height of 20, a title, two lines and buttons give 24 + 12 + 40
// + 32 + 12 = 120 in height.
XY<int> MessageBase::calcSize(const UIString& title, const UIString& text, const std::vector<UIString>& buttons)
{
   const Zb::Ptr<iFont> font = Glib::getDefaultFont(0);
   const int row = UifStd::getRowHeight();
   const std::vector<int> lines = lineWidths(text.getString(), kMaxTextWidth, font);
   int width = kMinWidth;
   for (int line : lines)
      width = std::max(width, line + 2 * kPad);
   width = std::max(width, ControlLook::textWidth(title.getString(), font) + 2 * kPad);
   int buttonsWidth = 0;
   for (const UIString& label : buttons)
      buttonsWidth += buttonWidth(label) + UifStd::getWidgetGap();
   width = std::max(width, buttonsWidth + 2 * kPad);
   const int strip = title.getString().empty() ? 0 : row + 4;
   const int height = strip + kPad + int(lines.size()) * row + (buttons.empty() ? 0 : kPad + row) + kPad;
   return XY<int>(width, height);
}

void MessageBase::layoutText()
{
   // A label may have been deleted elsewhere in the meantime, so each pointer is checked before it
   // is deleted.
   for (TextLabel* label : labels_)
      if (is_good_glob_ptr(label))
         delete label;
   labels_.clear();
   const int row = UifStd::getRowHeight();
   // Takes off the same padding that calcSize() added, so a box sized there has room for at least
   // the widest line it measured.
   const int textWidth = std::max(1, width() - 2 * kPad);
   int top = height() - titleStripHeight() - kPad;
   if (HTMLRenderer::isMarkedUp(text_.getString())) {
      // One label shows it all: it lays the marked-up text out in its styles itself.
      const int lines = int(lineWidths(text_.getString(), textWidth, Glib::getDefaultFont(0)).size());
      auto* label = createChild<TextLabel>(GlobCreationInfo(textWidth, lines * row), nullptr, text_);
      label->setIdString("Text");
      label->setPos(kPad, top - lines * row);
      labels_.push_back(label);
      return;
   }
   const auto lines = PanelDrawing::wrapText(text_.getString(), textWidth, Glib::getDefaultFont(0));
   for (size_t i = 0; i < lines.size(); ++i) {
      GlobCreationInfo info(textWidth, row);
      auto* label = createChild<TextLabel>(info, nullptr, UIString(lines[i]));
      // The lines are named "Text", "Text2", "Text3" and so on, from the top down.
      label->setIdString(LightweightString<char>(i == 0 ? std::string("Text").c_str() : ("Text" + std::to_string(i + 1)).c_str()));
      // A position is the label's lower left corner, hence one row below the running top.
      label->setPos(kPad, top - row);
      top -= row;
      labels_.push_back(label);
   }
}

void MessageBase::layoutButtons(const std::vector<Glob*>& buttons)
{
   int right = width() - kPad;
   // Goes from the last button to the first, so the last one sits at the right padding. In a box
   // 300 wide with a gap of 8, buttons 80 and 100 wide land at x 100 and 188.
   for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
      (*it)->setPos(right - (*it)->width(), kPad);
      right -= (*it)->width() + UifStd::getWidgetGap();
   }
}

void MessageBase::draw()
{
   PanelDrawing::drawPanel(*this, title_.getString(), titleStripHeight());
}

MessageBase::~MessageBase() = default;

void MessageBase::registerUIThemeParams()
{
   Journal::record("MessageBase::registerUIThemeParams");
}

StatusMessage::InitArgs::InitArgs(const UIString& title, const UIString& message, int32_t relativity)
   : title(title), message(message), relativity(relativity)
{
   const XY<int> size = calcSize(message, relativity, 40);
   width = size.x;
   height = size.y;
}

StatusMessage::StatusMessage(const InitArgs& args) : MessageBase(args.title, args.message, args)
{
}

XY<int> StatusMessage::calcSize(const UIString& message, int32_t, int buttonChars)
{
   // Each button as wide as half the characters of an average width.
   const std::wstring chars(size_t(std::max(0, buttonChars) / 2), L'n');
   const std::vector<UIString> buttons{UIString(chars.c_str()), UIString(chars.c_str())};
   return MessageBase::calcSize(UIString(L"10/10"), message, buttons);
}

int StatusMessage::calcDefaultWidth()
{
   return kMaxTextWidth + 2 * kPad;
}

StatusMessage::~StatusMessage() = default;

StatusMessage* StatusMessage::make(const UIString& text, double)
{
   Journal::record("StatusMessage::make", {std::string(toUTF8(text.getString()).c_str())});
   // The 24 added equals the padding layoutText() takes off, which leaves the text its full
   // measured width; short texts still get a box 400 wide.
   GlobCreationInfo info(std::max(400, UifStd::calcTextWidth(text.getString()) + 24), 2 * UifStd::getRowHeight());
   info.placement = Glob::Centre(0, 0, GlobPlacement::eCentreOnRoot);
   auto* message = new StatusMessage(UIString(), text, info);
   message->setIdString("StatusMessage");
   return message;
}

void StatusMessage::registerUIThemeParams()
{
   Journal::record("StatusMessage::registerUIThemeParams");
}

Warn::~Warn()
{
   // The keyboard goes back only if the warning still has it; a focus that has since moved
   // elsewhere is left alone. The earlier holder may be gone by now, in which case nobody claims
   // it.
   if (hasKbdFocus())
      if (Glob* previous = previousFocus_.get())
         previous->claimKbdFocus();
}

// If a text field has the focus and warnings A and then B open, both remember the field, so
// closing A first does not leave B pointing at a warning that is gone.
void Warn::takeKeyboard()
{
   Glob* focus = get_kbd_focus();
   // A warning shown while another one is being answered gives the keyboard back to where
   // that one took it from.
   if (auto* answered = dynamic_cast<Warn*>(focus); answered && answered != this && is_good_glob_ptr(answered))
      focus = answered->previousFocus_.get();
   // A repeated call finds this warning in focus and keeps the holder remembered before.
   if (focus != this && is_good_glob_ptr(focus))
      previousFocus_.set(focus);
   claimKbdFocus();
}

int Warn::handleEvent(Event& event)
{
   // Keys held with Control or Command (the program's own keys) go on as before.
   if (!isKeyPressEvent(event) || (event.keyboard_.modifiers & (KeyEvent::eControl | KeyEvent::eCommand)))
      return MessageBase::handleEvent(event);
   const uint32_t key = event.keyboard_.key;
   const std::vector<Button*> buttons = getButtons();
   // Return (or Enter) answers a notice; a question waits for a button or Escape.
   if ((key == 13 || key == 3) && buttons.size() == 1)
      buttons.front()->activate();
   // Other key presses without those modifiers end here as well and are not passed to the base.
   return 1;
}

void Warn::registerUIThemeParams()
{
   Journal::record("Warn::registerUIThemeParams");
}

namespace {

// Runs a button's own callback, then removes the warning on a later turn (the button
// belongs to it, and is still running).
class WarnButtonCallback : public iCallbackBase<int, NotifyMsg>
{
public:
   // The stamp is taken now: the button's own callback may delete the warning.
   WarnButtonCallback(Warn* warn, const WidgetCallback& callback) : warn_(warn), check_(warn->idStamp()), callback_(callback) {}

   int execute(const NotifyMsg&) override
   {
      callback_.execute();
      executeInMainThread(Zb::Ptr<iExecutableAction>(new Remove(warn_, check_)));
      return 0;
   }

private:
   // Holds its own copies of the pointer and the stamp, since the button callback that queued it
   // does not outlive the warning's button by any promise.
   class Remove : public iExecutableAction
   {
   public:
      Remove(Warn* warn, const EventHandlerExistenceCheck& check) : warn_(warn), check_(check) {}
      void execute() override
      {
         // Two presses before the turn comes queue two removals: the first deletes the warning,
         // the second finds the stamp gone and does nothing.
         if (check_.exists())
            delete warn_;
      }

   private:
      Warn* warn_;
      EventHandlerExistenceCheck check_;
   };

   Warn* warn_;
   EventHandlerExistenceCheck check_;
   WidgetCallback callback_;
};

// The std::string is built while the converted temporary still lives, so callers get a copy they
// can keep.
std::string utf8(const LightweightString<wchar_t>& text)
{
   return toUTF8(text).c_str();
}

} // namespace

Button* Warn::addButton(const UIString& label, const WidgetCallback& callback)
{
   GlobCreationInfo info(buttonWidth(label), UifStd::getRowHeight());
   Button* button = createChild<Button>(info, nullptr, label);
   // Wrapping the callback makes every button close the warning, including one such as the folder
   // warning's, which is given an empty callback.
   button->setCallback(WidgetCallback(Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new WarnButtonCallback(this, callback)), {}));
   // The new button is already a child here, so all of them are placed afresh and the earlier ones
   // make room.
   const std::vector<Button*> all = getButtons();
   layoutButtons(std::vector<Glob*>(all.begin(), all.end()));
   return button;
}

// Cancelling counts as pressing the last button, callback included, so the answer that declines
// must be added last. On a notice with one button it presses that button; without buttons the
// warning is simply removed.
void Warn::cancel()
{
   const std::vector<Button*> buttons = getButtons();
   if (buttons.empty())
      requestDeletion(this);
   else
      buttons.back()->activate();
}

std::vector<Button*> Warn::getButtons() const
{
   std::vector<Button*> buttons;
   for (Glob* child : children())
      if (Button* button = dynamic_cast<Button*>(child))
         buttons.push_back(button);
   return buttons;
}

Warn* Warn::folderCreationFailure(const LightweightString<wchar_t>& folder, Glob*)
{
   Journal::record("Warn::folderCreationFailure", {utf8(folder)});
   const XY<int> size = MessageBase::calcSize(UIString(L"Folder"), UIString(folder), {UIString(ToolkitTexts::kOkAnswer)});
   GlobCreationInfo info(size.x, size.y);
   info.placement = Glob::Centre(0, 0, 2);
   Warn* warn = new Warn(UIString(L"Folder"), UIString(folder), info);
   warn->addButton(UIString(ToolkitTexts::kOkAnswer), WidgetCallback());
   DialogueRules::setCancellable(warn, [warn] { warn->cancel(); });
   return warn;
}

// The order of buttons matters: they appear from left to right as listed, and the last is the one
// cancel() presses.
Warn* showWarning(const UIString& title, const UIString& text, const std::vector<std::pair<UIString, WidgetCallback>>& buttons)
{
   std::vector<UIString> labels;
   for (const auto& button : buttons)
      labels.push_back(button.first);
   // The labels are measured before any button exists, as the constructor lays the text out at
   // once in the size it gets.
   const XY<int> size = MessageBase::calcSize(title, text, labels);
   GlobCreationInfo info(size.x, size.y);
   info.placement = Glob::Centre(0, 0, 2);
   Warn* warn = new Warn(title, text, info);
   warn->setIdString("Warn");
   for (const auto& [label, callback] : buttons)
      warn->addButton(label, callback);
   DialogueRules::setCancellable(warn, [warn] { warn->cancel(); });
   warn->takeKeyboard();
   return warn;
}

// Differs from showWarning() only in the journal entry it leaves first.
Warn* make_warn(const UIString& title, const UIString& text, const std::vector<std::pair<UIString, WidgetCallback>>& buttons)
{
   Journal::record("make_warn", {utf8(title.getString()), utf8(text.getString())});
   return showWarning(title, text, buttons);
}

void Warn::fileWriteFailure(const LightweightString<wchar_t>& path, Glob*)
{
   Journal::record("Warn::fileWriteFailure", {toUTF8(path).c_str()});
   LightweightString<wchar_t> text(L"Could not write ");
   text += path.c_str();
   // Passes the sentence on to makeMessage rather than building a warning here; for a path "/a/b"
   // it reads "Could not write /a/b".
   makeMessage(UIString(text));
}
