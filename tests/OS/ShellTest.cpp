/*
 * Checks the desktop services of the shell (folders, file browser, documents, message boxes,
 * clipboard and settings) and a set of helper functions against a simulated platform layer. Calls
 * go in through the shell or a helper, and the tests then read what reached the layer below: the
 * workspace's list of requests, the alert handed to a scripted responder, the pasteboard, or files
 * under the test home folder. The environment, the request list and the responder belong to the
 * whole process, so the fixture sets them up before each test and puts them back after it. Tests
 * that need an exact request count clear the list themselves or compare with an earlier count.
 */
#include "OS/Mac/Shell.h"
#include "OS/QtUtils.h"
#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "OS/iShell.h"
#include "OS/iUtils.h"
#include "platform/AVFoundation/AVCapture.h"
#include "platform/AppKit/NSAlert.h"
#include "platform/AppKit/NSPasteboard.h"
#include "platform/AppKit/NSWorkspace.h"
#include "platform/CoreFoundation/CFMachPort.h"
#include "platform/Foundation/NSProcessInfo.h"
#include "platform/CoreFoundation/CFString.h"

#include "support/Files.h"
#include "support/Text.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <pwd.h>
#include <string>
#include <sys/utsname.h>
#include <thread>
#include <unistd.h>

using ZbTest::home;
using ZbTest::readFile;
using ZbTest::wide;
using ZbTest::writeFile;
using ZbTest::wstring;

namespace fs = std::filesystem;

namespace {

// A platform string made for one call.
struct PlatformString
{
   // The Create call hands over a reference, which the destructor gives back. A temporary lives to
   // the end of the full expression, so PlatformString(path).ref stays valid for the whole call it
   // is passed to, but must not be kept after it.
   explicit PlatformString(const std::string& text)
      : ref(CFStringCreateWithCString(kCFAllocatorDefault, text.c_str(), kCFStringEncodingUTF8))
   {
   }
   ~PlatformString() { CFRelease(ref); }
   CFStringRef ref;
};

// Keeps the desktop simulated: nothing is handed to the real desktop, the journals start
// empty, no scripted user is left behind, and the environment is put back afterwards.
class ShellTest : public testing::Test
{
protected:
   void SetUp() override
   {
      // Only variables that are set get saved, with their values copied. TearDown() must list the
      // same names, since it first clears them all and then restores the saved ones; a variable
      // that was unset before is thereby unset again.
      for (const char* name : {"ZB_HEADLESS", "DISPLAY", "WAYLAND_DISPLAY", "PATH", "XDG_CONFIG_HOME"})
         if (const char* value = getenv(name))
            saved_.push_back({name, value});
      setenv("ZB_HEADLESS", "1", 1);
      // The workspace is shared by the whole process, so requests of earlier tests would otherwise
      // be counted here.
      NSWorkspace::sharedWorkspace()->clearRequests();
   }

   void TearDown() override
   {
      // The responders capture local variables of a test by reference, so none may stay installed
      // once that test has returned.
      NSAlert::setResponder({});
      // The user folders some tests configure.
      fs::remove(home() + "/.config/user-dirs.dirs");
      // Clearing comes before restoring. In the other order the restored values would be wiped
      // out.
      for (const char* name : {"ZB_HEADLESS", "DISPLAY", "WAYLAND_DISPLAY", "PATH", "XDG_CONFIG_HOME"})
         unsetenv(name);
      for (const auto& [name, value] : saved_)
         setenv(name.c_str(), value.c_str(), 1);
   }

   iShell* shell() { return OS()->shell(); }

   std::vector<NSWorkspace::Request> requests() { return NSWorkspace::sharedWorkspace()->requests(); }

   // Name and value of each variable that was set before the test.
   std::vector<std::pair<std::string, std::string>> saved_;
};

} // namespace

// Folders ----------------------------------------------------------------------------------

