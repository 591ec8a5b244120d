/*
 * Tests how the program starts, from turning its command line into wide strings up to whole runs
 * of wmain. The first tests call the start-up helpers directly, mostly through tables of cases,
 * and put back or clear the preferences they depend on. The later ones run wmain inside the test
 * process and judge it by three traces: its exit code, the Journal of framework calls and the
 * error log file. Their fixture empties those traces before each run and removes afterwards what
 * would change a later start. Runs that bring the editor up are handed to a fresh process.
 */
#include "OS/iOperatingSystem.h"
#include "ShellTestSupport.h"

#include "OS/iHeap.h"
#include "OS/iShell.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/importexport/ProxyTask.h"
#include "outside/toolkit/Event.h"
#include "outside/toolkit/Glib.h"
#include "outside/utility/AppPaths.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/GlobalConfig.h"
#include "outside/utility/Journal.h"
#include "outside/utility/StartEnv.h"
#include "uif/shell/AppMain.h"
#include "uif/shell/ErrorLogs.h"
#include "uif/shell/MainEventHandler.h"
#include "uif/shell/PersistableXY.h"
#include "uif/shell/automation/UIAutomation.h"

#include "support/Files.h"
#include "support/SoundFile.h"
#include "support/FreshProcess.h"
#include "support/JournalMatchers.h"
#include "support/OnExit.h"
#include "support/Text.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using ZbTest::CallsInOrder;
using ZbTest::narrow;
using ZbTest::readFile;

