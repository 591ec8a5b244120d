/*
 * Sends standard output and standard error to files in the per-user log folder, and decides
 * whether the current project space may be opened by this build. The redirection first rotates the
 * previous error log into numbered backups, and the outcome decides whether the log files are
 * started afresh or appended to. It also keeps a duplicate of the original standard error, which
 * tellTerminal later writes to. The compatibility check parses a text record into a FormatRecord,
 * compares its revision with the range this build accepts, and either passes silently, asks the
 * user or refuses.
 */
#include "uif/shell/ErrorLogs.h"

#include "OS/TemporaryFiles.h"
#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "OS/iShell.h"
#include "OS/iSystemInfo.h"
#include "misc/PathsLite.h"
#include "outside/utility/AppPaths.h"
#include "outside/utility/GlobalConfig.h"
#include "misc/ResourceStrings.h"
#include "outside/utility/StringConversion.h"
#include "outside/utility/SystemUtils.h"
#include "outside/utility/configb.h"
#include "uif/shell/AppSettings.h"
#include "uif/shell/VersionCheck.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr ResId kLogFolderProblemText = 14423;
constexpr ResId kLogFolderAdviceText = 12004;

// The program's own texts for the log-folder message, added before it is first shown.
void addLogFolderTexts()
{
   static const ResourceStringEntry texts[] = {
      {kLogFolderProblemText, L"$PRODUCT$ cannot keep its logs in the folder $FOLDER$."},
      {kLogFolderAdviceText, L"Please check that the folder exists and that you may write to it, then start again."},
   };
   // The initialiser of a function-local static runs once, so calling this function again does not
   // register the texts twice. The comma expression only gives the static a value to hold.
   static const bool added = (addResourceStrings(texts, sizeof texts / sizeof texts[0]), true);
   (void)added;
}

WString separator()
{
   // The second element is the terminator that makes the single character a string.
   const wchar_t text[2] = {OS()->fileMgr()->getPathSeparator(), 0};
   return WString(text);
}

std::FILE* reopen(const WString& path, const char* mode, std::FILE* stream)
{
   // freopen keeps the same FILE object, so existing printf and fputs calls follow the stream to
   // its new file.
   return std::freopen(toUTF8(path).c_str(), mode, stream);
}

WString appDescription()
{
   return OS()->fileMgr()->getAppDescription();
}

int askUser(const WString& text, iShell::eMessageButtons buttons, iShell::eMessageIcon icon)
{
   return OS()->shell()->messageBox(appDescription(), text, buttons, icon);
}

// The log-format record: a block of "key=value" lines. The revisions of its "History<n>"
// entries are collected as they are read, so the reasons can be gathered from the record's
// own entries however large its "EditRevision" is.
struct FormatRecord
{
   configb values;
   // Ascending and free of duplicates once readRecord has returned true.
   std::vector<int> historyRevisions;
};

// A canonical decimal revision ("604", not "0604" or "+604") that fits an int; -1 otherwise.
int revisionOf(const char* digits)
{
   // One test turns away the empty string, signs, zero and leading zeros. historyText rebuilds the
   // key from the number, so "History0604" must not be taken for 604: the rebuilt "History604"
   // would not find it.
   if (*digits < '1' || *digits > '9')
      return -1;
   long long value = 0;
   for (const char* c = digits; *c; ++c) {
      if (*c < '0' || *c > '9')
         return -1;
      value = value * 10 + (*c - '0');
      // Checked after every digit, so the long long cannot overflow however long the text is.
      // "2147483648" is rejected at its last digit.
      if (value > INT_MAX)
         return -1;
   }
   return int(value);
}

std::string trimmed(const std::string& text)
{
   // The carriage return counts as blank because readRecord splits at line feeds only, which
   // leaves one at the end of each line of a CRLF file.
   const size_t first = text.find_first_not_of(" \t\r");
   if (first == std::string::npos)
      return std::string();
   const size_t last = text.find_last_not_of(" \t\r");
   return text.substr(first, last - first + 1);
}