TEST_F(ShellTest, HomeUserDataAndUnknownLocationsAreTheHomeFolderWithASlash)
{
   for (const int which : {1, 4, 9})
      EXPECT_EQ(wstring(shell()->getFolderLocation(iShell::eFolderLocation(which))), wstring(wide(home() + "/"))) << which;
}

TEST_F(ShellTest, ResourcesFollowTheApplicationPathEvenWhenMissing)
{
   const WString resources = shell()->getFolderLocation(iShell::eResources);
   // The path is joined as plain text and not normalised, so the ".." stays in the result. The
   // folder need not exist.
   EXPECT_EQ(wstring(resources), wstring(OS()->fileMgr()->getAppPath()) + L"../Resources/");
}

TEST_F(ShellTest, UserFoldersDefaultToTheXDGNamesAndAreMadeWhenMissing)
{
   const struct
   {
      iShell::eFolderLocation which;
      const char* folder;
   } cases[] = {{iShell::eDocuments, "Documents"},
                {iShell::eDesktop, "Desktop"},
                {iShell::eMovies, "Videos"},
                {iShell::ePictures, "Pictures"},
                {iShell::eMusic, "Music"}};
   for (const auto& c : cases) {
      const fs::path expected = fs::path(home()) / c.folder;
      // Removed first, so that the directory check below proves that the call itself made the
      // folder.
      fs::remove_all(expected);
      EXPECT_EQ(wstring(shell()->getFolderLocation(c.which)), wstring(wide(expected.string() + "/"))) << c.folder;
      EXPECT_TRUE(fs::is_directory(expected)) << c.folder;
   }
}

TEST_F(ShellTest, UserFoldersComeFromUserDirsWithTheirParentsMade)
{
   const std::string config = home() + "/.config";
   setenv("XDG_CONFIG_HOME", config.c_str(), 1);
   // In the file the first value reads "$HOME/My \"Docs\"": $HOME is replaced by the home folder
   // and the backslashes fall away, which gives My "Docs" as the folder name. The second value is
   // an absolute path whose parent doesn't exist yet. The third lacks quotes, so the music folder
   // falls back to its default name.
   writeFile(config + "/user-dirs.dirs", "# written by xdg-user-dirs-update\n"
                                         "XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\"\"\n"
                                         "XDG_VIDEOS_DIR=\"" +
                                            home() + "/media/Films\"\n"
                                                     "XDG_MUSIC_DIR=not-quoted\n");
   EXPECT_EQ(wstring(shell()->getFolderLocation(iShell::eDocuments)), wstring(wide(home() + "/My \"Docs\"/")));
   EXPECT_EQ(wstring(shell()->getFolderLocation(iShell::eMovies)), wstring(wide(home() + "/media/Films/")));
   EXPECT_TRUE(fs::is_directory(home() + "/media/Films")) << "missing parents are made";
   EXPECT_EQ(wstring(shell()->getFolderLocation(iShell::eMusic)), wstring(wide(home() + "/Music/")))
      << "a line of another form is ignored";
}

TEST_F(ShellTest, AFolderPathBeyond1024BytesGivesTheEmptyString)
{
   std::string deep = home();
   // Each round adds 101 characters, so the limit is passed whatever the length of the home path:
   // from 20 characters, 11 rounds give 1131. Single names stay at 100 characters, so it is the
   // length of the whole path that counts.
   while (deep.size() <= 1100)
      deep += "/" + std::string(100, 'd');
   const std::string config = home() + "/.config";
   setenv("XDG_CONFIG_HOME", config.c_str(), 1);
   writeFile(config + "/user-dirs.dirs", "XDG_PICTURES_DIR=\"" + deep + "\"\n");
   EXPECT_TRUE(shell()->getFolderLocation(iShell::ePictures).empty());
}

// File browser and documents ---------------------------------------------------------------

