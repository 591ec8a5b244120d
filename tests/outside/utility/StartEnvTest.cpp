/*
 * Checks the command-line parser: looking up options and values, iterating, validating against a
 * declared usage text, and asking for an exit. Args builds the argument array a parser is
 * constructed from, and usage() then sets the identifier and the syntax that later messages show.
 * Tests that may trigger an exit install an ExitRecorder first or clear exitOnUsageError_ before
 * calling usage(). The death test does neither, because it wants the real exit.
 */
#include "outside/utility/StartEnv.h"

#include "outside/utility/Framework.h"
#include "outside/utility/StringConversion.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ZbTest::narrow;

namespace {

// The tests allow at most 7 arguments with this text: -server is one, and the three options with
// their values are six.
const wchar_t kUsage[] = L"-server -transcode <format> -in <filename> -out <filename>";

// An argument array as the program's entry hands it over: the program's name first.
class Args
{
public:
   Args(std::initializer_list<const wchar_t*> args) : texts_{L"fable"}
   {
      texts_.insert(texts_.end(), args.begin(), args.end());
      // Pointers are taken only once texts_ has its final size, since growing the vector would
      // move the strings and leave earlier pointers dangling.
      for (std::wstring& text : texts_)
         pointers_.push_back(text.data());
      // Ends the array with a null as argv does; count() leaves it out because it counts texts_.
      pointers_.push_back(nullptr);
   }
   int count() const { return int(texts_.size()); }
   wchar_t** array() { return pointers_.data(); }

private:
   std::vector<std::wstring> texts_;
   // Points into the strings of texts_, so an Args must outlive the use of array(), and a copy
   // would still point into the object it was copied from.
   std::vector<wchar_t*> pointers_;
};

// Records exit requests instead of ending the test program.
class ExitRecorder
{
public:
   ExitRecorder()
   {
      // The hook captures this, so the recorder has to stay at its address while installed.
      previous_ = setExitHook([this](eExitReason reason, const LightweightString<char>& message) {
         reasons.push_back(reason);
         messages.push_back(message.c_str());
      });
   }
   // Puts the former hook back, so later tests do not call into a destroyed recorder.
   ~ExitRecorder() { setExitHook(previous_); }

   std::vector<eExitReason> reasons;
   std::vector<std::string> messages;

private:
   ExitHook previous_;
};

} // namespace

TEST(StartEnv, UsageAcceptsTheProgramsCommandLinesAndNamesEachError)
{
   const struct
   {
      std::initializer_list<const wchar_t*> args;
      const char* error; // empty: acceptable
   } cases[] = {
      {{}, ""},
      {{L"-server"}, ""},
      {{L"-z"}, ""}, // not declared, still accepted
      {{L"-transcode", L"mp4", L"-in", L"a.mov", L"-out", L"b.mov"}, ""},
      {{L"-help", L"-transcode", L"mp4"}, ""},
      {{L"-in"}, "Option -in needs a value <filename>"},
      {{L"-in", L"-out", L"b.mov"}, "Option -in needs a value <filename>"},
      {{L"-transcode"}, "Option -transcode needs a value <format>"},
      {{L"-server", L"-z", L"-transcode", L"mp4", L"-in", L"a", L"-out", L"b"}, "Expected from 0 to 7 arguments, 8 given"},
   };
   for (const auto& c : cases) {
      Args args(c.args);
      StartEnv env(args.count(), args.array(), nullptr);
      // Cleared before usage(), because a rejected line would otherwise ask for the help exit and
      // no recorder is installed here.
      env.exitOnUsageError_ = false;
      const std::string error = narrow(env.usage(kUsage, 0, 7, L"Mirvex!"));
      if (*c.error == 0) {
         EXPECT_EQ(error, "") << "arguments: " << c.args.size();
      } else {
         // A substring is enough, as the message also carries the usage text. In the last case
         // -server and -z are two arguments and the three options with values six, which gives the
         // 8 reported against a limit of 7.
         EXPECT_NE(error.find(c.error), std::string::npos) << error;
         EXPECT_NE(error.find("Usage: Mirvex! -server"), std::string::npos) << "the error ends with the usage: " << error;
      }
   }
}

TEST(StartEnv, UsageMessageNamesTheIdentifierAndTheDeclaredText)
{
   Args args({});
   StartEnv env(args.count(), args.array(), nullptr);
   EXPECT_EQ(narrow(env.usageMsg()), "Usage: fable\n") << "before usage() only the program is known";
   env.usage(kUsage, 0, 7, L"Mirvex!");
   EXPECT_EQ(narrow(env.usageMsg()), "Usage: Mirvex! -server -transcode <format> -in <filename> -out <filename>\n");
}