// Returns false only when the file cannot be opened, and the record is then left as it was. Lines
// without "=" or with a blank key are skipped.
bool readRecord(const WString& path, FormatRecord& record)
{
   std::FILE* file = std::fopen(toUTF8(path).c_str(), "rb");
   if (!file)
      return false;
   std::string text;
   char buffer[4096];
   for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
      text.append(buffer, got);
   std::fclose(file);

   size_t start = 0;
   while (start < text.size()) {
      size_t end = text.find('\n', start);
      // A last line without a line feed runs to the end of the text; start then passes the size
      // and the loop ends.
      if (end == std::string::npos)
         end = text.size();
      const std::string line = text.substr(start, end - start);
      start = end + 1;
      // The first "=" splits the line, so a value may contain more of them: "History604=a=b" gives
      // the value "a=b".
      const size_t equals = line.find('=');
      if (equals == std::string::npos)
         continue;
      const std::string key = trimmed(line.substr(0, equals));
      if (key.empty())
         continue;
      record.values.set(key.c_str(), trimmed(line.substr(equals + 1)).c_str());
      if (key.compare(0, 7, "History") == 0) {
         const int revision = revisionOf(key.c_str() + 7);
         // A key that appears twice is collected once, or its reason would be listed twice. A key
         // such as "HistoryNote" gives -1 and stays in the values alone.
         if (revision >= 0 && std::find(record.historyRevisions.begin(), record.historyRevisions.end(), revision) ==
                                 record.historyRevisions.end())
            record.historyRevisions.push_back(revision);
      }
   }
   // historyText walks this list in order, so the reasons appear from the lowest revision to the
   // highest.
   std::sort(record.historyRevisions.begin(), record.historyRevisions.end());
   return true;
}

// A revision number read whole: a value beyond int saturates, so a huge revision still
// counts as newer; anything that is no number gives the default.
int readRevision(const configb& values, int defaultValue)
{
   const int index = values.in("EditRevision");
   if (index < 0)
      return defaultValue;
   const char* text = values.valueAt(index).c_str();
   char* end = nullptr;
   // strtoll sets errno on overflow but does not clear it on success, so an older ERANGE would be
   // mistaken for one of this call.
   errno = 0;
   const long long value = std::strtoll(text, &end, 10);
   if (end == text)
      return defaultValue;
   // Blanks after the number are accepted and anything else is not: "604 " reads as 604, while
   // "604b" gives the default.
   while (*end == ' ' || *end == '\t')
      ++end;
   if (*end)
      return defaultValue;
   if (value > INT_MAX || (errno == ERANGE && value > 0))
      return INT_MAX;
   if (value < INT_MIN || (errno == ERANGE && value < 0))
      return INT_MIN;
   return int(value);
}

// Lists the reasons for the revisions above this build's, up to the record's own. With this build
// at 603 and a record at 606, entries 602, 604, 606 and 608 yield 604 and 606. The result is empty
// when no entry qualifies, so the message then has no heading either.
WString historyText(const FormatRecord& record, int revision, const WString& version)
{
   WString reasons;
   for (const int n : record.historyRevisions) {
      if (n < ErrorLogs::kEditRevision + 1 || n > revision)
         continue;
      const LightweightString<char> key = LightweightString<char>("History") + StringFromInteger(n);
      const int index = record.values.in(key);
      if (index < 0 || record.values.valueAt(index).empty())
         continue;
      // The heading waits for the first usable reason, since entries with an empty value are
      // passed over.
      if (reasons.empty())
         reasons = WString(L"Logs created by ") + version + L" differ because : \n\n";
      reasons += L"- ";
      reasons = reasons + fromUTF8(record.values.valueAt(index));
      reasons += L"\n";
   }
   if (!reasons.empty())
      reasons += L"\n";
   return reasons;
}

} // namespace

namespace {

// The standard error the process started with, kept when standard error goes to its log.
int terminalStderr = -1;

} // namespace

namespace ErrorLogs {

WString logFolder()
{
   // Ends in a separator, so callers append a file name directly.
   return Zb::PathsLite::getUserDataPath() + L"Logs" + separator();
}

WString errorLogPath()
{
   return logFolder() + L"error.log";
}

WString formatRecordPath()
{
   return getProjectsBaseDirectory() + L"Last.Version.Used.txt";
}

} // namespace ErrorLogs