TEST_F(ShellTest, RevealingNeedsAFirstPathWithASlash)
{
   // No path at all, an empty path, and a first path without a slash. In the last case the whole
   // list is ignored, although its second path would do.
   const std::vector<std::vector<WString>> ignored = {{}, {L""}, {L"clip.mov", L"/media/clip.mov"}};
   for (const auto& paths : ignored)
      shell()->revealFiles(paths);
   EXPECT_TRUE(requests().empty());

   shell()->revealFiles({L"/media/a b.mov", L"/media/\u00e9.wav"});
   const auto seen = requests();
   ASSERT_EQ(seen.size(), 1u);
   EXPECT_EQ(seen[0].kind, NSWorkspace::eRevealFiles);
   // Both files travel in one request as file addresses. The space becomes %20, and é is
   // percent-encoded byte by byte from its UTF-8 form C3 A9.
   EXPECT_EQ(seen[0].targets, (std::vector<std::string>{"file:///media/a%20b.mov", "file:///media/%C3%A9.wav"}));
}

TEST_F(ShellTest, WebSchemesInAnyLetterCaseOpenAsAddresses)
{
   const struct
   {
      const wchar_t* path;
      NSWorkspace::eRequest kind;
      const char* target;
   } cases[] = {
      {L"http://example.com/a?b=c", NSWorkspace::eOpenURL, "http://example.com/a?b=c"},
      {L"https://example.com", NSWorkspace::eOpenURL, "https://example.com"},
      {L"HTTP://example.com", NSWorkspace::eOpenURL, "HTTP://example.com"},
      {L"HttpS://example.com/x", NSWorkspace::eOpenURL, "HttpS://example.com/x"},
      {L"httpx://example.com", NSWorkspace::eOpenFile, "httpx://example.com"},
      {L"file://example.com/https://", NSWorkspace::eOpenFile, "file://example.com/https://"},
      {L"/media/edit \u00e9.mov", NSWorkspace::eOpenFile, "/media/edit \xC3\xA9.mov"},
      {L"a.pdf; rm -rf ~", NSWorkspace::eOpenFile, "a.pdf; rm -rf ~"},
   };
   for (const auto& c : cases) {
      NSWorkspace::sharedWorkspace()->clearRequests();
      // True does not mean that a document was opened: ZB_HEADLESS is set here, and the workspace
      // only records the request.
      EXPECT_TRUE(shell()->viewDocument(c.path));
      const auto seen = requests();
      ASSERT_EQ(seen.size(), 1u) << c.target;
      EXPECT_EQ(seen[0].kind, c.kind) << c.target;
      EXPECT_EQ(seen[0].targets, std::vector<std::string>{c.target});
   }
}

TEST_F(ShellTest, TheWorkspaceStartsTheOpenerOnlyOnADesktopOutsideTests)
{
   // A stand-in opener that writes down the arguments it was given, one per line.
   const fs::path bin = fs::path(home()) / "bin";
   // The script writes to a temporary name and renames it when done. The wait below only looks for
   // the file "opened", so it must not appear before its content is complete.
   writeFile(bin / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$HOME/opened.tmp\" && mv \"$HOME/opened.tmp\" \"$HOME/opened\"\n");
   fs::permissions(bin / "xdg-open", fs::perms::owner_all);
   setenv("PATH", (bin.string() + ":/usr/bin:/bin").c_str(), 1);
   NSWorkspace* workspace = NSWorkspace::sharedWorkspace();
   // Passed through a shell, this text would run two touch commands. The files they would leave
   // behind are looked for at the end.
   const std::string target = "a.pdf; touch injected $(touch injected2)";

   // Three stages follow: no display and not headless, a display but headless, and a display
   // without headless. Only the last may start the opener.
   unsetenv("DISPLAY");
   unsetenv("WAYLAND_DISPLAY");
   unsetenv("ZB_HEADLESS");
   EXPECT_FALSE(workspace->openFile(target)) << "no desktop";
   setenv("DISPLAY", ":99", 1);
   setenv("ZB_HEADLESS", "1", 1);
   EXPECT_FALSE(workspace->openFile(target)) << "headless";
   EXPECT_FALSE(fs::exists(fs::path(home()) / "opened"));

   unsetenv("ZB_HEADLESS");
   ASSERT_TRUE(workspace->openFile(target));
   // The opener is a separate process and may still be running when openFile() returns.
   ASSERT_TRUE(ZbTest::waitFor([&] { return fs::exists(fs::path(home()) / "opened"); }));
   EXPECT_EQ(readFile(fs::path(home()) / "opened"), target + "\n") << "one argument, passed as it is";
   EXPECT_FALSE(fs::exists(fs::path(home()) / "injected"));
   EXPECT_FALSE(fs::exists(fs::current_path() / "injected2"));
   // The two refused calls are recorded as well as the one that started the opener.
   EXPECT_EQ(requests().size(), 3u) << "every request is journalled";
}

