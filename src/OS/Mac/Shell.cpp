/*
 * Carries out desktop requests (opening and revealing files, alerts, clipboard, folders, settings)
 * and, further down, the QtUtils helpers for presentation, event taps and file operations. Wide
 * text goes through utf8Of() on its way to the platform and through OS()->utils()->fromUTF8() on
 * its way back, so those calls need a finished OS object. revealFiles() and viewDocument() hand
 * over to their Then() twins with an empty callback. Between calls a Shell keeps only its two
 * settings stores and the screen saver activity.
 */
#include "OS/Mac/Shell.h"

#include "OS/Mac/ProcessManager.h"
#include "OS/Mac/Settings.h"
#include "OS/QtUtils.h"
#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "OS/iUtils.h"
#include "platform/AVFoundation/AVCapture.h"
#include "platform/AppKit/NSAlert.h"
#include "platform/AppKit/NSApplication.h"
#include "platform/AppKit/NSPasteboard.h"
#include "platform/AppKit/NSWorkspace.h"
#include "platform/CoreFoundation/CFMachPort.h"
#include "platform/CoreFoundation/CFString.h"
#include "platform/CoreServices/FolderManager.h"
#include "platform/Foundation/NSProcessInfo.h"
#include "platform/Foundation/NSThread.h"
#include "platform/Foundation/NSURL.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace {

std::string utf8Of(const LightweightString<wchar_t>& text)
{
   const LightweightString<char> utf8 = OS()->utils()->toUTF8(text);
   // The size is passed along, so the copy does not depend on finding a terminating zero.
   return std::string(utf8.c_str(), utf8.size());
}

// The text of a platform string, or null.
const char* pathOf(CFStringRef path)
{
   // CFStringGetCStringPtr copies nothing: the pointer belongs to the string and dies with it. It
   // may also give null when the string has no UTF-8 bytes ready to point at; callers then treat
   // the path as missing.
   const char* text = CFStringGetCStringPtr(path, kCFStringEncodingUTF8);
   return text && *text ? text : nullptr;
}

// An address whose scheme is HTTP or HTTPS, in any letter case.
bool hasWebScheme(const std::string& target)
{
   const size_t colon = target.find("://");
   if (colon == std::string::npos)
      return false;
   std::string scheme = target.substr(0, colon);
   // The cast matters: std::tolower is undefined for the negative values a plain char can hold.
   for (char& c : scheme)
      c = char(std::tolower(static_cast<unsigned char>(c)));
   return scheme == "http" || scheme == "https";
}

// lstat looks at the entry itself, so a symbolic link whose target is gone still counts as
// existing.
bool exists(const char* path)
{
   struct stat info;
   return lstat(path, &info) == 0;
}

} // namespace

Shell::Shell() = default;
Shell::~Shell() = default;

void Shell::revealFiles(const std::vector<LightweightString<wchar_t>>& paths) const
{
   revealFilesThen(paths, {});
}

void Shell::revealFilesThen(const std::vector<LightweightString<wchar_t>>& paths,
                            const std::function<void(bool)>& outcome) const
{
   // Only the first path is tested, for being present and holding a slash. A refusal is reported
   // through the callback at once, before this method returns.
   if (paths.empty() || paths.front().empty() || paths.front().find(L"/") < 0) {
      if (outcome)
         outcome(false);
      return;
   }
   std::vector<NSURL> urls;
   urls.reserve(paths.size());
   for (const LightweightString<wchar_t>& path : paths)
      urls.push_back(NSURL::fileURLWithPath(utf8Of(path)));
   NSWorkspace::sharedWorkspace()->activateFileViewerSelectingURLs(urls, outcome);
}

bool Shell::viewDocument(const LightweightString<wchar_t>& path) const
{
   return viewDocumentThen(path, {});
}

// The return value says only that the request was handed over; how the opening went is known to
// the callback alone. Web addresses go to the URL opener, everything else is taken as a file path.
bool Shell::viewDocumentThen(const LightweightString<wchar_t>& path, const std::function<void(bool)>& outcome) const
{
   const std::string target = utf8Of(path);
   NSWorkspace* workspace = NSWorkspace::sharedWorkspace();
   if (hasWebScheme(target))
      workspace->openURL(NSURL::URLWithString(target), outcome);
   else
      workspace->openFile(target, outcome);
   return true;
}

