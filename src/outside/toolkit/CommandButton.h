#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "misc/UIString.h"
#include "outside/toolkit/Button.h"

// A labelled button that runs a command of the command map by name when activated (the
// command's own context: no target). A callback set on it (setCallback) takes the place of
// the command. A name the command map does not know runs nothing.
class TOOLKIT_API CommandButton : public Button
{
public:
   class TOOLKIT_API InitArgs : public GlobCreationInfo
   {
   public:
      // The label, the command's name, the widget the command is meant for (kept; null for
      // none), a second command name (kept for the editor; empty here), and the size.
      InitArgs(const UIString& label, const LightweightString<char>& command, Glob* target,
               const LightweightString<char>& secondCommand, int w, int h);
      UIString label;
      LightweightString<char> command;
      Glob* target = nullptr;
      LightweightString<char> secondCommand;
   };

   explicit CommandButton(const InitArgs& args);
   ~CommandButton() override;

   const LightweightString<char>& getCommand() const { return command_; }
   const LightweightString<char>& getSecondCommand() const { return secondCommand_; }

private:
   int runCommand(const NotifyMsg& message);

   LightweightString<char> command_;
   LightweightString<char> secondCommand_;
};