// User ---------------------------------------------------------------------------------------

TEST_F(ShellTest, TheUserNameIsTheLoginOrElseTheAccountName)
{
   std::string expected;
   char login[256];
   // The login name can be missing where no terminal belongs to the session, as in many containers
   // and build machines. The account name of the real user id is then expected instead.
   if (getlogin_r(login, sizeof login) == 0 && login[0]) {
      expected = login;
   } else {
      const passwd* account = getpwuid(getuid());
      ASSERT_NE(account, nullptr);
      expected = account->pw_name;
   }
   EXPECT_FALSE(expected.empty());
   EXPECT_EQ(wstring(shell()->getUserName()), wstring(wide(expected)));
}

TEST_F(ShellTest, NoAdminRightsProgramOrIcon)
{
   EXPECT_FALSE(shell()->hasAdminPrivileges());
   // This program normally exists, so the refusals here and below are not due to a missing file.
   EXPECT_FALSE(shell()->runProgram({L"/bin/true", L""}));
   EXPECT_FALSE(shell()->getIconForFile(L"/bin/true"));
   EXPECT_FALSE(shell()->getIconForFile(L""));
}

TEST_F(ShellTest, AForbiddenScreenSaverHoldsOneDisplaySleepActivityUntilAllowed)
{
   // Tests one bit of the options of all activities the process holds at the moment.
   const auto displaySleepHeld = [] {
      return (NSProcessInfo::processInfo()->activeActivityOptions() & NSProcessInfo::NSActivityIdleDisplaySleepDisabled) != 0;
   };
   // The checks below only mean something if nothing else in the process holds the display awake
   // beforehand.
   ASSERT_FALSE(displaySleepHeld());
   shell()->setScreensaverActive(false);
   // The second forbid must not begin another activity: one allow ends just one, and the display
   // would stay awake for good.
   shell()->setScreensaverActive(false);
   EXPECT_TRUE(displaySleepHeld());
   shell()->setScreensaverActive(true);
   EXPECT_FALSE(displaySleepHeld()) << "one allow ends what two forbids began";
   // An allow with nothing held has to do nothing.
   shell()->setScreensaverActive(true);
   EXPECT_FALSE(displaySleepHeld());
}

// Message boxes -------------------------------------------------------------------------------

