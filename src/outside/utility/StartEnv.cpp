/*
 * Copies the command line into owned texts, checks it against a declared usage text and answers
 * questions about options. Both the usage check and the option queries look names up with find, by
 * exact comparison. Live parsers are listed under a lock, so programEnv can give the newest one,
 * or an empty parser when the list is empty. Usage errors are returned and, if exitOnUsageError_
 * is set, also passed to requestExit.
 */
#include "outside/utility/StartEnv.h"

#include "Zb/CriticalSection.h"
#include "outside/utility/Framework.h"
#include "outside/utility/Log.h"
#include "outside/utility/StringConversion.h"

#include <algorithm>

namespace {

// The parsers that exist, oldest first; the newest is the process's.
struct LiveParsers
{
   CriticalSection lock;
   std::vector<StartEnv*> parsers;
};

LiveParsers& live()
{
   // Allocated once and not deleted, so a parser destroyed late in the process still finds the
   // lock and the list.
   static LiveParsers* const l = new LiveParsers;
   return *l;
}

// "-x" and longer: an option; "-" alone is a value (by custom, standard input).
bool isOption(const WString& text)
{
   return text.size() > 1 && text[0] == L'-';
}

struct Declared
{
   WString name;
   WString placeholder; // empty: the option takes no value
};

std::vector<Declared> declaredOptions(const WString& text)
{
   std::vector<WString> words;
   WString word;
   for (const wchar_t ch : text) {
      if (ch == L' ' || ch == L'\t' || ch == L'\n') {
         if (!word.empty())
            words.push_back(word);
         word = WString();
      } else {
         word.push_back(ch);
      }
   }
   // The last word has no blank after it, so the loop has not stored it yet.
   if (!word.empty())
      words.push_back(word);
   std::vector<Declared> options;
   // For "-server -transcode <format>" this gives -server with no placeholder and -transcode with
   // "<format>". Words that are neither options nor directly behind one are passed over.
   for (size_t i = 0; i < words.size(); ++i) {
      if (!isOption(words[i]))
         continue;
      Declared option{words[i], WString()};
      if (i + 1 < words.size() && words[i + 1][0] == L'<')
         option.placeholder = words[i + 1];
      options.push_back(option);
   }
   return options;
}

} // namespace

StartEnv::StartEnv(int argc, wchar_t** argv, wchar_t** env)
   : argc_(argc), argv_(argv), env_(env)
{
   // The arguments are copied before the parser is listed, so another thread cannot get it from
   // programEnv half filled.
   init();
   LiveParsers& l = live();
   CriticalSectionScope hold(l.lock);
   l.parsers.push_back(this);
}

StartEnv::StartEnv() : argc_(0), argv_(nullptr), env_(nullptr) {}

StartEnv::~StartEnv()
{
   LiveParsers& l = live();
   CriticalSectionScope hold(l.lock);
   // Removes this parser wherever it stands, as parsers need not be destroyed in reverse order of
   // creation.
   l.parsers.erase(std::remove(l.parsers.begin(), l.parsers.end(), this), l.parsers.end());
}

void StartEnv::init()
{
   // Starts from nothing, so a second call replaces the arguments and rewinds nextArg instead of
   // appending.
   program_ = WString();
   args_.clear();
   position_ = 0;
   if (argv_) {
      // Stops at argc_ or at a null pointer, whichever comes first.
      for (int i = 0; i < argc_ && argv_[i]; ++i) {
         if (i == 0)
            program_ = argv_[i];
         else
            args_.push_back(WString(argv_[i]));
      }
   }
}

WString StartEnv::usage(const WString& text, int minArgs, int maxArgs, const WString& identifier)
{
   usageText_ = text;
   identifier_ = identifier;

   WString errors;
   const int count = int(args_.size());
   // Option values count as arguments too: "-in a.mov" counts as 2. With limits 1 and 3, four
   // arguments give "Expected from 1 to 3 arguments, 4 given".
   if (count < minArgs || (maxArgs >= 0 && count > maxArgs)) {
      const WString range = maxArgs < 0 ? WString(L"at least ") + Zb::WStringFromInteger(minArgs)
                                        : WString(L"from ") + Zb::WStringFromInteger(minArgs) + L" to " + Zb::WStringFromInteger(maxArgs);
      errors += (WString(L"Expected ") + range + L" arguments, " + Zb::WStringFromInteger(count) + L" given\n").c_str();
   }
   for (const Declared& option : declaredOptions(text)) {
      if (option.placeholder.empty())
         continue;
      const int index = find(option.name);
      // A declared option that is absent is no error; only one that is present must have its
      // value.
      if (index < 0)
         continue;
      if (size_t(index) + 1 >= args_.size() || isOption(args_[size_t(index) + 1]))
         errors += (WString(L"Option ") + option.name + L" needs a value " + option.placeholder + L"\n").c_str();
   }
   if (errors.empty())
      return errors;
   // The usage line follows the collected errors, so one message tells both what is wrong and what
   // is expected.
   errors += usageMsg().c_str();
   if (exitOnUsageError_)
      requestExit(eExitHelp, toUTF8(errors));
   return errors;
}

WString StartEnv::usageMsg() const
{
   if (identifier_.empty() && usageText_.empty())
      return WString(L"Usage: ") + program_ + L"\n";
   return WString(L"Usage: ") + identifier_ + L" " + usageText_ + L"\n";
}

int StartEnv::find(const WString& name) const
{
   // The first match wins, so for a repeated option optionArg gives the value after its first
   // occurrence.
   for (size_t i = 0; i < args_.size(); ++i)
      if (args_[i] == name)
         return int(i);
   return -1;
}

bool StartEnv::arg(const WString& name) const
{
   return find(name) >= 0;
}

bool StartEnv::arg(const char* name) const
{
   return arg(Zb::WStringFromAscii(LightweightString<char>(name)));
}

WString StartEnv::optionArg(const WString& name) const
{
   const int index = find(name);
   // Applies the same test as usage(): in "-in -server" the option -in has no value, because the
   // next argument is itself an option.
   if (index < 0 || size_t(index) + 1 >= args_.size() || isOption(args_[size_t(index) + 1]))
      return WString();
   return args_[size_t(index) + 1];
}

WString StartEnv::optionArg(const char* name) const
{
   return optionArg(Zb::WStringFromAscii(LightweightString<char>(name)));
}

void StartEnv::helpMessage(bool exitAfter) const
{
   // The exit hook reports the message itself.
   if (exitAfter)
      requestExit(eExitHelp, toUTF8(usageMsg()));
   else
      LogStringW(usageMsg());
}

WString StartEnv::nextArg()
{
   return position_ < args_.size() ? args_[position_++] : WString();
}

StartEnv& StartEnv::programEnv()
{
   // Made by the private constructor, which does not list it, so it cannot hide a parser the
   // program built.
   static StartEnv* const empty = new StartEnv;
   LiveParsers& l = live();
   CriticalSectionScope hold(l.lock);
   // The lock covers only the lookup: the parser must outlive the caller's use of the reference.
   return l.parsers.empty() ? *empty : *l.parsers.back();
}
