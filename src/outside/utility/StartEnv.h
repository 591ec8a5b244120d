#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"

#include <vector>

// The command-line parser. Arguments are wide texts; an option is an argument that begins
// with '-', and its value is the argument after it. Option names are compared exactly.
//
// usage() declares the command line the program expects: a text listing the options it
// knows, each a name optionally followed by a placeholder in angle brackets that says it
// takes a value ("-server -transcode <format> -in <filename>"), the least and the most
// number of arguments after the program's name (a negative most: no upper limit), and the
// program's identifier for the usage message. Options the text does not list are accepted; the program may ask for them
// later with arg().
//
// The process's parser is the one the program built last (programEnv()). Once usage() has
// been declared a parser only reads its own copies, so any thread may ask it.
class UTILITY_API StartEnv
{
public:
   using WString = LightweightString<wchar_t>;

   // Records the arguments (argv[0] is the program) and the environment block (may be
   // null), places the argument iterator after the program's name and calls init(). The
   // new parser becomes the process's parser until it is destroyed.
   StartEnv(int argc, wchar_t** argv, wchar_t** env);
   ~StartEnv();
   StartEnv(const StartEnv&) = delete;
   StartEnv& operator=(const StartEnv&) = delete;

   // Copies the recorded arguments; argument pointers may be released afterwards.
   void init();

   // When set (the default) a command line that usage() rejects also asks for the help
   // exit with the error text (see setExitHook in Framework.h); the program clears it to
   // log the error and go on.
   bool exitOnUsageError_ = true;

   // Declares the usage; returns the error text, empty when the command line is
   // acceptable. Errors: fewer than minArgs or more than maxArgs arguments after the
   // program's name, a declared option that takes a value given last or followed by
   // another option.
   WString usage(const WString& text, int minArgs, int maxArgs, const WString& identifier);
   WString usage(const wchar_t* text, int minArgs, int maxArgs, const wchar_t* identifier)
   {
      return usage(WString(text), minArgs, maxArgs, WString(identifier));
   }

   // "Usage: " + identifier + " " + text + "\n" of the last usage() call; before one, the
   // program's name alone.
   WString usageMsg() const;

   // Whether the option is on the command line.
   bool arg(const WString& name) const;
   bool arg(const char* name) const;
   bool arg(const wchar_t* name) const { return arg(WString(name)); }

   // The value after the option; empty when the option is absent or is the last argument.
   WString optionArg(const WString& name) const;
   WString optionArg(const char* name) const;
   WString optionArg(const wchar_t* name) const { return optionArg(WString(name)); }

   // Writes the usage message to the log; with exitAfter, then asks for the help exit
   // (see setExitHook in Framework.h: by default the process ends).
   void helpMessage(bool exitAfter) const;

   // The arguments after the program's name, in order.
   const std::vector<WString>& args() const { return args_; }
   // The program's name (argv[0]); empty when there was none.
   const WString& programName() const { return program_; }

   // The next argument of the iterator (empty at the end), and whether one remains.
   WString nextArg();
   bool moreArgs() const { return position_ < args_.size(); }

   // The process's parser: the last one built that still exists, else an empty one.
   static StartEnv& programEnv();

private:
   StartEnv();
   // Index of name among the arguments; -1 when absent.
   int find(const WString& name) const;

   int argc_;
   wchar_t** argv_;
   wchar_t** env_;
   WString program_;
   std::vector<WString> args_;
   size_t position_ = 0;
   WString usageText_;
   WString identifier_;
};