TEST_F(ShellTest, MessageBoxesMapTheButtonPressedToTheirResult)
{
   // Buttons are numbered in the order they are added, so for eNoYes the second is Yes and for
   // eCancelOk the first is Cancel. A response beyond the buttons shown, such as a second button
   // for eNo, gives no result. Neither does any response for the unknown button set 9.
   const struct
   {
      int buttons;
      NSModalResponse pressed;
      int expected;
   } cases[] = {
      {iShell::eNo, NSAlertFirstButtonReturn, iShell::eResultNo},
      {iShell::eNo, NSAlertSecondButtonReturn, iShell::eResultNone},
      {iShell::eOk, NSAlertFirstButtonReturn, iShell::eResultOk},
      {iShell::eYesNo, NSAlertFirstButtonReturn, iShell::eResultYes},
      {iShell::eYesNo, NSAlertSecondButtonReturn, iShell::eResultNo},
      {iShell::eOkCancel, NSAlertSecondButtonReturn, iShell::eResultCancel},
      {iShell::eNoYes, NSAlertSecondButtonReturn, iShell::eResultYes},
      {iShell::eCancelOk, NSAlertFirstButtonReturn, iShell::eResultCancel},
      {iShell::eCancelOk, NSAlertSecondButtonReturn, iShell::eResultOk},
      {iShell::eCancelOk, NSAlertThirdButtonReturn, iShell::eResultNone},
      {9, NSAlertFirstButtonReturn, iShell::eResultNone},
   };
   for (const auto& c : cases) {
      // Stands in for the user and answers with the button of this case. It is replaced for each
      // case, because it refers to the loop variable.
      NSAlert::setResponder([&](const NSAlert&) { return c.pressed; });
      EXPECT_EQ(shell()->messageBox(L"Caption", L"Text", iShell::eMessageButtons(c.buttons), iShell::eIconNone),
                c.expected)
         << "buttons " << c.buttons << ", response " << c.pressed;
   }
}

TEST_F(ShellTest, MessageBoxesShowTheTextButtonsAndStyle)
{
   // Holds a copy of the latest alert, so each check below must follow directly on the message box
   // it is about.
   NSAlert shown;
   NSAlert::setResponder([&](const NSAlert& alert) {
      shown = alert;
      return NSAlertFirstButtonReturn;
   });

   shell()->messageBox(L"Not shown", L"Delete \u00e9dit?", iShell::eNoYes, iShell::eIconCritical);
   // The literal is split because a hex escape takes in every hex digit that follows; unsplit, the
   // d of "dit" would become part of \xA9.
   EXPECT_EQ(shown.messageText(), "Delete \xC3\xA9" "dit?");
   EXPECT_EQ(shown.buttons(), (std::vector<std::string>{"No", "Yes"}));
   EXPECT_EQ(shown.alertStyle(), NSAlertStyleCritical);

   // Of these numbers only 4 gives the informational style. The values 0 and 8 fall back to a
   // warning like 1 to 3.
   const struct
   {
      int icon;
      NSAlertStyle style;
   } styles[] = {{1, NSAlertStyleWarning}, {2, NSAlertStyleWarning}, {3, NSAlertStyleWarning},
                 {4, NSAlertStyleInformational}, {0, NSAlertStyleWarning}, {8, NSAlertStyleWarning}};
   for (const auto& s : styles) {
      shell()->messageBox(L"", L"", iShell::eOk, iShell::eMessageIcon(s.icon));
      EXPECT_EQ(shown.alertStyle(), s.style) << "icon " << s.icon;
   }

   // 7 is no known button set, so the shell adds no button.
   shell()->messageBox(L"", L"", iShell::eMessageButtons(7), iShell::eIconNone);
   EXPECT_EQ(shown.buttons(), std::vector<std::string>{"OK"}) << "the platform's own button";
}

TEST_F(ShellTest, MessageBoxesOffTheMainThreadOrUnansweredGiveNoResult)
{
   // Atomic because a responder called by mistake would run on the second thread.
   std::atomic<int> asked{0};
   NSAlert::setResponder([&](const NSAlert&) {
      ++asked;
      return NSAlertFirstButtonReturn;
   });
   // Starts at a value the test doesn't expect, so that "no result" must really have come from the
   // call.
   int result = -1;
   // The thread is joined at once, so its write to result is complete before the check reads it.
   std::thread([&] { result = shell()->messageBox(L"", L"Hi", iShell::eYesNo, iShell::eIconNone); }).join();
   EXPECT_EQ(result, iShell::eResultNone);
   EXPECT_EQ(asked.load(), 0) << "nothing is shown off the main thread";

   NSAlert::setResponder({});
   EXPECT_EQ(shell()->messageBox(L"", L"Hi", iShell::eYesNo, iShell::eIconNone), iShell::eResultNone)
      << "no one to answer";
}

