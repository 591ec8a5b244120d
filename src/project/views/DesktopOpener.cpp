/*
 * Passes an address or path to the OS shell along with a function that takes the shell's answer. A
 * negative answer queues an action for the main thread, which builds the message and shows it; a
 * positive one does nothing more.
 */
#include "project/views/DesktopOpener.h"

#include "OS/iOperatingSystem.h"
#include "OS/iShell.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/UIThreadCallback.h"

#include <cwchar>
#include <functional>

namespace {

class NotShownMessage : public iExecutableAction
{
public:
   NotShownMessage(const LightweightString<wchar_t>& address, ResId text) : address_(address), text_(text) {}
   void execute() override
   {
      // The text is looked up when the message is shown, not when the request is made.
      LightweightString<wchar_t> text = resourceStrW(text_);
      static const wchar_t pattern[] = L"$ADDRESS$";
      text.substitute(pattern, unsigned(std::wcslen(pattern)), address_.c_str(), unsigned(address_.size()));
      makeMessage(UIString(text));
   }

private:
   LightweightString<wchar_t> address_;
   ResId text_;
};

std::function<void(bool)> tellWhenNotShown(const LightweightString<wchar_t>& address, ResId notShown)
{
   // Address and text id are captured by value, because the answer may come after the caller's
   // strings have gone.
   return [address, notShown](bool shown) {
      if (!shown)
         executeInMainThread(Zb::Ptr<iExecutableAction>(new NotShownMessage(address, notShown)));
   };
}

} // namespace

void DesktopOpener::view(const LightweightString<wchar_t>& address, ResId notShown)
{
   OS()->shell()->viewDocumentThen(address, tellWhenNotShown(address, notShown));
}

void DesktopOpener::reveal(const LightweightString<wchar_t>& path, ResId notShown)
{
   OS()->shell()->revealFilesThen({path}, tellWhenNotShown(path, notShown));
}