Zb::Ptr<iProcess> Shell::runProgram(const RunArgs& args) const
{
   return Process::create(args.path, args.arguments);
}

// The result ends in a slash, so callers can append a name directly. It is empty when the platform
// cannot find the folder or its path does not fit the buffer; kDontCreateFolder means a missing
// folder is not made here.
LightweightString<wchar_t> Shell::getFolderLocation(eFolderLocation which) const
{
   // Resources are found relative to the application, not in the user's domain, so they are
   // answered before the folder look-up.
   if (which == eResources)
      return OS()->fileMgr()->getAppPath() + L"../Resources/";

   OSType type = kCurrentUserFolderType;
   switch (which) {
   case eDocuments:
      type = kDocumentsFolderType;
      break;
   case eDesktop:
      type = kDesktopFolderType;
      break;
   case eMovies:
      type = kMovieDocumentsFolderType;
      break;
   case ePictures:
      type = kPictureDocumentsFolderType;
      break;
   case eMusic:
      type = kMusicDocumentsFolderType;
      break;
   default: // the home folder, also for the user data
      break;
   }
   FSRef folder;
   UInt8 path[1024];
   if (FSFindFolder(kUserDomain, type, kDontCreateFolder, &folder) != noErr ||
       FSRefMakePath(&folder, path, sizeof path) != noErr)
      return {};
   LightweightString<wchar_t> result = OS()->utils()->fromUTF8(reinterpret_cast<const char*>(path), -1);
   if (!result.endsWith(L"/"))
      result.push_back(L'/');
   return result;
}

bool Shell::hasAdminPrivileges() const
{
   return false;
}

LightweightString<wchar_t> Shell::getUserName() const
{
   char login[256];
   // A failure or an empty login name falls through to the account look-up below.
   if (getlogin_r(login, sizeof login) == 0 && login[0])
      return OS()->utils()->fromUTF8(login, -1);
   // No login session (a service, a container): the account the process runs as.
   passwd entry{};
   passwd* found = nullptr;
   char buffer[4096];
   // getpwuid_r puts the strings of entry into buffer, so pw_name must be converted before this
   // function returns. It can report success with found still null when the account has no entry,
   // hence both tests.
   if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_name)
      return OS()->utils()->fromUTF8(found->pw_name, -1);
   return {};
}

int Shell::messageBox(const LightweightString<wchar_t>&, const LightweightString<wchar_t>& text,
                      eMessageButtons buttons, eMessageIcon icon) const
{
   // AppKit alerts may run on the main thread only. Elsewhere no alert appears and the answer is
   // eResultNone.
   if (!NSThread::isMainThread())
      return eResultNone;

   struct Layout
   {
      const char* first;
      int firstResult;
      const char* second;
      int secondResult;
   };
   // Indexed directly by the eMessageButtons value, so the rows must keep the order of that enum
   // from eNo to eCancelOk. The first button added is the alert's default one, which is why Yes/No
   // and No/Yes have separate rows.
   static const Layout layouts[] = {
      {"No", eResultNo, nullptr, eResultNone},          {"Ok", eResultOk, nullptr, eResultNone},
      {"Yes", eResultYes, "No", eResultNo},             {"Ok", eResultOk, "Cancel", eResultCancel},
      {"No", eResultNo, "Yes", eResultYes},             {"Cancel", eResultCancel, "Ok", eResultOk},
   };
   // A value outside the range adds no buttons of its own and ends in eResultNone, whatever the
   // alert answers.
   const Layout* layout = buttons >= eNo && buttons <= eCancelOk ? &layouts[buttons] : nullptr;

   // The platform's alerts show no title, so the caption goes unused.
   NSAlert alert;
   alert.setMessageText(utf8Of(text));
   if (layout) {
      alert.addButtonWithTitle(layout->first);
      if (layout->second)
         alert.addButtonWithTitle(layout->second);
   }
   switch (icon) {
   case eIconWarning:
   case eIconQuestion:
   case eIconExclamation:
      alert.setAlertStyle(NSAlertStyleWarning);
      break;
   case eIconInformation:
      alert.setAlertStyle(NSAlertStyleInformational);
      break;
   case eIconCritical:
      alert.setAlertStyle(NSAlertStyleCritical);
      break;
   default:
      break;
   }

   const NSModalResponse response = alert.runModal();
   if (!layout)
      return eResultNone;
   // The response tells the button's position, not its meaning; the row turns it back into a
   // result. With the "Cancel", "Ok" row the second button gives eResultOk.
   if (response == NSAlertFirstButtonReturn)
      return layout->firstResult;
   if (response == NSAlertSecondButtonReturn && layout->second)
      return layout->secondResult;
   return eResultNone;
}