namespace {

// Wide argument vectors that live as long as the test.
class Arguments
{
public:
   // The strings are all stored before the first pointer is taken. Growing texts_ moves its
   // elements, and a short string keeps its characters inside the object, so a pointer taken in
   // the first loop could be left dangling.
   Arguments(std::initializer_list<const wchar_t*> args)
   {
      for (const wchar_t* arg : args)
         texts_.emplace_back(arg);
      for (std::wstring& text : texts_)
         pointers_.push_back(text.data());
      // The closing null follows the convention that argv[argc] is null. It is in pointers_ only,
      // so count() does not include it.
      pointers_.push_back(nullptr);
   }
   int count() const { return int(texts_.size()); }
   wchar_t** argv() { return pointers_.data(); }

private:
   // pointers_ holds addresses into these strings, so texts_ must not change after construction.
   std::vector<std::wstring> texts_;
   std::vector<wchar_t*> pointers_;
};

// -------------------------------------------------------------------------------------------------

TEST(AppMain, MainHandsOnAtMostOneHundredArguments)
{
   std::vector<std::string> texts;
   for (int i = 0; i < 150; ++i)
      texts.push_back("arg-" + std::to_string(i) + "-\xc3\xa9");
   std::vector<char*> argv;
   for (std::string& text : texts)
      argv.push_back(text.data());
   wchar_t* converted[kMaxArguments] = {};

   // Of the 150 arguments given, numbers 0 to 99 are converted and the rest dropped. The check is
   // an ASSERT because the loop below dereferences all 100 entries.
   ASSERT_EQ(convertArguments(int(argv.size()), argv.data(), converted), 100);

   for (int i = 0; i < 100; ++i)
      ASSERT_EQ(std::wstring(converted[i]), L"arg-" + std::to_wstring(i) + L"-\u00e9") << i;

   // With three arguments the entry after the last must still be null; the array starts zeroed, so
   // this shows that nothing was written past the count.
   wchar_t* few[kMaxArguments] = {};
   EXPECT_EQ(convertArguments(3, argv.data(), few), 3);
   EXPECT_EQ(few[3], nullptr);

   // The program keeps its blocks for the whole process; the test gives them back.
   for (wchar_t* block : converted)
      OS()->heap()->deAlloc(block);
   // Only the first three entries of few were filled, so only those blocks are returned.
   for (int i = 0; i < 3; ++i)
      OS()->heap()->deAlloc(few[i]);
}

// The opening parenthesis is required but the closing one may be missing: "(10,20" reads as 10 and
// 20, while "10,20" is refused. Anything after a complete pair, such as a third number or a comma,
// refuses the whole text, and both members then keep the unset value.
TEST(PersistableXY, ReadsOnlyTheParenthesisedPairForm)
{
   struct Case
   {
      const wchar_t* text;
      int x;
      int y;
   };
   // This is the value both members hold when nothing was read. The table uses it as the expected
   // result and also to decide what isSet() should return.
   const int unset = -12345;
   for (const Case c : {Case{L"(10,20)", 10, 20}, Case{L"(10,20", 10, 20}, Case{L"(-5,7)", -5, 7}, Case{L"(0,0)", 0, 0},
                        Case{L"10,20", unset, unset}, Case{L"", unset, unset}, Case{L"(1,2,3)", unset, unset},
                        Case{L"(10)", unset, unset}, Case{L"(10,20),", unset, unset}}) {
      const PersistableXY<int> xy{LightweightString<wchar_t>(c.text)};
      EXPECT_EQ(xy.x, c.x) << narrow(c.text);
      EXPECT_EQ(xy.y, c.y) << narrow(c.text);
      EXPECT_EQ(xy.isSet(), c.x != unset) << narrow(c.text);
   }
   EXPECT_EQ(narrow(PersistableXY<int>(10, -20).asString()), "(10,-20)");
   EXPECT_FALSE(PersistableXY<int>().isSet());
}

// The question depends on the vendor text, the preference and the answer. The vendor is matched
// with its capital letter and in full, so "intel" and "Inte" start without a question, while
// "Intel" and "Intel Inc." ask. Only "Yes" lets the start go on; an empty answer counts as a
// refusal. With the preference off, even an Intel vendor starts unasked.
TEST(AppMain, OnlyIntegratedIntelGraphicsAskBeforeStarting)
{
   struct Case
   {
      const wchar_t* vendor;
      bool warn;
      const char* answer;
      bool starts;
      bool asked;
   };
   for (const Case c : {Case{L"NVIDIA Corporation", true, "No", true, false}, Case{L"intel", true, "No", true, false},
                        Case{L"Inte", true, "No", true, false}, Case{L"", true, "No", true, false},
                        Case{L"Intel Inc.", true, "Yes", true, true}, Case{L"Intel Inc.", true, "No", false, true},
                        Case{L"Intel", true, "", false, true}, Case{L"Intel Inc.", false, "No", true, false}}) {
      GlobalConfig().setValue("", "ShowGraphicsWarning", c.warn);
      // A new script for each case makes count() tell about this case alone.
      ShellTest::AlertScript alerts(c.answer);
      EXPECT_EQ(canStartWith(c.vendor), c.starts) << narrow(c.vendor) << " " << c.answer;
      EXPECT_EQ(alerts.count(), c.asked ? 1u : 0u) << narrow(c.vendor);
      // The texts are read only when an alert was recorded, because indexing an empty list would
      // be undefined; a wrong count has already been reported above.
      if (alerts.count() == 1) {
         EXPECT_EQ(alerts.texts()[0], "SARN Fable will not run optimally using the integrated intel graphics hardware.  "
                                      "Please consider switching to the discrete nvidia or AMD graphics.\n\n"
                                      "Would you like to continue anyway?");
         EXPECT_EQ(alerts.buttons()[0], (std::vector<std::string>{"No", "Yes"}));
      }
   }
   // The preference is taken out again so that canStart() and later tests do not see the last
   // case's value.
   GlobalConfig().removeValue("", "ShowGraphicsWarning");
   EXPECT_TRUE(canStart()) << "this machine reports no Intel graphics";
}

TEST(AppMain, RootWindowRecordFollowsTheWindowPreferences)
{
   struct Case
   {
      const char* position;
      const char* size;
      int maximised; // -1: not stored
      int titleBar;  // -1: not stored
      XY<int> expectedSize;
      XY<int> expectedPosition;
      bool expectedMaximised;
      bool expectedTitleBar;
   };
   // Position and size count only as a pair: if either is missing or unreadable, both come out as
   // zero and the maximised setting is ignored, as in the second row, where a stored 1 gives
   // false. With a usable pair, a maximised setting that is not stored counts as true. The title
   // bar is independent of the pair: it is on unless 0 is stored, so 2 also means on. In the last
   // row -12345 is the unset marker of PersistableXY, so a well-formed pair is still treated as
   // missing.
   const Case cases[] = {
      {nullptr, nullptr, -1, -1, {0, 0}, {0, 0}, false, true},
      {nullptr, nullptr, 1, 0, {0, 0}, {0, 0}, false, false},
      {"(10,20)", "(800,600)", -1, -1, {800, 600}, {10, 20}, true, true},
      {"(10,20)", "(800,600)", 0, 2, {800, 600}, {10, 20}, false, true},
      {"(10,20", "(800,600", 0, 1, {800, 600}, {10, 20}, false, true},
      {"10,20", "(800,600)", 1, 1, {0, 0}, {0, 0}, false, true},
      {"(10,20)", "", 1, 1, {0, 0}, {0, 0}, false, true},
      {"(-12345,20)", "(800,600)", 1, 1, {0, 0}, {0, 0}, false, true},
   };
   for (const Case& c : cases) {
      EditorPreferences& p = prefs();
      // All four keys are removed first because a case stores only some of them; a value left by
      // the previous case would otherwise pass for this one's.
      for (const char* key : {"Cobaltrine window XY", "Cobaltrine window WH", "Cobaltrine window maximised",
                              "Cobaltrine window titlebar"})
         p.removePreference(key);
      if (c.position)
         p.setPreference("Cobaltrine window XY", c.position);
      if (c.size)
         p.setPreference("Cobaltrine window WH", c.size);
      // A negative number in the table leaves the key unstored, which is how the defaults are
      // reached.
      if (c.maximised >= 0)
         p.setPreference("Cobaltrine window maximised", c.maximised != 0);
      if (c.titleBar >= 0)
         p.setPreference("Cobaltrine window titlebar", c.titleBar);

      iRootWindow::InitArgs args;
      fillRootWindowArgs(args);

      const std::string label = std::string(c.position ? c.position : "-") + " " + (c.size ? c.size : "-");
      EXPECT_EQ(args.size, c.expectedSize) << label;
      EXPECT_EQ(args.position, c.expectedPosition) << label;
      EXPECT_EQ(args.maximised, c.expectedMaximised) << label;
      EXPECT_EQ(args.titleBar, c.expectedTitleBar) << label;
      EXPECT_FALSE(args.thirdFlag);
      EXPECT_EQ(args.minSize, XY<int>(0, 0));
      EXPECT_EQ(args.maxSize, XY<int>(0, 0));
   }
}

// The start flag is off for a server or transcode run and on otherwise; an option such as "-z"
// leaves it on.
TEST(AppMain, RootWindowRecordCarriesTitleHandlersAndStartFlag)
{
   struct Case
   {
      std::initializer_list<const wchar_t*> args;
      bool startFlag;
   };
   for (const Case& c : {Case{{L"fable"}, true}, Case{{L"fable", L"-server"}, false},
                         Case{{L"fable", L"-transcode", L"mov", L"-in", L"a", L"-out", L"b"}, false},
                         Case{{L"fable", L"-z"}, true}}) {
      Arguments arguments(c.args);
      // fillRootWindowArgs is not given the command line, so it can learn the mode only from the
      // StartEnv made just before. The arguments are declared first and so outlive it.
      StartEnv env(arguments.count(), arguments.argv(), nullptr);
      iRootWindow::InitArgs args;
      fillRootWindowArgs(args);
      EXPECT_EQ(args.startFlag, c.startFlag) << arguments.count();
      EXPECT_EQ(narrow(args.title), "SARN Fable");
      EXPECT_FALSE(args.eventHandler.isNull());
      EXPECT_NE(dynamic_cast<UIAutomation*>(args.automation.get()), nullptr);
      EXPECT_TRUE(args.icon.isNull());
      EXPECT_TRUE(args.nextHandle.isNull());
   }
}

// The handler runs on a detached thread because joining it would hold up the test for as long as
// it waits.
TEST(AppMain, StatusWindowCloseAsksTheEditorToExit)
{
   Glib::resetForTesting();
   // The queue is emptied first, so the event received below can only come from the close request.
   event_queue_clear();
   // The handler holds its thread for 100 s after asking, as the framework expects.
   std::thread([] { StatusWindowEventHandler().onClose(); }).detach();

   // The event is posted from the other thread, so the test has to wait for it before receiving.
   ASSERT_TRUE(ZbTest::waitFor([] { return event_queue_size() > 0; }));
   Event* event = event_receive();
   ASSERT_NE(event, nullptr);
   EXPECT_EQ(event->type_, 0x4001u);
   EXPECT_EQ(std::string(event->message_.c_str()), "exit_cobaltrine");
   EXPECT_EQ(event->canvas_, glib_rootcanvas());
   // The received event belongs to the caller, who must free it.
   event_free(event);
}

// wmain ------------------------------------------------------------------------------------------

class WmainTest : public testing::Test
{
protected:
   void SetUp() override
   {
      // Counts and call orders are read from the Journal after each run, so calls left by an
      // earlier test would falsify them.
      Journal::clear();
      Glib::resetForTesting();
      // Each run starts without the logs of earlier runs in the process.
      fs::remove_all(narrow(getSystemLogDirectory()));
   }
   void TearDown() override
   {
      // A log-format record a test wrote would refuse every later start, and a server or
      // transcode run turns the debug window off in the preferences.
      fs::remove(narrow(ErrorLogs::formatRecordPath()));
      prefs().removePreference("Show debug window");
   }

