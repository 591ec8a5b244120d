/*
 * Asks for a frame count and moves the play machine's current time by that many frames. A static
 * handle holds the one panel, so create() acts as a toggle. The button and a commit in the text
 * box send the same message, which handleEvent passes to handleMessageEvent; there the text is
 * parsed, the view is moved and the size is stored as a preference. The next panel starts with
 * that stored size in its box.
 */
#include "uif/uifbind/NudgePanel.h"

#include "misc/ResourceStrings.h"
#include "outside/editing/Vob.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/Event.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/TextBox.h"
#include "outside/toolkit/ToolkitTexts.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/StringConversion.h"
#include "project/texts/EditorTexts.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

const char* const kDoItMsg = "StandardPanel::doIt";

GlobHandle<NudgePanel>& handle()
{
   // Built on the first call, so it does not depend on the order in which static objects are
   // initialised.
   static GlobHandle<NudgePanel> nudgePanel;
   return nudgePanel;
}

} // namespace

NudgePanel::InitArgs::InitArgs(eDirection direction)
   : StandardPanel::InitArgs(7 * UifStd::getRowHeight() + 16, 2 * UifStd::getRowHeight() + 40), direction_(direction)
{
}

void NudgePanel::create(eDirection direction)
{
   if (inLobby())
      return;
   if (handle().valid()) {
      handle().deleteGlob();
      return;
   }
   InitArgs args(direction);
   args.placement = Glob::Centre(0, 0, 2);
   handle().set(GlobManager::create<NudgePanel>(args));
}

NudgePanel* NudgePanel::openPanel()
{
   return handle().get();
}

NudgePanel::NudgePanel(const InitArgs& args) : StandardPanel(args), direction_(args.direction_)
{
   setIdString("NudgePanel");
   setResizable(false);
   setTitle(resourceStrW(direction_ == eForwards ? EditorTexts::kNudgeForwards : EditorTexts::kNudgeBackwards));
   const Zb::Rectangle<int> area = getUserArea();
   const GlobCreationInfo row(area.x1 - area.x0, UifStd::getRowHeight());
   textBox_ = createChild<TextBox>(row, Glob::UserTopLeft(0, 0));
   textBox_->setIdString("NudgeFrames");
   textBox_->setCharacters(L"0123456789", 1);
   textBox_->requestCallback(kDoItMsg, this, TextBox::kCommitEvent);
   textBox_->setEditable(true);
   textBox_->setCaption(paddedResourceStrW(EditorTexts::kNudge, L"[", L"]"));
   doIt_ = createChild<Button>(row, Glob::UserBottomLeft(0, 0), UIString(ToolkitTexts::kOkAnswer));
   doIt_->requestCallback(kDoItMsg, this);
   const int size = prefs().getPreference("Nudge : Size", 0);
   // Zero stands for no stored size and leaves the box empty. The handler does not store zero
   // either.
   if (size != 0)
      textBox_->setString(UIString(Zb::WStringFromInteger(size)));
   textBox_->claimKbdFocus();
}

NudgePanel::~NudgePanel() = default;

int NudgePanel::handleEvent(Event& event)
{
   if (event.type_ == eMessageEvent)
      return handleMessageEvent(event.message_, nullptr) ? 1 : 0;
   return StandardPanel::handleEvent(event);
}

bool NudgePanel::handleMessageEvent(const LightweightString<char>& message, Glob*)
{
   if (message != kDoItMsg)
      return false;
   Zb::Ptr<Vob> view = Vob::getPlayMachine();
   if (view && view->getEdit()) {
      const LightweightString<char> text = toUTF8(textBox_->getString());
      errno = 0;
      // Empty text parses to 0 and so nudges nothing. The lower bound is -INT_MAX rather than
      // INT_MIN because n is negated below, and -INT_MIN does not fit an int.
      const long long n = std::strtoll(text.c_str(), nullptr, 10);
      // A number that does not fit 32 bits nudges nothing.
      if (n != 0 && errno == 0 && n <= INT_MAX && n >= -INT_MAX) {
         const int frames = direction_ == eForwards ? int(n) : -int(n);
         // The delta is frames times the length of one cel: 5 entered in a backwards panel at a
         // resolution of 0.04 gives -5 * 0.04 = -0.2.
         view->setCurrentTimeTrimDelta(frames * view->getEdit()->getCelResolution(), false, true);
         prefs().setPreference("Nudge : Size", int(n < 0 ? -n : n));
      }
   }
   // Reached even when there was no view, no edit or no usable number, so confirming an empty box
   // still dismisses the panel.
   sendMsg(this, this, "poot");
   return true;
}
