// Archive files (zip and the others the archive reader knows): listing and unpacking, with
// every entry kept inside the folder it is unpacked into.
#include "outside/importexport/UnArchiver.h"

#include "OS/RegularFiles.h"
#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "outside/editing/ProjectFolders.h"
#include "outside/importexport/ImportExportSettings.h"
#include "outside/utility/RefusedEntries.h"
#include "outside/importexport/UnpackBudget.h"
#include "outside/utility/FilespecUtils.h"
#include "outside/utility/GlobalConfig.h"
#include "outside/utility/Log.h"
#include "outside/utility/StringConversion.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace {

using ArchivePtr = std::unique_ptr<archive, int (*)(archive*)>;

ArchivePtr openReader()
{
   ArchivePtr reader(archive_read_new(), archive_read_free);
   archive_read_support_format_all(reader.get());
   archive_read_support_filter_all(reader.get());
   return reader;
}

LightweightString<wchar_t> entryText(const char* utf8)
{
   return utf8 ? fromUTF8(LightweightString<char>(utf8)) : LightweightString<wchar_t>();
}

// Whether a name from an archive fits the file system: no name in it longer than NAME_MAX
// bytes, and the whole shorter than PATH_MAX.
bool fitsFileSystem(const char* utf8, size_t length)
{
   if (length >= PATH_MAX)
      return false;
   for (size_t at = 0; at <= length;) {
      size_t end = at;
      while (end < length && utf8[end] != '/' && utf8[end] != '\\')
         ++end;
      if (end - at > NAME_MAX)
         return false;
      at = end + 1;
   }
   return true;
}

void tellTooLong(const char* operation, const RefusedEntries& names)
{
   if (names.count())
      Log("UnArchiver::%s() : refused, longer than the file system takes: %s\n", operation, names.text().c_str());
}

// Whether the listing is whole; `damaged` says whether the archive could not be read on.
bool listFrom(archive* reader, std::vector<UnArchiver::Entry>& out, bool& damaged)
{
   damaged = false;
   // A listing holds no more entries than an unpack may make, nor more than its bound of
   // names: they are counted before they are kept.
   const UnArchiver::UnpackBounds bounds = UnArchiver::getUnpackBounds();
   uint64_t nameBytes = 0;
   RefusedEntries tooLong;
   const char* over = nullptr;
   archive_entry* header = nullptr;
   int result;
   for (uint64_t listed = 0; (result = archive_read_next_header(reader, &header)) == ARCHIVE_OK || result == ARCHIVE_WARN;
        ++listed) {
      if (listed >= bounds.entries) {
         over = "more than ArchiveEntryLimit entries";
         break;
      }
      UnArchiver::Entry entry;
      const char* utf8 = archive_entry_pathname_utf8(header);
      const char* name = utf8 ? utf8 : archive_entry_pathname(header);
      const char* symlink = archive_entry_symlink(header);
      const char* hardlink = archive_entry_hardlink(header);
      const char* target = symlink ? symlink : hardlink;
      const size_t nameLength = name ? std::strlen(name) : 0, targetLength = target ? std::strlen(target) : 0;
      if ((nameBytes += nameLength + targetLength) > bounds.listingBytes) {
         over = "names over ArchiveListingLimitKb";
         break;
      }
      const bool fits = fitsFileSystem(name ? name : "", nameLength) && fitsFileSystem(target ? target : "", targetLength);
      if (fits) {
         entry.name = entryText(name);
         entry.linkTarget = entryText(target);
      } else {
         tooLong.add(name ? name : "");
      }
      entry.size = archive_entry_size_is_set(header) ? uint64_t(std::max<la_int64_t>(0, archive_entry_size(header))) : 0;
      entry.folder = archive_entry_filetype(header) == AE_IFDIR;
      entry.link = archive_entry_filetype(header) == AE_IFLNK || symlink || hardlink;
      out.push_back(entry);
      archive_read_data_skip(reader);
   }
   tellTooLong("listContents", tooLong);
   if (over) {
      Log("UnArchiver::listContents() : %s (%llu entries, %llu bytes of names allowed)\n", over,
          static_cast<unsigned long long>(bounds.entries), static_cast<unsigned long long>(bounds.listingBytes));
      return false;
   }
   damaged = result != ARCHIVE_EOF;
   return !damaged;
}

// An archive file opened for reading: a regular file only, opened without waiting on a pipe
// or device; the reader reads from its descriptor.
struct OpenArchive
{
   ArchivePtr reader = openReader();
   int fd = -1;
   uint64_t size = 0;