   static std::string errorLog() { return narrow(getErrorLogPathname()); }

   // The journal's last call, without its arguments; empty when there is none.
   static std::string lastCall()
   {
      const std::vector<Journal::Entry> entries = Journal::entries();
      return entries.empty() ? std::string() : entries.back().call;
   }

   // wmain sends the standard streams to the logs; the test's own output goes back to them
   // as soon as it returns.
   static int runWmain(Arguments& arguments)
   {
      // The restorer is destroyed after wmain has returned its code, so the checks in the test
      // body already print to the test's own output.
      ShellTest::StreamsRestorer restorer;
      return wmain(arguments.count(), arguments.argv());
   }

   static void writeFormatRecord(const std::string& text)
   {
      // The file name is appended directly, which relies on the base directory ending in a
      // separator.
      ZbTest::writeFile(narrow(getProjectsBaseDirectory()) + "Last.Version.Used.txt", text);
   }
};

// The guard must be held by another process, because lockf locks belong to a process and a second
// lock from the same one would succeed. Hence the fork.
TEST_F(WmainTest, AnotherInstanceEndsItSilentlyWithItsOwnCode)
{
   const std::string guard =
      narrow(OS()->shell()->getFolderLocation(iShell::eDocuments)) + ".SARN Fable.thereCanBeOnlyOne";
   // Opening with O_CREAT makes the file but not its folder.
   fs::create_directories(fs::path(guard).parent_path());
   // The pipe makes the parent wait until the child has tried for the lock; without it wmain could
   // run first and find the guard free.
   int ready[2];
   ASSERT_EQ(pipe(ready), 0);
   const pid_t other = fork();
   ASSERT_GE(other, 0);
   if (other == 0) {
      // The other instance: holds the guard until it is killed.
      const int fd = open(guard.c_str(), O_RDWR | O_CREAT, 0644);
      // F_TLOCK fails at once instead of waiting, so the child reports either 1 for a held lock or
      // 0, which stops the test at the ASSERT below.
      const char ok = (fd >= 0 && lockf(fd, F_TLOCK, 0) == 0) ? 1 : 0;
      (void)!write(ready[1], &ok, 1);
      // The lock lasts only while the process keeps the file open, so the child sleeps here.
      pause();
      // _exit leaves without running the exit handlers and stream flushes inherited from the test
      // process.
      _exit(0);
   }
   char ok = 0;
   ASSERT_EQ(read(ready[0], &ok, 1), 1);
   ASSERT_EQ(ok, 1);

   Arguments arguments{L"fable"};
   const int result = runWmain(arguments);

   // The child is ended and reaped before the results are checked, so a failed expectation leaves
   // no process holding the guard.
   kill(other, SIGKILL);
   waitpid(other, nullptr, 0);
   close(ready[0]);
   close(ready[1]);
   EXPECT_EQ(result, eAppExitAlreadyRunning);
   EXPECT_NE(result, 0);
   EXPECT_FALSE(fs::exists(errorLog())) << "nothing is logged";
   EXPECT_TRUE(Journal::entries().empty()) << "the framework is not started";
}

// -help wins over the -transcode that follows it, even though that one has no input or output.
TEST_F(WmainTest, HelpLogsTheUsageAndStartsNothing)
{
   Arguments arguments{L"fable", L"-help", L"-transcode", L"mov"};
   EXPECT_EQ(runWmain(arguments), eAppExitOk);

   const std::string log = readFile(errorLog());
   EXPECT_NE(log.find("Usage: Mirvex! -server -transcode <format> -in <filename> -out <filename>"), std::string::npos)
      << log;
   EXPECT_EQ(Journal::count("herc_init"), 0u);
   EXPECT_FALSE(prefs().hasPreference("Show debug window")) << "-help comes before the mode options";
}

TEST_F(WmainTest, RefusedLogFormatStopsBeforeTheWindowButShutsTheFrameworkDown)
{
   writeFormatRecord("EditRevision=700\n");
   ProjectSpacesManager::setNetworkMode(true);
   // Network mode is a static setting; the guard object turns it off however the test ends.
   const ZbTest::OnExit networkModeOff([] { ProjectSpacesManager::setNetworkMode(false); });
   ShellTest::AlertScript alerts("Ok");
   // "-in" without its value is a usage error: logged, and the start goes on.
   Arguments arguments{L"fable", L"-server", L"-in"};

   EXPECT_EQ(runWmain(arguments), eAppExitLogFormatRefused);

   EXPECT_THAT(Journal::lines(), CallsInOrder({"herc_init", "ProjectSpacesManager::init",
                                               "ProjectSpacesManager::netLogout", "herc_shutdown"}));
   EXPECT_EQ(Journal::count("protectedExecute"), 0u) << "no window manager";
   EXPECT_EQ(alerts.count(), 1u);
   // The default passed is true, so false can come only from a stored value.
   EXPECT_FALSE(prefs().getPreference("Show debug window", true)) << "-server hides the debug window";

   const std::string log = readFile(errorLog());
   EXPECT_NE(log.find("SARN Fable 64-bit (Beta release"), std::string::npos) << "the header is written first";
   EXPECT_NE(log.find("-in"), std::string::npos) << "the usage error is logged: " << log;
   EXPECT_EQ(log.find("Starting window manager"), std::string::npos);
}

// A run that starts the editor ends with the shut-down callbacks, which stop the process's
// task queues for good: each such run goes to a fresh run of the test program.
TEST_F(WmainTest, ServerRunStartsTheEditorAndEndsCleanlyOnRequest)
{
   // The second thread waits for mainEventHandler to be installed before it asks for the exit.
   // runWmain blocks this thread until then, so the request has to come from elsewhere. The thread
   // is joined before the checks, as destroying a joinable thread would terminate the process.
   ZbTest::inFreshProcess([] {
      Arguments arguments{L"fable", L"-server"};
      // Asks for the exit once the user interface runs, as a user would.
      std::thread user([] {
         if (ZbTest::waitFor([] { return getGlibEventQueueHandler() == &mainEventHandler; }, std::chrono::seconds(30)))
            Glib::sendShutdownRequestMessage();
      });

      const int result = runWmain(arguments);
      user.join();

      EXPECT_EQ(result, eAppExitOk);
      EXPECT_THAT(Journal::lines(),
                  CallsInOrder({"herc_init", "ProjectSpacesManager::init", "protectedExecute",
                                "setPreferredThreadContextForSplat", "Zb::ComInitialisor::create",
                                "StandardPanel::registerUIThemeParams", "herc_shutdown"}));
      EXPECT_EQ(lastCall(), "herc_shutdown") << "the framework goes down last";
      for (const Journal::Entry& entry : Journal::entries())
         if (entry.call == "Zb::ComInitialisor::create") {
            EXPECT_EQ(entry.args, (std::vector<std::string>{"1"}));
         }

      const std::string log = readFile(errorLog());
      const size_t starting = log.find("Starting window manager");
      EXPECT_NE(starting, std::string::npos) << log;
      // The search starts at the window manager line, so finding the text also proves the order of
      // the two.
      EXPECT_NE(log.find("<<<< Exiting at : ", starting), std::string::npos) << "the shut-down callbacks ran";
   });
}

// A transcode run ends by itself once the start-up has run the transcode; the exit code
// says whether it worked. Like the server run, each goes to a fresh run of the test program.
class WmainTranscodeTest : public WmainTest
{
protected:
   // Writes the input under the test's home, runs wmain on it and returns the exit code. The
   // output is only named here, never created, so its existence afterwards shows that the run
   // wrote it. By default the .mov file holds WAV bytes.
   int transcode(const std::string& input = ZbTest::wavBytes())
   {
      input_ = ZbTest::writeFile(ZbTest::homeFile("take1.mov"), input);
      output_ = ZbTest::homeFile("proxy.mov");
      // Each byte becomes one wide character, which is right for ASCII paths only.
      const std::wstring in(input_.begin(), input_.end());
      const std::wstring out(output_.begin(), output_.end());
      Arguments arguments{L"fable", L"-transcode", L"proxy", L"-in", in.c_str(), L"-out", out.c_str()};
      return runWmain(arguments);
   }