bool redirectStdoutToErrorLog()
{
   // Switching the log off is not a failure: the streams stay where they are, and neither the
   // folder nor the backups are touched.
   if (config_int(AppSettings::kUseConsoleLog, 1) == 0)
      return true;

   iFileManager* files = OS()->fileMgr();
   // This must name the same file as ErrorLogs::errorLogPath(), which backupErrorLogs copies;
   // otherwise the backup would not cover the log replaced below.
   const WString errorLog = getErrorLogPathname();
   const WString folder = getSystemLogDirectory();
   const WString stdErrLog = folder + L"StdErr.log";

   // The folder is created only when missing, but whether it can be written is tested in both
   // cases.
   if ((!files->fileExists(folder) && !files->createDirectory(folder)) || !files->isWritable(folder)) {
      addLogFolderTexts();
      const WString text = makeProductSpecific(kLogFolderProblemText).substitute(L"$FOLDER$", Zb::PathsLite::getUserDataPath()) +
                           L"\n\n" + resourceStrW(kLogFolderAdviceText);
      askUser(text, iShell::eNo, iShell::eIconCritical);
      return false;
   }

   // A previous error log that could not be backed up is kept by appending to it.
   const bool previousKept = backupErrorLogs();

   std::fflush(stdout);
   std::fflush(stderr);
   // The duplicate has to be made before the reopening, after which descriptor 2 leads to the log.
   // A second call keeps the first duplicate for the same reason. The close-on-exec flag keeps it
   // out of programs started later.
   if (terminalStderr < 0)
      terminalStderr = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
   // Both files share one choice, so a failed backup of the error log also makes "StdErr.log" grow
   // instead of starting again.
   if (config_int(AppSettings::kAppendConsoleLog, 0) != 0 || !previousKept) {
      reopen(errorLog, "a", stdout);
      reopen(stdErrLog, "a", stderr);
   } else {
      files->deleteFile(errorLog);
      files->deleteFile(stdErrLog);
      reopen(errorLog, "w", stdout);
      reopen(stdErrLog, "w", stderr);
   }
   // A file stream would hold the records back until its buffer fills: each line reaches the
   // file as it is written, so a process that dies early leaves its log behind.
   std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
   // setvbuf must come after the reopening and before the first output on the stream.
   std::setvbuf(stderr, nullptr, _IONBF, 0);
   return true;
}

void tellTerminal(const LightweightString<char>& line)
{
   // Neither call adds a line feed, so the line must bring its own. Without a redirection the
   // descriptor is still -1 and the line goes out once.
   std::fputs(line.c_str(), stderr);
   std::fflush(stderr);
   if (terminalStderr >= 0) {
      // Whatever the terminal takes; a closed one takes nothing.
      const ssize_t written = ::write(terminalStderr, line.c_str(), line.size());
      (void)written;
   }
}

bool backupErrorLogs()
{
   iFileManager* files = OS()->fileMgr();
   const WString errorLog = ErrorLogs::errorLogPath();
   if (!files->fileExists(errorLog))
      return true;
   // The limit is 64 MiB (64 * 1024 * 1024), and a log of exactly that size is still backed up.
   // Deleting a larger one returns true because nothing is left for the caller to preserve.
   if (files->getFileSize(errorLog) > ErrorLogs::kMaxBackupSize) {
      files->deleteFile(errorLog);
      return true;
   }

   const WString backups = Zb::PathsLite::getErrorLogBackupFolder();
   if (!files->fileExists(backups) && !files->createDirectory(backups))
      return false;

   const WString stem = backups + L"error.log.";
   // Runs from the high numbers down so that each backup moves into a place already vacated: 29 to
   // 30, then 28 to 29, and finally 1 to 2. Counting upwards would push backup 1 along through
   // every number. Gaps in the numbering are skipped.
   for (int n = ErrorLogs::kBackupCount - 1; n >= 1; --n) {
      const WString from = stem + Zb::WStringFromInteger(n);
      if (files->fileExists(from))
         files->moveFile(from, stem + Zb::WStringFromInteger(n + 1), true);
   }
   // Copied rather than moved, so the original is still there to append to if the copy fails.
   return files->copyFile(errorLog, stem + L"1", false, iFileManager::ProgressCallback()) == iFileManager::eCopied;
}