   OpenArchive(const LightweightString<wchar_t>& path, const char* operation)
   {
      const char* why = "";
      fd = Zb::openRegularFile(toUTF8(path).c_str(), why, &size);
      if (fd < 0)
         Log("UnArchiver::%s() : cannot read %s: %s\n", operation, logName(path).c_str(), why);
      else if (archive_read_open_fd(reader.get(), fd, 64 * 1024) != ARCHIVE_OK) {
         Log("UnArchiver::%s() : cannot read %s\n", operation, logName(path).c_str());
         close();
      }
   }
   ~OpenArchive() { close(); }
   OpenArchive(const OpenArchive&) = delete;
   OpenArchive& operator=(const OpenArchive&) = delete;
   bool isOpen() const { return fd >= 0; }
   void close()
   {
      // The reader goes first: it may still read from the descriptor as it closes.
      reader.reset();
      if (fd >= 0)
         ::close(fd);
      fd = -1;
   }
};

std::wstring parentOf(const std::wstring& name)
{
   const size_t slash = name.find_last_of(L"/\\");
   return slash == std::wstring::npos ? std::wstring() : name.substr(0, slash);
}

} // namespace

bool UnArchiver::listContents(const LightweightString<wchar_t>& path, std::vector<Entry>& out)
{
   OpenArchive opened(path, "listContents");
   if (!opened.isOpen())
      return false;
   bool damaged = false;
   const bool whole = listFrom(opened.reader.get(), out, damaged);
   if (damaged)
      Log("UnArchiver::listContents() : %s is damaged\n", logName(path).c_str());
   return whole;
}

bool UnArchiver::listContents(const void* data, size_t size, std::vector<Entry>& out)
{
   ArchivePtr reader = openReader();
   if (archive_read_open_memory(reader.get(), data, size) != ARCHIVE_OK)
      return false;
   bool damaged = false;
   return listFrom(reader.get(), out, damaged);
}

LightweightString<wchar_t> UnArchiver::confineEntry(const LightweightString<wchar_t>& folder, const Entry& entry)
{
   const std::wstring name(entry.name.c_str());
   LightweightString<wchar_t> path;
   const LightweightString<char> utf8 = toUTF8(entry.name);
   if (!name.empty() && name[0] != L'/' && name[0] != L'\\' && name.find(L'\0') == std::wstring::npos &&
       fitsFileSystem(utf8.c_str(), utf8.size()))
      path = joinPathsWithin(folder, entry.name);
   if (!path.empty() && entry.link) {
      const std::wstring target(entry.linkTarget.c_str());
      // A link's target is read from the link's own folder; one that leaves the folder
      // would let a later entry write through it.
      const std::wstring base = parentOf(name);
      const LightweightString<wchar_t> joined(base.empty() ? target.c_str() : (base + L"/" + target).c_str());
      const std::filesystem::path resolved = std::filesystem::path(toUTF8(joined).c_str()).lexically_normal();
      const std::string first = resolved.empty() ? std::string() : resolved.begin()->string();
      if (target.empty() || target[0] == L'/' || target[0] == L'\\' || first == ".." ||
          joinPathsWithin(folder, fromUTF8(LightweightString<char>(resolved.string().c_str()))).empty())
         path = LightweightString<wchar_t>();
   }
   // An empty name was refused, and logged, as the archive was listed.
   if (path.empty() && !entry.name.empty())
      Log("UnArchiver::confineEntry() : refused %s\n", logName(entry.name).c_str());
   return path;
}

UnArchiver::UnpackBounds UnArchiver::getUnpackBounds()
{
   const auto positive = [](const char* key, int defaultValue) {
      const int value = config_int(key, defaultValue);
      return value > 0 ? uint64_t(value) : 0;
   };
   UnpackBounds bounds;
   bounds.totalBytes = positive(ImportExportSettings::kArchiveUnpackLimitMb, ImportExportSettings::kDefaultArchiveUnpackLimitMb)
                       << 20;
   bounds.ratio = positive(ImportExportSettings::kArchiveExpansionRatio, ImportExportSettings::kDefaultArchiveExpansionRatio);
   bounds.entries = positive(ImportExportSettings::kArchiveEntryLimit, ImportExportSettings::kDefaultArchiveEntryLimit);
   bounds.folders = positive(ImportExportSettings::kArchiveFolderLimit, ImportExportSettings::kDefaultArchiveFolderLimit);
   bounds.depth = positive(ImportExportSettings::kArchiveDepthLimit, ImportExportSettings::kDefaultArchiveDepthLimit);
   bounds.listingBytes = positive(ImportExportSettings::kArchiveListingLimitKb, ImportExportSettings::kDefaultArchiveListingLimitKb)
                         << 10;
   return bounds;
}