// Clipboard and settings ------------------------------------------------------------------------

TEST_F(ShellTest, ClipboardTextRoundTripsAndAnImageReadsAsNoText)
{
   // The last character lies outside the 16-bit range and takes four bytes in UTF-8, so a
   // conversion limited to 16 bits would lose it.
   EXPECT_TRUE(shell()->setClipboardText(L"Cue \u00e9\U0001F3AC"));
   EXPECT_EQ(wstring(shell()->getClipboardText()), L"Cue \u00e9\U0001F3AC");

   NSPasteboard* pasteboard = NSPasteboard::generalPasteboard();
   pasteboard->clearContents();
   // Just the eight signature bytes of a PNG, stored under the image type alone, so that no text
   // entry exists to be read.
   pasteboard->setData(std::string("\x89PNG\r\n\x1a\n", 8), NSPasteboardTypePNG);
   EXPECT_TRUE(shell()->getClipboardText().empty());

   EXPECT_TRUE(shell()->setClipboardText(L"text"));
   // Setting text has to clear the image stored before it, or a reader could still paste the old
   // image.
   EXPECT_FALSE(pasteboard->dataForType(NSPasteboardTypePNG)) << "the text is the only object";
}

TEST_F(ShellTest, EachSettingsStoreIsMadeOnceAndAnyNonZeroTypeIsGlobal)
{
   const Zb::Ptr<iSettings> user = shell()->getSettings(iSettings::eUser);
   ASSERT_TRUE(user);
   // Compares the objects themselves. The first pointer is still held, so a newly made store could
   // not pass for it by reusing its address.
   EXPECT_EQ(user, shell()->getSettings(iSettings::eUser));
   const Zb::Ptr<iSettings> global = shell()->getSettings(iSettings::eGlobal);
   ASSERT_TRUE(global);
   // 7 is not a declared type on purpose; it must give the same store as eGlobal and not make a
   // third one.
   EXPECT_EQ(global, shell()->getSettings(iSettings::eType(7)));
   EXPECT_NE(user, global);
}

// Exported helpers --------------------------------------------------------------------------------

TEST_F(ShellTest, PresentationStyleReadsBackFromTheMenuBarOption)
{
   QtUtils::setPresentationStyle(QtUtils::ePresentationAutoHide);
   EXPECT_EQ(QtUtils::getPresentationStyle(), QtUtils::ePresentationAutoHide);
   // An unknown style is ignored. Auto-hide was set beforehand, so a fallback to normal would show
   // in the next check.
   QtUtils::setPresentationStyle(QtUtils::ePresentationStyle(5));
   EXPECT_EQ(QtUtils::getPresentationStyle(), QtUtils::ePresentationAutoHide);
   // Also leaves the process in the normal style for later tests.
   QtUtils::setPresentationStyle(QtUtils::ePresentationNormal);
   EXPECT_EQ(QtUtils::getPresentationStyle(), QtUtils::ePresentationNormal);
}

TEST_F(ShellTest, TheOSVersionStaysWithinTheCallersBuffer)
{
   utsname system;
   ASSERT_EQ(uname(&system), 0);
   // System name and release with one space between them, for example "Linux 6.1.0".
   const std::string expected = std::string(system.sysname) + " " + system.release;

   char full[QtUtils::kOSVersionBufferSize];
   // Called without a size, this relies on the default, so the buffer has to be of
   // kOSVersionBufferSize.
   QtUtils::getOSVersion(full);
   EXPECT_EQ(std::string(full), expected);

   char small[8];
   std::memset(small, 'x', sizeof small);
   // A size of 5 leaves room for four characters and the terminator: "Linux 6.1.0" becomes "Linu"
   // with the zero at index 4. Index 5 must keep its filler.
   QtUtils::getOSVersion(small, 5);
   EXPECT_EQ(std::string(small), expected.substr(0, 4));
   EXPECT_EQ(small[5], 'x') << "nothing written past the size";

   small[0] = 'x';
   // With size 0 not even a terminator may be written.
   QtUtils::getOSVersion(small, 0);
   EXPECT_EQ(small[0], 'x');
}