   // Both paths are members so that a test can look at the files after transcode() returns. They
   // are set in the process that runs the lambda, so the checks on them belong inside it.
   std::string input_;
   std::string output_;
};

TEST_F(WmainTranscodeTest, SuccessfulTranscodeEndsTheRunWithZero)
{
   ZbTest::inFreshProcess([this] {
      EXPECT_EQ(transcode(), eAppExitOk);
      EXPECT_TRUE(fs::exists(output_));
      EXPECT_EQ(lastCall(), "herc_shutdown");
      EXPECT_FALSE(prefs().getPreference("Show debug window", true));
      EXPECT_NE(readFile(errorLog()).find("<<<< Exiting at : "), std::string::npos);
   });
}

TEST_F(WmainTranscodeTest, FailedTranscodeGivesItsOwnExitCode)
{
   ZbTest::inFreshProcess([this] {
      // The failure is armed inside the lambda, in the same process as the run that has to meet
      // it.
      ProxyTask::failNextRenders(1);
      const int result = transcode();
      EXPECT_EQ(result, eAppExitTranscodeFailed);
      EXPECT_NE(result, 0);
      EXPECT_EQ(lastCall(), "herc_shutdown") << "the editor still shuts down in full";
   });
}

TEST_F(WmainTranscodeTest, AnInputThatIsNoMediaGivesTheFailureExitCode)
{
   ZbTest::inFreshProcess([this] {
      const int result = transcode("Shot list for Tuesday\n");
      EXPECT_EQ(result, eAppExitTranscodeFailed);
      EXPECT_FALSE(fs::exists(output_)) << "nothing written";
      // Besides the exit code, the log must not claim success.
      EXPECT_EQ(readFile(errorLog()).find("Transcode - success"), std::string::npos);
   });
}

} // namespace