// What an unpack may write: the size bound, and the ratio bound over the archive's size (a
// first mebibyte allowed by any ratio, so that a tiny archive of a small text file unpacks;
// a ratio of 0 allows nothing).
UnpackBudget::UnpackBudget(const UnArchiver::UnpackBounds& bounds, uint64_t sourceSize) : bounds_(bounds)
{
   const uint64_t byRatio = bounds.ratio == 0 ? 0
                            : sourceSize > (UINT64_MAX - (1u << 20)) / bounds.ratio
                               ? UINT64_MAX
                               : sourceSize * bounds.ratio + (1u << 20);
   allowance_ = std::min(bounds.totalBytes, byRatio);
}

const char* UnpackBudget::entry(size_t depth, uint64_t nameBytes)
{
   if (++entries_ > bounds_.entries)
      return "more than ArchiveEntryLimit entries";
   if ((nameBytes_ += nameBytes) > bounds_.listingBytes)
      return "names over ArchiveListingLimitKb";
   return depth > bounds_.depth ? "a path deeper than ArchiveDepthLimit" : nullptr;
}

const char* UnpackBudget::folder()
{
   return ++folders_ > bounds_.folders ? "more than ArchiveFolderLimit folders" : bytes(0);
}

const char* UnpackBudget::destination()
{
   ++destinations_;
   return bytes(0);
}

const char* UnpackBudget::bytes(uint64_t bytes) const
{
   const uint64_t total = bytes + (folders_ + destinations_) * kFolderBytes;
   if (total <= allowance_)
      return nullptr;
   return total > bounds_.totalBytes ? "more than ArchiveUnpackLimitMb" : "more than ArchiveExpansionRatio times the archive";
}

size_t UnpackBudget::depthOf(const LightweightString<wchar_t>& path)
{
   size_t depth = 0;
   const std::wstring text(path.c_str(), path.size());
   for (size_t at = 0; at <= text.size();) {
      size_t end = text.find_first_of(L"/\\", at);
      if (end == std::wstring::npos)
         end = text.size();
      const std::wstring name = text.substr(at, end - at);
      depth += name.empty() || name == L"." ? 0 : 1;
      at = end + 1;
   }
   return depth;
}

namespace {

// The folders of path that do not exist yet, outermost first.
std::vector<std::filesystem::path> missingFolders(const std::filesystem::path& folder)
{
   std::vector<std::filesystem::path> missing;
   std::error_code error;
   for (std::filesystem::path at = folder; !at.empty() && !std::filesystem::exists(at, error); at = at.parent_path()) {
      missing.insert(missing.begin(), at);
      if (at == at.parent_path())
         break;
   }
   return missing;
}

} // namespace