TEST(StartEnv, ArgAndOptionArgFindOptionsAndTheirValues)
{
   Args args({L"-transcode", L"apch", L"-in", L"/media/in put.mov", L"-server", L"-out"});
   StartEnv env(args.count(), args.array(), nullptr);

   EXPECT_TRUE(env.arg("-server"));
   EXPECT_TRUE(env.arg(L"-in"));
   EXPECT_FALSE(env.arg("-help"));
   EXPECT_FALSE(env.arg("-SERVER")) << "names are compared exactly";
   EXPECT_FALSE(env.arg("fable")) << "the program's name is no argument";
   EXPECT_EQ(narrow(env.optionArg("-transcode")), "apch");
   EXPECT_EQ(narrow(env.optionArg(L"-in")), "/media/in put.mov");
   EXPECT_EQ(narrow(env.optionArg("-out")), "") << "last argument: no value";
   // An absent option and one without a value both give an empty text; arg() tells them apart.
   EXPECT_EQ(narrow(env.optionArg("-missing")), "");

   Args dashes({L"-in", L"-out", L"x"});
   StartEnv second(dashes.count(), dashes.array(), nullptr);
   EXPECT_EQ(narrow(second.optionArg("-in")), "") << "an option is not the value of the one before it";
}

TEST(StartEnv, TheIteratorStartsAfterTheProgramsName)
{
   Args args({L"-server", L"x"});
   StartEnv env(args.count(), args.array(), nullptr);
   EXPECT_EQ(narrow(env.programName()), "fable");
   EXPECT_TRUE(env.moreArgs());
   EXPECT_EQ(narrow(env.nextArg()), "-server");
   EXPECT_EQ(narrow(env.nextArg()), "x");
   EXPECT_FALSE(env.moreArgs());
   // Reading past the end gives an empty text, so moreArgs() is what tells the end from an empty
   // argument.
   EXPECT_EQ(narrow(env.nextArg()), "");
}

TEST(StartEnv, KeepsItsOwnCopiesOfTheArguments)
{
   std::wstring option = L"-server";
   std::wstring program = L"fable";
   wchar_t* argv[] = {program.data(), option.data(), nullptr};
   StartEnv env(2, argv, nullptr);
   // Changes the buffer argv[1] points to into "-Xerver"; a parser that kept the pointer would no
   // longer find the option.
   option[1] = L'X';
   EXPECT_TRUE(env.arg("-server"));
}

TEST(StartEnv, ProgramEnvIsTheNewestLiveParser)
{
   EXPECT_FALSE(StartEnv::programEnv().arg("-server")) << "no parser yet: an empty one";
   Args first({L"-server"});
   StartEnv outer(first.count(), first.array(), nullptr);
   // Addresses are compared, since a copy with equal arguments would not be the live parser.
   EXPECT_EQ(&StartEnv::programEnv(), &outer);
   {
      Args second({L"-transcode", L"x"});
      StartEnv inner(second.count(), second.array(), nullptr);
      EXPECT_EQ(&StartEnv::programEnv(), &inner);
   }
   EXPECT_EQ(&StartEnv::programEnv(), &outer) << "a destroyed parser is never handed out";
}

TEST(StartEnv, ARejectedCommandLineAsksForTheHelpExitUnlessTheProgramClearedTheFlag)
{
   ExitRecorder exits;
   Args args({L"-in"});
   {
      StartEnv strict(args.count(), args.array(), nullptr);
      strict.usage(kUsage, 0, 7, L"Mirvex!");
   }
   // An assertion that stops the test, because the next checks index the first element.
   ASSERT_EQ(exits.reasons.size(), 1u);
   EXPECT_EQ(exits.reasons[0], eExitHelp);
   EXPECT_NE(exits.messages[0].find("Option -in needs a value"), std::string::npos);

   StartEnv lenient(args.count(), args.array(), nullptr);
   lenient.exitOnUsageError_ = false;
   lenient.usage(kUsage, 0, 7, L"Mirvex!");
   // Still the one request from the strict parser, so the lenient one added none.
   EXPECT_EQ(exits.reasons.size(), 1u) << "the program logs the error and goes on";
}

TEST(StartEnv, HelpMessageReportsTheUsageAndExitsOnlyWhenAsked)
{
   ExitRecorder exits;
   Args args({});
   StartEnv env(args.count(), args.array(), nullptr);
   env.usage(kUsage, 0, 7, L"Mirvex!");

   // Without an exit the usage goes to standard output, where the capture finds it; with one, its
   // text reaches the exit hook as the message.
   testing::internal::CaptureStdout();
   env.helpMessage(false);
   const std::string log = testing::internal::GetCapturedStdout();
   EXPECT_NE(log.find("Usage: Mirvex!"), std::string::npos) << log;
   EXPECT_TRUE(exits.reasons.empty());

   env.helpMessage(true);
   ASSERT_EQ(exits.reasons.size(), 1u);
   EXPECT_EQ(exits.reasons[0], eExitHelp);
   EXPECT_NE(exits.messages[0].find("Usage: Mirvex!"), std::string::npos);
}

TEST(StartEnvDeathTest, TheDefaultHelpExitEndsTheProcessWithAnErrorCode)
{
   // This style runs the test program anew for the child instead of continuing from a bare fork,
   // which matters if other threads are running.
   GTEST_FLAG_SET(death_test_style, "threadsafe");
   Args args({});
   // The parser is built inside the statement, so it exists in the child. The text is matched
   // against the child's standard error, and the exit code must be 1.
   EXPECT_EXIT(
      {
         StartEnv env(args.count(), args.array(), nullptr);
         env.usage(kUsage, 0, 7, L"Mirvex!");
         env.helpMessage(true);
      },
      testing::ExitedWithCode(1), "Usage: Mirvex!");
}
