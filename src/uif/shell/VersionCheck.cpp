/*
 * Checks that the editor's libraries report the same version as the program, and composes the text
 * that heads the error log. checkVersionOfAllDlls announces the step, fetches the fixed table and
 * hands it to checkVersions, which puts one row at a time through versionCompare. The table is
 * passed in as rows and a count, so the same loop can run over other rows.
 */
#include "uif/shell/VersionCheck.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "outside/editing/EditingVersion.h"
#include "outside/importexport/ImportExportVersion.h"
#include "outside/media/MediaVersion.h"
#include "outside/network/NetworkVersion.h"
#include "outside/editorpanels/PanelsVersion.h"
#include "outside/plugins/PluginsVersion.h"
#include "outside/toolkit/ToolkitVersion.h"
#include "outside/utility/Framework.h"
#include "outside/utility/LogBoth.h"
#include "outside/utility/StringConversion.h"
#include "outside/utility/UtilityVersion.h"
#include "uif/shell/AppStartupUtils.h"

#include <cstdio>
#include <strings.h>

namespace {

// Only the editor's outside libraries: the program's own deliverables and the plug-in
// modules are not checked here.
const VersionCheck::Row kLibraries[] = {
   {"UTILITY", utilityDllVersionStr},   {"TOOLKIT", toolkitDllVersionStr}, {"EDITING", editingDllVersionStr},
   {"MEDIA", mediaDllVersionStr},       {"IMPEXP", importexportDllVersionStr}, {"PLUGINS", pluginsDllVersionStr},
   {"NETWORK", networkDllVersionStr},   {"PANELS", panelsDllVersionStr},
};

} // namespace

namespace VersionCheck {

const Row* libraryTable(size_t& count)
{
   // The count comes from the array itself, so a new library needs only a new row.
   count = sizeof kLibraries / sizeof kLibraries[0];
   return kLibraries;
}

bool versionCompare(const char* tag, const char* version)
{
   char padded[16];
   // Padding lines up the log: "MEDIA" gets three spaces. A tag longer than 15 characters is cut
   // to fit the buffer with its terminator.
   std::snprintf(padded, sizeof padded, "%-8s", tag);
   LightweightString<char> line = LightweightString<char>("Checking Dll: ") + padded;
   // A null version counts as a mismatch and must be tested first, because strcasecmp needs two
   // real strings.
   if (version && strcasecmp(version, kBuildVersion) == 0) {
      line += " Version: ";
      line += version;
      line += " ok.\n";
      // The version is data: it never becomes part of a format.
      herc_printf("%s", line.c_str());
      return true;
   }
   LogBoth("\n");
   line += "Error. App ver: ";
   line += kBuildVersion;
   line += " Dll ver: ";
   line += version ? version : "";
   ole_splat(line.c_str());
   return false;
}

bool checkVersions(const Row* rows, size_t count)
{
   // A row's version function is called only when its turn comes, so the libraries after a
   // mismatch are not asked.
   for (size_t i = 0; i < count; ++i)
      if (!versionCompare(rows[i].tag, rows[i].version()))
         return false;
   return true;
}

LightweightString<char> bannerFor(const LightweightString<wchar_t>& appDescription)
{
   LightweightString<char> banner = toUTF8(appDescription);
   banner += " 64-bit (";
   banner += "Beta release";
   banner += ", build";
   // Only this exact description, letter case included, gets the extra text, giving ", build SARN
   // : 2023.1 Zb : 132343". Others go straight from ", build" to " Zb : 132343".
   if (appDescription == L"SARN Fable") {
      banner += " SARN : ";
      banner += "2023.1";
   }
   banner += " Zb : 132343 Common : 132297 Dependencies : 132343 dated ";
   banner += "Oct  9 2023";
   banner += ")";
   return banner;
}

} // namespace VersionCheck

void checkVersionOfAllDlls()
{
   AppStartupUtils::reportInitProgress(AppStartupUtils::eCheckingLibraryVersions);
   size_t count = 0;
   const VersionCheck::Row* rows = VersionCheck::libraryTable(count);
   // The result can be dropped because versionCompare has already reported a mismatch.
   VersionCheck::checkVersions(rows, count);
}

LightweightString<char> getVersionBanner()
{
   return VersionCheck::bannerFor(OS()->fileMgr()->getAppDescription());
}
