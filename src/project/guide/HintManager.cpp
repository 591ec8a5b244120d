#include "project/guide/HintManager.h"

#include "Zb/Callback.h"
#include "misc/ResourceStrings.h"
#include "outside/editing/Edit.h"
#include "outside/editing/ProjectFilterManager.h"
#include "outside/editing/Vob.h"
#include "outside/editing/VobManager.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/Journal.h"
#include "outside/utility/KeyToString.h"
#include "outside/utility/KeybindingManager.h"

#include "OS/iEventHandler.h"

HintManager* HintManager::instance()
{
   // Every call is journalled, not only the first: a process may start up more than once in
   // tests, and each start-up makes the call.
   Journal::record("HintManager::instance");
   static HintManager manager;
   return &manager;
}

HintManager::HintManager()
{
   // The action listener runs at once when the action is recorded on the user-interface
   // thread; the focus listener always waits for the next turn there.
   guards_.push_back(GlobManager::instance()->addListener(makeUIThreadCallback(this, &HintManager::handleUIAction, true),
                                                          GlobManager::uiActionType()));
   guards_.push_back(VobManager::machineNotifier().addListener(
      makeConditionalUIThreadCallback(this, &HintManager::handleFocusChange, &HintManager::focusHintPending, false), VobManager::focusChangeMsgType_));
   Shutdown::addCallback(&HintManager::shutdown, 100);
}

HintManager::~HintManager()
{
   // Registrations end with the guards; a dialogue still up is left to the toolkit, which
   // may be gone by now at process exit.
   dialogue_.clear();
}

int HintManager::focusHintPending(const NotifyMsg&)
{
   // Preferences are safe to read on the notifying thread.
   return getHintsEnabled() && !Hint(UIString(), fourCC("IMDO")).hasBeenIssued() ? 1 : 0;
}

bool HintManager::getHintsEnabled() const
{
   return prefs().getPreference("UI : Show hints", true);
}

void HintManager::setHintsEnabled(bool enabled, bool reset)
{
   prefs().setPreference("UI : Show hints", enabled);
   if (!reset)
      return;
   for (const auto& [key, value] : prefs().getAVPairs())
      if (Hint::isHintID(key))
         prefs().removePreference(key);
}

bool HintManager::issueHint(const Hint& hint, const WidgetPosition& position)
{
   if (!getHintsEnabled() || hint.hasBeenIssued() || hint.getText().getString().empty())
      return false;
   if (position.relativity != eNotRelative && !position.anchor)
      return false;
   HintWindow::make(hint, position);
   return true;
}

WidgetPosition HintManager::makePosition(const iWidgetLocator::LogicalWidget& located, eWidgetRelativity relativity,
                                         uint16_t gap)
{
   WidgetPosition position;
   if (!located.glob)
      return position;
   position.relativity = relativity;
   position.anchor = located.glob;
   position.gap = gap;
   for (int i = 0; i < 4; ++i)
      position.region[i] = located.region[i];
   return position;
}

UIString HintManager::join(const std::vector<UIString>& texts)
{
   LightweightString<wchar_t> text;
   for (const UIString& element : texts) {
      if (!text.empty())
         text += L"\n\n";
      text += element.getString().c_str();
   }
   return UIString(text);
}

LightweightString<wchar_t> HintManager::makePrefsSpecific(ResId id, const LightweightString<char>& command)
{
   const std::vector<ComplexKeyboardEvent> keys = KeybindingManager::instance()->getKeysAssignedToCommand(command);
   if (keys.empty())
      return LightweightString<wchar_t>();
   // A bare modifier entry (no key, the Command bit without Control) names no key to press.
   constexpr uint32_t modifiers = KeyEvent::eCommand | KeyEvent::eShift | KeyEvent::eControl | KeyEvent::eOption;
   const auto bare = [](const ComplexKeyboardEvent& key) {
      return (key.key_ & ~modifiers) == 0 && !(key.key_ & KeyEvent::eControl) && (key.key_ & KeyEvent::eCommand);
   };
   ComplexKeyboardEvent chosen = keys.front();
   if (keys.size() >= 2)
      for (const ComplexKeyboardEvent& key : keys)
         if (!bare(key)) {
            chosen = key;
            break;
         }
   return resourceStrW(id).substitute(LightweightString<wchar_t>(L"$KEY$"), keyToString(chosen));
}

bool HintManager::isEmptyProject()
{
   const Zb::Ptr<BinData> results = ProjectFilterManager::instance()->getFilterResults(LogsFilter::getBinID(1));
   if (!results)
      return false;
   return results->numItems(0) == 0;
}

int HintManager::handleUIAction(const NotifyMsg& message)
{
   if (!getHintsEnabled() || dialogue_.valid())
      return 0;
   const Zb::Ptr<GlobManager::UIActionEvent> event = message.getData<GlobManager::UIActionEvent>();
   if (!event)
      return 0;
   handleAction(uint32_t(event->action_), event->position_);
   return 0;
}

void HintManager::shutdown(Shutdown::eExitType)
{
   HintWindow::shutdown();
}
