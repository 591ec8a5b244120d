// The command line: main's conversion of the arguments and the parser of the utility
// services, with the program's usage. The input is the arguments after the program's name,
// each ended by a zero byte. Promises: every argument reaches the parser whole (as the
// conversions decode it), and an option's value is the argument after it unless that is an
// option itself.

#include "OS/iHeap.h"
#include "OS/iOperatingSystem.h"
#include "OS/iUtils.h"
#include "fuzz/FuzzTarget.h"
#include "outside/utility/StartEnv.h"
#include "uif/shell/AppMain.h"

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

namespace {

bool same(const LightweightString<wchar_t>& a, const LightweightString<wchar_t>& b)
{
   return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   if (size > 1 << 14)
      return 0;
   std::vector<std::string> texts{"fable"};
   std::string current;
   for (size_t i = 0; i < size; ++i) {
      if (data[i] == 0) {
         texts.push_back(current);
         current.clear();
      } else {
         current.push_back(char(data[i]));
      }
   }
   if (!current.empty())
      texts.push_back(current);
   std::vector<char*> argv;
   for (std::string& text : texts)
      argv.push_back(text.data());

   wchar_t* converted[kMaxArguments] = {};
   const int argc = convertArguments(int(argv.size()), argv.data(), converted);
   ZB_FUZZ_CHECK(argc == std::min(int(argv.size()), kMaxArguments));
   {
      StartEnv env(argc, converted, nullptr);
      env.exitOnUsageError_ = false;
      (void)env.usage(L"-server -transcode <format> -in <filename> -out <filename>", 0, 7, L"Mirvex!");
      const std::vector<LightweightString<wchar_t>>& args = env.args();
      ZB_FUZZ_CHECK(int(args.size()) == argc - 1);
      for (size_t i = 0; i < args.size(); ++i) {
         const LightweightString<wchar_t> expected = OS()->utils()->fromUTF8(texts[i + 1].c_str(), -1);
         ZB_FUZZ_CHECK(same(args[i], expected));
         ZB_FUZZ_CHECK(env.arg(args[i]));
      }
      for (const wchar_t* option : {L"-transcode", L"-in", L"-out"}) {
         const auto at = std::find_if(args.begin(), args.end(), [option](const auto& a) {
            return std::wcscmp(a.c_str(), option) == 0 && a.size() == std::wcslen(option);
         });
         const LightweightString<wchar_t> value = env.optionArg(option);
         // A lone "-" is a value, as it is for most programs.
         if (at == args.end() || at + 1 == args.end() || ((at + 1)->size() > 1 && (*(at + 1))[0] == L'-'))
            ZB_FUZZ_CHECK(value.empty());
         else
            ZB_FUZZ_CHECK(same(value, *(at + 1)));
      }
      while (env.moreArgs())
         (void)env.nextArg();
      (void)env.usageMsg();
   }
   // The program keeps these for the whole process; the target gives them back.
   for (int i = 0; i < argc; ++i)
      OS()->heap()->deAlloc(converted[i]);
   return 0;
}
