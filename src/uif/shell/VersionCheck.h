#pragma once

#include "OS/LightweightStringFwd.h"

#include <cstddef>

// The program and the editor's outside libraries come from one build: at start-up each
// library's version string is compared with the program's, and a mismatch is fatal.

// Compares every library of the table with this build's version; stops at the first
// mismatch, which is reported through the fatal-error report. Runs on the background
// start-up thread.
void checkVersionOfAllDlls();

// The line that heads the error log: the application description and the build's texts.
LightweightString<char> getVersionBanner();

namespace VersionCheck {

// The version string every library of this build reports.
constexpr const char* kBuildVersion = "14.7.3.132343";

// One library of the check: a short tag for the log line and its exported version function.
struct Row
{
   const char* tag;
   const char* (*version)();
};

// The libraries this build links, in the order they are checked.
const Row* libraryTable(size_t& count);

// Checks one library: logs "Checking Dll: <tag padded to 8> Version: <version> ok." when the
// version equals the build's ignoring letter case and returns true; otherwise reports the
// mismatch as fatal and returns false (the report may return when a test replaces it).
bool versionCompare(const char* tag, const char* version);

// Runs versionCompare over rows in order until the first mismatch; false when one failed.
bool checkVersions(const Row* rows, size_t count);

// The banner as given for an application description.
LightweightString<char> bannerFor(const LightweightString<wchar_t>& appDescription);

} // namespace VersionCheck