LightweightString<wchar_t> Shell::getClipboardText() const
{
   // An empty optional means the clipboard holds no text, for instance only an image; the caller
   // gets an empty string.
   const std::optional<std::string> text = NSPasteboard::generalPasteboard()->stringForType(NSPasteboardTypeString);
   if (!text)
      return {};
   return OS()->utils()->fromUTF8(text->c_str(), int(text->size()));
}

bool Shell::setClipboardText(const LightweightString<wchar_t>& text) const
{
   NSPasteboard* pasteboard = NSPasteboard::generalPasteboard();
   // The pasteboard must be cleared before writing: this takes ownership of it and drops the
   // former contents in all their types.
   pasteboard->clearContents();
   pasteboard->setString(utf8Of(text), NSPasteboardTypeString);
   return true;
}

// Any type other than eUser shares the global store. The first request builds the store, and with
// it reads the settings file; call_once makes other threads wait until the pointer is set. Were
// the construction to throw, the flag would stay unset and the next request would try again.
Zb::Ptr<iSettings> Shell::getSettings(iSettings::eType type) const
{
   const bool user = type == iSettings::eUser;
   Zb::Ptr<iSettings>& store = user ? userSettings_ : globalSettings_;
   std::call_once(user ? userSettingsMade_ : globalSettingsMade_,
                  [&] { store = Zb::Ptr<iSettings>(new Settings(user ? iSettings::eUser : iSettings::eGlobal)); });
   return store;
}

Zb::Ptr<iHostImage> Shell::getIconForFile(const LightweightString<wchar_t>&) const
{
   // File icons need host images, which this build does not make yet.
   return {};
}

// Forbidding the screen saver holds one display-sleep activity until it is allowed again.
void Shell::setScreensaverActive(bool active) const
{
   NSProcessInfo* process = NSProcessInfo::processInfo();
   // Repeated requests do not nest: a second "forbid" finds the token set and does nothing, so a
   // single "allow" ends the activity.
   if (!active && noScreenSaver_ == 0)
      noScreenSaver_ = process->beginActivityWithOptions(NSProcessInfo::NSActivityIdleDisplaySleepDisabled, "screen saver not allowed");
   else if (active && noScreenSaver_ != 0) {
      process->endActivity(noScreenSaver_);
      noScreenSaver_ = 0;
   }
}

// Exported platform helpers ---------------------------------------------------------------

namespace {

// Records the main display into a movie file.
class Recorder
{
public:
   // Starts recording to url; false when there is nothing to record from. The main display
   // offers no capture input on this platform, so the recorder always stops here and the
   // file is left alone.
   bool screenRecording(const NSURL&)
   {
      AVCaptureSession session;
      session.setSessionPreset(AVCaptureSessionPresetMedium);
      return AVCaptureScreenInput::inputWithDisplayID(kZbMainDisplayID) != nullptr;
   }
};

} // namespace

// Any style but ePresentationNormal hides both. AppKit accepts an auto-hidden menu bar only
// together with a hidden or auto-hidden Dock, so the two flags must stay paired;
// getPresentationStyle() can therefore test the menu bar flag alone.
void QtUtils::setPresentationStyle(ePresentationStyle style)
{
   NSApplication::sharedApplication()->setPresentationOptions(
      style == ePresentationNormal ? NSApplicationPresentationDefault
                                   : NSApplicationPresentationAutoHideDock | NSApplicationPresentationAutoHideMenuBar);
}

