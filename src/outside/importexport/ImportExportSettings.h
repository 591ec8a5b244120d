#pragma once

// The repository framework's global settings, read with config_string or config_int (section
// "Configuration" of the global settings) each time they are needed. The README's "Settings"
// table lists every library's.
namespace ImportExportSettings {

// The text that kept passwords are obscured with; empty: the default. Passwords kept under
// another key no longer read back (the user types them again).
inline constexpr char kPasswordObscureKey[] = "PasswordObscureKey";
inline constexpr char kDefaultPasswordObscureKey[] = "Cobaltrine lobby";

// What unpacking an archive file may write, read at each unpack (config_int): mebibytes in
// all, and times the archive file's size (plus one mebibyte; a ratio of 0 or less allows
// nothing). Files count at their size on disk (whole 4 KiB blocks). Over either the unpack
// stops and removes what it wrote.
inline constexpr char kArchiveUnpackLimitMb[] = "ArchiveUnpackLimitMb";
inline constexpr int kDefaultArchiveUnpackLimitMb = 16384;
inline constexpr char kArchiveExpansionRatio[] = "ArchiveExpansionRatio";
inline constexpr int kDefaultArchiveExpansionRatio = 100;
// How many entries (files, folders and the rest, refused ones too) one unpack or archive
// folder may hold, how many folders it may make, and how many names deep a path in it may be.
// Every folder made also counts its size on disk against the byte bounds above.
inline constexpr char kArchiveEntryLimit[] = "ArchiveEntryLimit";
inline constexpr int kDefaultArchiveEntryLimit = 100000;
inline constexpr char kArchiveFolderLimit[] = "ArchiveFolderLimit";
inline constexpr int kDefaultArchiveFolderLimit = 10000;
inline constexpr char kArchiveDepthLimit[] = "ArchiveDepthLimit";
inline constexpr int kDefaultArchiveDepthLimit = 64;
// Kibibytes the names (and link targets) of one archive listing or unpack may take, as the
// archive gives them; over it the listing or unpack stops and the archive is not read. A
// name longer than the file system takes is refused as it is listed.
inline constexpr char kArchiveListingLimitKb[] = "ArchiveListingLimitKb";
inline constexpr int kDefaultArchiveListingLimitKb = 16384;

} // namespace ImportExportSettings