TEST_F(ShellTest, DeletingReportsWhetherTheFileOrFolderIsGone)
{
   const fs::path file = fs::path(home()) / "old.mov";
   const fs::path folder = fs::path(home()) / "cache";
   writeFile(file, "x");
   // A file two levels down means that the folder can only be deleted together with its contents.
   writeFile(folder / "inner" / "frame.png", "x");

   EXPECT_TRUE(QtUtils::deleteFile(PlatformString(file).ref));
   EXPECT_FALSE(fs::exists(file));
   EXPECT_TRUE(QtUtils::deleteFile(PlatformString(folder).ref));
   EXPECT_FALSE(fs::exists(folder));
   EXPECT_FALSE(QtUtils::deleteFile(PlatformString(file).ref)) << "nothing there";
   EXPECT_FALSE(QtUtils::deleteFile(nullptr));
}

TEST_F(ShellTest, MovingNeverReplacesAnExistingDestination)
{
   const fs::path from = fs::path(home()) / "from.mov";
   const fs::path to = fs::path(home()) / "to.mov";
   // The flag makes no difference: with true as well, the move is refused and both files keep
   // their content. They are written anew in each round, so that the second doesn't rest on the
   // first.
   for (const bool overwrite : {false, true}) {
      writeFile(from, "new");
      writeFile(to, "old");
      EXPECT_FALSE(QtUtils::moveFile(PlatformString(from).ref, PlatformString(to).ref, overwrite)) << overwrite;
      EXPECT_EQ(readFile(from), "new");
      EXPECT_EQ(readFile(to), "old");
   }

   fs::remove(to);
   EXPECT_TRUE(QtUtils::moveFile(PlatformString(from).ref, PlatformString(to).ref, false));
   EXPECT_FALSE(fs::exists(from));
   EXPECT_EQ(readFile(to), "new");
   // The move above used up the source. The destination is a new name, so only the missing source
   // can cause the refusal.
   EXPECT_FALSE(QtUtils::moveFile(PlatformString(from).ref, PlatformString(home() + "/again.mov").ref, true))
      << "the source is gone";
}

TEST_F(ShellTest, EventTapsAndScreenRecordingAreAskedForButHaveNothingToDo)
{
   // An arbitrary value that points to no real port; the test only compares it with the value
   // recorded.
   auto* port = reinterpret_cast<CFMachPortRef>(uintptr_t(0x1234));
   QtUtils::addEventTap(port);
   const auto ports = CFMachPortRunLoopSourceRequests();
   ASSERT_FALSE(ports.empty());
   // The record may hold ports from earlier calls, so only the last entry is checked.
   EXPECT_EQ(ports.back(), port);

   const fs::path movie = fs::path(home()) / "screen.mov";
   writeFile(movie, "earlier");
   // The list of displays also outlasts a test, so the check is for one more entry and not for a
   // fixed number.
   const size_t before = AVCaptureScreenInput::requestedDisplays().size();
   // Reports success although nothing is captured, so callers can't take true as proof of a new
   // movie file. A file already at that path keeps its content.
   EXPECT_TRUE(recordFor5Seconds(PlatformString(movie).ref));
   EXPECT_EQ(AVCaptureScreenInput::requestedDisplays().size(), before + 1);
   EXPECT_EQ(readFile(movie), "earlier") << "nothing recorded, nothing removed";
}