QtUtils::ePresentationStyle QtUtils::getPresentationStyle()
{
   return NSApplication::sharedApplication()->presentationOptions() & NSApplicationPresentationAutoHideMenuBar
             ? ePresentationAutoHide
             : ePresentationNormal;
}

void QtUtils::getOSVersion(char* out, size_t size)
{
   if (!out || size == 0)
      return;
   // Room for two utsname fields, the space and the terminator. The text stays empty when uname
   // fails.
   char version[2 * sizeof(utsname::release) + 2] = "";
   utsname system;
   if (uname(&system) == 0)
      std::snprintf(version, sizeof version, "%s %s", system.sysname, system.release);
   size_t length = std::strlen(version);
   if (length >= size) {
      // Leaves room for the terminator: with size 8, "Darwin 23.1.0" is cut to the 7 bytes "Darwin
      // ". version[length] is the first byte dropped; while it is a continuation byte the cut
      // moves back, so the whole character goes.
      length = size - 1;
      // Never end inside a UTF-8 sequence.
      while (length > 0 && (static_cast<unsigned char>(version[length]) & 0xC0) == 0x80)
         --length;
   }
   std::memcpy(out, version, length);
   out[length] = 0;
}

void QtUtils::getOSVersion(char* out)
{
   getOSVersion(out, kOSVersionBufferSize);
}

// The source joins the run loop of the calling thread, so that thread must run its loop for events
// to arrive. The common modes keep it served during modal and tracking loops too.
void QtUtils::addEventTap(CFMachPortRef port)
{
   CFRunLoopSourceRef source = CFMachPortCreateRunLoopSource(kCFAllocatorDefault, port, 0);
   if (!source)
      return;
   CFRunLoopAddSource(CFRunLoopGetCurrent(), source, kCFRunLoopCommonModes);
   // The run loop holds its own reference; this gives back the one from the Create call.
   CFRelease(source);
}

bool QtUtils::deleteFile(CFStringRef path)
{
   const char* target = pathOf(path);
   // remove_all does not count a missing path as an error, so this test is what makes deleting
   // nothing return false.
   if (!target || !exists(target))
      return false;
   std::error_code error;
   std::filesystem::remove_all(target, error);
   return !error;
}

// Tries an atomic rename first, then a checked plain rename, then copy and delete. An occupied
// destination ends in false even with overwrite set, since each stage refuses to replace it.
bool QtUtils::moveFile(CFStringRef from, CFStringRef to, bool overwrite)
{
   const char* source = pathOf(from);
   const char* target = pathOf(to);
   if (!source || !target)
      return false;
   if (!overwrite && exists(target))
      return false;
   // The platform's move never replaces what is at the destination.
   if (renameat2(AT_FDCWD, source, AT_FDCWD, target, RENAME_NOREPLACE) == 0)
      return true;
   // Saved at once, because the lstat inside exists() can change errno.
   int failure = errno;
   if (failure == EINVAL || failure == ENOSYS) { // a file system without no-replace renames
      // Plain rename replaces an existing file silently, so the destination is checked first.
      if (exists(target))
         return false;
      if (rename(source, target) == 0)
         return true;
      // The plain rename may in turn report EXDEV, which leads on to the copy below.
      failure = errno;
   }
   if (failure != EXDEV)
      return false;
   // Across file systems: copy, then remove the original.
   if (exists(target))
      return false;
   std::error_code error;
   // Symbolic links are copied as links instead of being followed.
   std::filesystem::copy(source, target,
                         std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks, error);
   if (error) {
      // Takes away the partial copy; the original has not been touched yet. The separate error
      // code keeps this step from throwing.
      std::error_code ignored;
      std::filesystem::remove_all(target, ignored);
      return false;
   }
   // If the original cannot be fully removed the result is false, although the complete copy
   // already stands at the destination.
   std::filesystem::remove_all(source, error);
   return !error;
}

bool recordFor5Seconds(CFStringRef path)
{
   const char* target = pathOf(path);
   Recorder recorder;
   recorder.screenRecording(NSURL::fileURLWithPath(target ? target : ""));
   return true;
}
