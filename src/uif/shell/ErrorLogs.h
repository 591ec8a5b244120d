#pragma once

#include "OS/LightweightStringFwd.h"

// The program's error logs: standard output and standard error go to two files of the
// per-user log folder from the first moments of the process, after the previous error log
// has been kept among thirty numbered backups. Also the system-information header of the
// error log, the log-format compatibility check of the current project space, and the
// clean-up of left-over temporary files.
//
// Everything here runs on the main thread before the event loop exists, except
// removeTempFiles, which the background start-up runs.

// Sends standard output to the error log and standard error to "StdErr.log" (unless the
// global configuration "use_console_log" is 0), each line reaching its file as it is
// written. False only when the log folder cannot be made or written, after telling the user.
bool redirectStdoutToErrorLog();

// Writes a line a person must see to standard error, and to the standard error the process
// started with (its terminal) when that went to "StdErr.log".
void tellTerminal(const LightweightString<char>& line);

// Rotates the error log into the backup folder: "error.log.1" newest to "error.log.30"
// oldest. True when the previous error log is safely kept (copied to backup 1) or there is
// nothing to keep (no log, or one above the size limit, which is deleted); false when a
// backup was wanted but could not be made, in which case the caller must not delete the log.
bool backupErrorLogs();

// Writes the version banner and the machine's details to standard output.
void logSystemInfo();

// Deletes the program's left-over temporary files ("*.crp", "*.tmp") from its own per-user
// data folder.
void removeTempFiles();

// Compares the log-format record of the projects base folder with this build's format and
// asks the user (or refuses) when they differ. True when the editor may start.
bool doEDXCompatibilityCheck();

namespace ErrorLogs {

// This build's log-format revision, and the lowest revision it reads unchanged.
constexpr int kEditRevision = 603;
constexpr int kOldestCompatibleRevision = 600;
// Larger error logs are deleted rather than backed up.
constexpr unsigned long long kMaxBackupSize = 67108864ull;
constexpr int kBackupCount = 30;

// The log folder ("Logs" in the user data folder) and the previous run's error log in it.
LightweightString<wchar_t> logFolder();
LightweightString<wchar_t> errorLogPath();
// The record of the projects base folder that the check reads.
LightweightString<wchar_t> formatRecordPath();

} // namespace ErrorLogs