bool UnArchiver::extract(const LightweightString<wchar_t>& path, const LightweightString<wchar_t>& folder,
                         const std::vector<size_t>& chosen, std::vector<LightweightString<wchar_t>>& written)
{
   OpenArchive opened(path, "extract");
   if (!opened.isOpen())
      return false;
   const std::wstring whole(folder.c_str(), folder.size());
   const size_t slash = whole.find_last_of(L"/\\");
   if (slash == std::wstring::npos || slash + 1 == whole.size()) {
      Log("UnArchiver::extract() : %s is no folder to unpack into\n", logName(folder).c_str());
      return false;
   }
   const LightweightString<wchar_t> base(whole.substr(0, slash + 1).c_str()), name(whole.substr(slash + 1).c_str());
   // What was left by unpacks here cut short goes first.
   ProjectFolders::removeUnfinishedIn(base, false);
   std::error_code missing;
   const bool baseMade = !std::filesystem::exists(toUTF8(base).c_str(), missing);
   UnpackBudget budget(getUnpackBounds(), opened.size);
   const LightweightString<char> archiveName = logName(path);
   bool ok = true;
   const char* over = nullptr;
   int result = ARCHIVE_OK;
   std::vector<LightweightString<wchar_t>> targets;
   RefusedEntries tooLong;
   // Every file is unpacked whole into a folder of the unpack's own beside `folder`, locked
   // while it is written, and the files are moved in once the whole unpack is within its
   // bounds: all of them, or at the next start when the process ends on the way.
   const auto unpack = [&](const LightweightString<wchar_t>& staging) {
      const LightweightString<wchar_t> into = staging.substr(0, staging.size() - 1);
      // The folder gathered in stands for `folder`, made by the unpack.
      over = budget.destination();
      archive_entry* header = nullptr;
      archive* reader = opened.reader.get();
      uint64_t declared = 0;
      uint64_t unpacked = 0; // the files written whole, at their size on disk
      for (size_t index = 0; !over && ((result = archive_read_next_header(reader, &header)) == ARCHIVE_OK || result == ARCHIVE_WARN);
           ++index) {
         Entry entry;
         const char* utf8 = archive_entry_pathname_utf8(header);
         const char* entryName = utf8 ? utf8 : archive_entry_pathname(header);
         // Every entry counts, taken or not: a listing of many, deep or long names costs time and memory.
         const size_t nameBytes = entryName ? std::strlen(entryName) : 0;
         if (fitsFileSystem(entryName ? entryName : "", nameBytes))
            entry.name = entryText(entryName);
         else
            tooLong.add(entryName);
         if ((over = budget.entry(UnpackBudget::depthOf(entry.name), nameBytes)) != nullptr)
            break;
         entry.link = archive_entry_filetype(header) != AE_IFREG || archive_entry_hardlink(header);
         const bool wanted = chosen.empty() || std::find(chosen.begin(), chosen.end(), index) != chosen.end();
         const LightweightString<wchar_t> target = wanted && !entry.link && !entry.name.empty() ? confineEntry(into, entry) : LightweightString<wchar_t>();
         if (target.empty()) {
            archive_read_data_skip(reader);
            continue;
         }
         // What the listing declares is checked before the entry is written ...
         if (archive_entry_size_is_set(header))
            declared += UnpackBudget::onDisk(uint64_t(std::max<la_int64_t>(0, archive_entry_size(header))));
         if ((over = budget.bytes(declared)) != nullptr)
            break;
         const LightweightString<char> out = toUTF8(target);
         const std::filesystem::path parent = std::filesystem::path(out.c_str()).parent_path();
         for (size_t missing = missingFolders(parent).size(); missing > 0 && !over; --missing)
            over = budget.folder();
         if (over)
            break;
         std::error_code error;
         std::filesystem::create_directories(parent, error);
         // A later entry of the same name takes the place of an earlier one, as it would in the folder.
         const int descriptor = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
         bool whole = descriptor >= 0;
         const void* block = nullptr;
         size_t size = 0;
         la_int64_t offset = 0;
         int step = ARCHIVE_OK;
         uint64_t fileBytes = 0;
         while (whole && !over && (step = archive_read_data_block(reader, &block, &size, &offset)) == ARCHIVE_OK) {
            // ... and so is what is actually written, before each block.
            fileBytes += size;
            if ((over = budget.bytes(unpacked + UnpackBudget::onDisk(fileBytes))) != nullptr)
               break;
            for (const char* at = static_cast<const char*>(block); whole && size > 0;) {
               const ssize_t put = ::write(descriptor, at, size);
               whole = put > 0;
               at += whole ? put : 0;
               size -= whole ? size_t(put) : size;
            }
         }
         whole = whole && !over && step == ARCHIVE_EOF;
         unpacked += UnpackBudget::onDisk(fileBytes);
         if (descriptor >= 0)
            whole = ::close(descriptor) == 0 && whole;
         const LightweightString<wchar_t> placed = folder + target.substr(into.size());
         if (whole) {
            if (std::find(targets.begin(), targets.end(), placed) == targets.end())
               targets.push_back(placed);
            continue;
         }
         std::remove(out.c_str());
         targets.erase(std::remove(targets.begin(), targets.end(), placed), targets.end());
         if (over)
            break;
         Log("UnArchiver::extract() : cannot write %s\n", logName(placed).c_str());
         ok = false;
      }
      tellTooLong("extract", tooLong);
      if (!over)
         return ok;
      // Over a bound the unpack stops and takes back what it made: the files it would have
      // replaced are never touched.
      Log("UnArchiver::extract() : %s not unpacked: it unpacks to %s (%llu bytes allowed); what it wrote is removed\n",
          archiveName.c_str(), over, static_cast<unsigned long long>(budget.allowance()));
      std::error_code error;
      for (std::filesystem::directory_iterator at(toUTF8(into).c_str(), error), end; !error && at != end; at.increment(error))
         std::filesystem::remove_all(at->path(), error);
      targets.clear();
      return false;
   };
   const bool laid = ProjectFolders::layFilesOver(base, name, unpack);
   if (over) {
      if (baseMade)
         std::filesystem::remove(toUTF8(base).c_str(), missing); // only when empty
      return false;
   }
   // A file that could not be moved in is not among those written, nor is any behind a link
   // put in place of the folder (whose files are someone else's).
   std::error_code status;
   const bool isFolder =
      std::filesystem::symlink_status(toUTF8(folder).c_str(), status).type() == std::filesystem::file_type::directory;
   for (const LightweightString<wchar_t>& target : targets)
      if (laid || (isFolder && OS()->fileMgr()->fileExists(target)))
         written.push_back(target);
   return laid && ok && result == ARCHIVE_EOF;
}

Zb::FrameRate UnArchiver::getArchiveFrameRate(const LightweightString<wchar_t>&)
{
   return Zb::eFrameRateNone;
}
