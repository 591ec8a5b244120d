#pragma once

// The program's global settings: keys of section "Configuration" of the global settings, read
// with config_int, config_string and config_bool where they are used (with the default there).
// The README's "Settings" table lists every library's, with its default.
namespace AppSettings {

// Non-zero: the user-interface theme parameters are registered even when the "Advanced
// appearance" preference is off.
inline constexpr char kAdvancedAppearance[] = "aa";
// Non-zero: the screen saver may start while the editor runs.
inline constexpr char kAllowScreenSaver[] = "allow_screen_saver";
// Non-zero sets the editing library's VobManager::totalDurationBySelection_.
inline constexpr char kTotalDurationBySelection[] = "vob_total_duration_by_selection";
// "pal" (exactly): the PAL family of resolutions when the user has chosen none; else NTSC.
inline constexpr char kMachineType[] = "machine_type";
// Whether start-up warns about integrated Intel graphics.
inline constexpr char kShowGraphicsWarning[] = "ShowGraphicsWarning";
// 0: standard output and standard error stay on the terminal rather than the error logs.
inline constexpr char kUseConsoleLog[] = "use_console_log";
// Non-zero: the error logs are appended to rather than started afresh.
inline constexpr char kAppendConsoleLog[] = "append_console_log";
// Seconds between two backups of the edits.
inline constexpr char kEditBackupTime[] = "edit_backup_time";
// Non-zero: each backup of the edits is logged.
inline constexpr char kEditBackupDebug[] = "edit_backup_debug";
// Degrees of the video board above which the user is warned.
inline constexpr char kMaxBoardTemperature[] = "MaxBoardTemperature";
// Mebibytes of a file the EDL inspector shows; a larger one is refused.
inline constexpr char kEDLInspectorLimitMb[] = "EDLInspectorLimitMb";
// Message files of the project's inbox that one pass reads; the rest wait for later passes.
inline constexpr char kInboxMessagesPerPass[] = "InboxMessagesPerPass";
// Files one drop reads into the batch import panel; the rest are left out.
inline constexpr char kImportDropFileLimit[] = "ImportDropFileLimit";

} // namespace AppSettings