// Writes with printf, so the details reach the error log only if redirectStdoutToErrorLog has run
// before.
void logSystemInfo()
{
   const LightweightString<char> banner = getVersionBanner();
   std::printf("%s\n\n", banner.c_str());

   iSystemInfo* info = OS()->systemInfo();
   const WString osVersion = info->getOSVersion();
   // Details the system cannot name are left out instead of being printed blank; the driver and
   // OpenGL lines do the same.
   if (!osVersion.empty())
      std::printf("OS Version            : %s\n", toUTF8(osVersion).c_str());

   const iSystemInfo::MemoryInfo memory = info->getMemoryInfo();
   std::printf("Available memory      : %s\n", toUTF8(bytesAsString(memory.availablePhysical, true)).c_str());
   std::printf("Total memory          : %s\n", toUTF8(bytesAsString(memory.totalPhysical, true)).c_str());
   std::printf("Virtual Address Range : %s\n", toUTF8(bytesAsString(memory.virtualSize, true)).c_str());
   std::printf("Number of CPUs        : %d\n", info->getNumberOfProcessors());
   std::printf("User has admin rights : %s\n", OS()->shell()->hasAdminPrivileges() ? "Yes" : "No");

   const WString vendor = info->getGraphicsDriverVendor();
   if (!vendor.empty())
      std::printf("Graphics driver       : %s\n", toUTF8(vendor).c_str());
   const WString openGL = info->getOpenGLVersion();
   if (!openGL.empty())
      std::printf("OpenGL version        : %s\n", toUTF8(openGL).c_str());
   std::printf("\n");
}

void removeTempFiles()
{
   iFileManager* files = OS()->fileMgr();
   const WString folder = Zb::PathsLite::getUserDataPath();
   std::vector<iFileManager::DirectoryItem> items;
   // Both searches fill one list, which relies on getDirectoryContents adding to what is there.
   // Deleting starts after the listing is complete.
   files->getDirectoryContents(folder + L"*.crp", items, true, false);
   files->getDirectoryContents(folder + L"*.tmp", items, true, false);
   for (const iFileManager::DirectoryItem& item : items)
      files->deleteFile(folder + item.name);
   // The application folder and what lies below it are the program's own: saves there take
   // what killed saves left, and its own top level is swept now.
   Zb::claimFolder(toUTF8(folder));
}

bool doEDXCompatibilityCheck()
{
   const WString recordPath = ErrorLogs::formatRecordPath();
   // A project space without a record has nothing to compare and counts as compatible.
   if (!OS()->fileMgr()->fileExists(recordPath))
      return true;

   FormatRecord record;
   readRecord(recordPath, record);
   // A missing or non-numeric revision is taken as this build's own, so such a record passes the
   // check below.
   const int revision = readRevision(record.values, ErrorLogs::kEditRevision);
   const WString version = fromUTF8(record.values.read<LightweightString<char>>("CosmeticVersion", "??"));

   if (revision >= ErrorLogs::kOldestCompatibleRevision && revision <= ErrorLogs::kEditRevision)
      return true;

   const WString base = getProjectsBaseDirectory();
   const WString description = appDescription();
   // Below 600 the user may go on and have the logs updated; any answer but OK stops the start.
   if (revision < ErrorLogs::kOldestCompatibleRevision) {
      const WString text = WString(L"The logs contained in the current project space (") + base +
                           L") were created using an OLDER version of the " + description + L" software (" + version +
                           L") and need to be updated.\n\nUpdating the logs will make this lobby INACCESSIBLE to " +
                           version + L".\n\nContinue anyway?";
      return askUser(text, iShell::eCancelOk, iShell::eIconWarning) == iShell::eResultOk;
   }

   // Built by joining rather than in a fixed buffer, so every value is shown whole.
   const WString newer = WString(L"The logs contained in the current project space (") + base +
                         L") were created using a NEWER version of the " + description + L" software (" + version +
                         L").\n\n" + historyText(record, revision, version);
   // Revisions 604 to 699 can be opened at the user's own choice. From 700 on the message offers
   // no choice and the check fails; a saturated INT_MAX ends up there too.
   if (revision < 700)
      return askUser(newer + L"Continue anyway?", iShell::eCancelOk, iShell::eIconWarning) == iShell::eResultOk;

   askUser(newer + L"This version of software cannot continue", iShell::eOk, iShell::eIconCritical);
   return false;
}
