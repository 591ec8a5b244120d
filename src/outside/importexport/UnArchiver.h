#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "OS/iDiskDrive.h"
#include "outside/importexport/ImportFileInfoRep.h"
#include "outside/utility/Cookie.h"
#include "outside/editing/FrameRate.h"
#include "outside/utility/LoggerHandle.h"

#include <cstdint>
#include <vector>

// Restores a project from an archive folder: "Archive.json" ({"cookie", "name",
// "video_standard"}) describes the archived project, and every other file of the folder
// (edits, documents, "misc" and "Rooms" with their files) is copied into the destination
// project's folder. Names in the archive are used only as single file names inside that
// folder, so an archive never writes elsewhere.
class IMPORTEXPORT_API UnArchiver
{
public:
   struct Details
   {
      int videoStandard = 0;
      LightweightString<char> name; // UTF-8
      Cookie cookie;                // null when the folder is no archive
   };

   explicit UnArchiver(const LoggerHandle& logger);

   static Details getArchiveDetails(const LightweightString<wchar_t>& archiveFolder);

   // One entry of an archive file's listing, its name as the archive gives it.
   struct Entry
   {
      LightweightString<wchar_t> name;
      uint64_t size = 0;
      bool folder = false;
      bool link = false; // a symbolic or hard link
      LightweightString<wchar_t> linkTarget;
   };
   // Lists the entries of an archive file (zip and the other formats the archive reader
   // knows), in archive order; false, with what was listed so far, when it cannot be read
   // (a pipe or device is not read, nor waited on), holds more entries than an unpack may or
   // names that take more than getUnpackBounds().listingBytes. An entry whose name (or link
   // target) is longer than the file system takes is refused: it is listed with an empty name
   // (or target), and the refused are logged in one line.
   static bool listContents(const LightweightString<wchar_t>& archive, std::vector<Entry>& out);
   static bool listContents(const void* data, size_t size, std::vector<Entry>& out);
   // Where an entry goes when the archive is unpacked into folder; empty, and a log line,
   // when it would leave the folder: an absolute name, a ".." step, or a link that points
   // outside it (absolute or climbing out), or when it is longer than the file system takes.
   static LightweightString<wchar_t> confineEntry(const LightweightString<wchar_t>& folder, const Entry& entry);
   // How much an unpack may write: at most totalBytes ("ArchiveUnpackLimitMb", 16384), and
   // at most ratio ("ArchiveExpansionRatio", 100) times the archive file's size, plus one
   // mebibyte; every file counts at its size on disk (whole 4 KiB blocks) and every folder
   // made at 4 KiB among those bytes. At most `entries` entries ("ArchiveEntryLimit", 100000,
   // also what a listing holds), `folders` of the archive's folders made ("ArchiveFolderLimit",
   // 10000; the folder unpacked into is none of them), and paths `depth` names deep
   // ("ArchiveDepthLimit", 64); a listing's names and link targets take at most listingBytes
   // ("ArchiveListingLimitKb", 16384 KiB). Each bound takes exactly its number. A setting of 0
   // or less allows nothing.
   struct UnpackBounds
   {
      uint64_t totalBytes = 0;
      uint64_t ratio = 0;
      uint64_t entries = 0;
      uint64_t folders = 0;
      uint64_t depth = 0;
      uint64_t listingBytes = 0;
   };
   static UnpackBounds getUnpackBounds();
   // Unpacks the plain-file entries whose listing index is in chosen (all when empty) into
   // folder, each where confineEntry puts it; refused entries are skipped. The paths written,
   // in archive order; false when the archive is no regular file or cannot be read, or a file
   // cannot be written. The files are written into a folder of the unpack's own beside
   // folder, locked while it works there, and moved into their places only once the whole
   // unpack is within its bounds, so a file of the same name stays until then; all of them
   // are moved in, should the process end on the way, when the project is next entered (see
   // ProjectFolders::layFilesOver). The
   // unpack is held to getUnpackBounds, by the sizes the listing declares and by the bytes it
   // writes: over a bound it stops, removes every file (and folder) it made, logs why and
   // gives false with nothing written or replaced.
   static bool extract(const LightweightString<wchar_t>& archive, const LightweightString<wchar_t>& folder,
                       const std::vector<size_t>& chosen, std::vector<LightweightString<wchar_t>>& written);
   // The rate an archive's media are counted in: none is recorded in an archive file.
   static Zb::FrameRate getArchiveFrameRate(const LightweightString<wchar_t>& archive);

   void setDestProject(const Cookie& project) { destProject_ = project; }
   void setDestDrive(const Zb::Ptr<iDiskDrive>& drive) { destDrive_ = drive; }
   void setCheckForRateMismatches(bool check) { checkRates_ = check; }

   // Copies the archive into the destination project: the one set, else the archive
   // record's cookie when it names a project, else the archived project; the archived
   // project's edit also becomes the destination's edit when the two differ. Only plain
   // files and folders are copied: a link, pipe or device is refused and logged, and so is
   // what is no longer what was surveyed when it is copied (each file is read through the
   // folders surveyed, never through a link put in place of one). The folder
   // is held to getUnpackBounds, its size being what its files and folders take on disk: over
   // a bound nothing is copied. The files are gathered beside the project and then moved in,
   // so that a process ended on the way leaves the project with all of them or none (see
   // ProjectFolders::restoreProject); the project's other files stay. 1 when every file was
   // copied, 0 otherwise (the log says which).
   int start(const Zb::Ptr<ImportFileInfoRep>& archive);

private:
   LoggerHandle logger_;
   Cookie destProject_;
   Zb::Ptr<iDiskDrive> destDrive_;
   bool checkRates_ = true;
};
