/*
 * Ties a button's activation to a named command: the constructor installs runCommand as the
 * button's callback, and runCommand looks up the stored name at each activation.
 */
#include "outside/toolkit/CommandButton.h"

#include "outside/utility/CommandMap.h"

CommandButton::InitArgs::InitArgs(const UIString& text, const LightweightString<char>& name, Glob* widget,
                                  const LightweightString<char>& second, int w, int h)
   : GlobCreationInfo(w, h), label(text), command(name), target(widget), secondCommand(second)
{
}

CommandButton::CommandButton(const InitArgs& args)
   : Button(args.label, args), command_(args.command), secondCommand_(args.secondCommand)
{
   setIdString("CommandButton");
   // Goes through the same setCallback that callers use, so a later call there replaces
   // runCommand.
   setCallback(WidgetCallback(
      Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new MethodCallback<CommandButton, NotifyMsg, int>(this, &CommandButton::runCommand)),
      LightweightString<char>()));
}

CommandButton::~CommandButton() = default;

int CommandButton::runCommand(const NotifyMsg&)
{
   // A button without a command name does nothing when activated.
   if (!command_.empty())
      CommandMap::instance()->callCommand(command_, Cmd::Context());
   return 0;
}
