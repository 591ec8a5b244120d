// What the importer reads of files before importing them: formats by ending, streams through
// the demuxer, archive contents through their listing.
#include "outside/importexport/Importer.h"

#include "OS/RegularFiles.h"
#include "outside/editing/CurrentProject.h"
#include "outside/importexport/UnArchiver.h"
#include "outside/utility/Log.h"
#include "outside/utility/StringConversion.h"
#include "outside/utility/iTaskLog.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libavutil/macros.h>
}

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>

namespace {

// Atomic, so it can be set on one thread and read on another without a lock.
std::atomic<int> defaultImportMode{0};

// Paths as UTF-8 bytes: the file system takes names as bytes whatever the locale.
std::filesystem::path fsPath(const LightweightString<wchar_t>& path)
{
   return std::filesystem::path(toUTF8(path).c_str());
}

// The path without its file name's extension, as std::filesystem::path::replace_extension()
// leaves it: "." and ".." and a name whose one dot is its first character have none. A view
// into the path's own text.
std::wstring_view withoutExtension(const LightweightString<wchar_t>& path)
{
   // A null text becomes an empty view, because a wstring_view must not be built from a null
   // pointer.
   const std::wstring_view text(path.c_str() ? path.c_str() : L"", path.c_str() ? path.size() : 0);
   const size_t slash = text.rfind(L'/');
   const size_t start = slash == std::wstring_view::npos ? 0 : slash + 1;
   const std::wstring_view name = text.substr(start);
   if (name == L"." || name == L"..")
      return text;
   const size_t dot = name.rfind(L'.');
   // The dot is sought in the file name alone: "/a/b.c/clip.mov" gives "/a/b.c/clip", and
   // "/a/b.c/clip" stays whole although its folder has a dot.
   return dot != std::wstring_view::npos && dot != 0 ? text.substr(0, start + dot) : text;
}

LightweightString<wchar_t> fromPath(const std::filesystem::path& path)
{
   return fromUTF8(LightweightString<char>(path.string().c_str()));
}

std::wstring lowerEnding(const LightweightString<wchar_t>& path)
{
   // extension() keeps the dot, so "clip.MOV" gives ".MOV" here and "mov" in the end; "clip" and
   // ".mov" have no extension and give an empty text.
   std::wstring ending(fromPath(fsPath(path).extension()).c_str());
   if (!ending.empty() && ending[0] == L'.')
      ending.erase(0, 1);
   std::transform(ending.begin(), ending.end(), ending.begin(), [](wchar_t c) { return std::towlower(c); });
   return ending;
}

// Lower case and without the dot, the form lowerEnding() produces; an entry written otherwise
// would never match.
const wchar_t* const kMediaEndings[] = {L"mov", L"mp4", L"m4v", L"mxf", L"avi", L"mkv", L"mpg", L"mpeg", L"mts",
                                        L"m2ts", L"dv",  L"webm", L"wav", L"mp3", L"snd", L"aif", L"aiff", L"aifc",
                                        L"m4a", L"flac", L"ogg", L"wmv", L"wma", L"ts",  L"y4m"};

uint64_t fileSize(const LightweightString<wchar_t>& path)
{
   // The overload with an error code does not throw, so a missing file counts as 0 bytes, the same
   // as an empty one.
   std::error_code error;
   const auto size = std::filesystem::file_size(fsPath(path), error);
   return error ? 0 : uint64_t(size);
}

// The demuxer's functions, from its libraries loaded at the first probe rather than with the
// program: few runs probe a media file, and these libraries bring in most of the codec
// libraries of the machine.
struct Demuxer
{
   // The types are taken from the library's own headers, so a call through a pointer is checked
   // like a direct call. Null means not found.
   decltype(&av_log_set_level) setLogLevel = nullptr;
   decltype(&avformat_alloc_context) allocContext = nullptr;
   decltype(&avformat_open_input) openInput = nullptr;
   decltype(&avformat_find_stream_info) findStreamInfo = nullptr;
   decltype(&avformat_close_input) closeInput = nullptr;
   decltype(&avcodec_get_name) codecName = nullptr;
   decltype(&av_get_bytes_per_sample) bytesPerSample = nullptr;

   // All or nothing: demuxer() hands out the table only when this holds, so probeMedia() calls
   // through it without further checks. A function added above must be added here as well.
   bool ready() const
   {
      return setLogLevel && allocContext && openInput && findStreamInfo && closeInput && codecName && bytesPerSample;
   }
};

template <class Function>
void bind(Function& function, void* library, const char* name)
{
   // A missing library or an unknown name leaves the pointer null, which ready() finds later; that
   // is why no error is handled here.
   if (library)
      function = reinterpret_cast<Function>(dlsym(library, name));
}

// Null when a library is missing; the libraries stay loaded until the process ends.
const Demuxer* demuxer()
{
   // A local static is set up once, even when several threads probe at the same time. A failure is
   // remembered too: the libraries are not tried again in this process.
   static const Demuxer* loaded = [] () -> const Demuxer* {
      // The major version in the file name comes from the headers compiled against, for instance
      // "libavutil.so.58" for major 58. This matters because probeMedia() reads the library's
      // structures directly, and their layout may differ between major versions.
      void* util = dlopen("libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL);
      void* codec = dlopen("libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL);
      void* format = dlopen("libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL);
      // Static because its address is returned and used long after this function ends.
      static Demuxer d;
      bind(d.setLogLevel, util, "av_log_set_level");
      bind(d.bytesPerSample, util, "av_get_bytes_per_sample");
      bind(d.codecName, codec, "avcodec_get_name");
      bind(d.allocContext, format, "avformat_alloc_context");
      bind(d.openInput, format, "avformat_open_input");
      bind(d.findStreamInfo, format, "avformat_find_stream_info");
      bind(d.closeInput, format, "avformat_close_input");
      if (!d.ready())
         return nullptr;
      // Silences the library's own messages; files that cannot be read are reported through Log
      // instead.
      d.setLogLevel(AV_LOG_QUIET);
      return &d;
   }();
   return loaded;
}

// Reads a media file's streams; false when the demuxer cannot open it.
bool probeMedia(ImportFileInfoRep& item)
{
   // Without the libraries each media file counts as unreadable, since gatherOne() marks it so on
   // false.
   const Demuxer* av = demuxer();
   if (!av)
      return false;

   // Only a regular file is probed, opened without waiting on a pipe or device; the demuxer
   // reads that same file through its descriptor.
   const char* why = "";
   const int fd = Zb::openRegularFile(toUTF8(item.name()).c_str(), why);
   if (fd < 0) {
      Log("Importer::gatherMetadata() : %s not probed: %s\n", logName(item.name()).c_str(), why);
      return false;
   }
   // A short look is enough for what the table shows: the streams' parameters, not their
   // exact durations.
   AVFormatContext* context = av->allocContext();
   // From here until the input has been opened, each way out has to close fd.
   if (!context) {
      ::close(fd);
      return false;
   }
   // Reading stops after 262144 bytes or half a second of material, as AV_TIME_BASE stands for one
   // second.
   context->probesize = 256 * 1024;
   context->max_analyze_duration = AV_TIME_BASE / 2;
   // Descriptor 7 gives "file:/proc/self/fd/7". Going through the descriptor reaches the file that
   // was checked, even if its name has since come to mean another.
   const std::string path = "file:/proc/self/fd/" + std::to_string(fd);
   // The demuxer opens a descriptor of its own, so ours is closed whatever the result. When
   // opening fails, avformat_open_input() frees the context itself, and closing it again would be
   // wrong.
   const int opened = av->openInput(&context, path.c_str(), nullptr, nullptr);
   ::close(fd);
   if (opened != 0)
      return false;
   if (av->findStreamInfo(context, nullptr) < 0) {
      // Once opened, the context belongs to this function and has to be closed on each way out.
      av->closeInput(&context);
      return false;
   }
   bool video = false;
   auto audio = std::make_shared<std::vector<ImportAudioStream>>();
   ImportVideoDescription description;
   for (unsigned i = 0; i < context->nb_streams; ++i) {
      const AVStream* stream = context->streams[i];
      const AVCodecParameters* codec = stream->codecpar;
      // The first real video stream describes the item; further ones are passed over. Cover art is
      // stored as a video stream too, but marked as an attached picture: leaving it out keeps a
      // song with a cover sound-only.
      if (codec->codec_type == AVMEDIA_TYPE_VIDEO && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC) && !video) {
         video = true;
         // A negative size would turn into a huge number as an unsigned value, so it is taken as
         // 0.
         description.format = ShotVideoMetadata(0, uint32_t(std::max(0, codec->width)), uint32_t(std::max(0, codec->height)));
         // An unknown field order counts as progressive, so only files that state an interlaced
         // order get scan mode 1.
         const bool interlaced = codec->field_order != AV_FIELD_PROGRESSIVE && codec->field_order != AV_FIELD_UNKNOWN;
         description.format.getVideoData().setScanMode(interlaced ? 1 : 3);
         // The average rate is preferred, with the stream's base rate when no average is known.
         // 30000/1001 comes to about 29.97, which is then matched to one of the framework's rates.
         // A denominator of 0 is ruled out before dividing.
         AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
         description.frameRate = rate.num > 0 && rate.den > 0 ? Zb::getEquivalentZbFrameRate(av_q2d(rate)) : Zb::eFrameRateNone;
         description.codec = av->codecName(codec->codec_id);
      } else if (codec->codec_type == AVMEDIA_TYPE_AUDIO) {
         ImportAudioStream s;
         s.channels = codec->ch_layout.nb_channels;
         s.sampleRate = codec->sample_rate;
         // The bits that carry sound come first: 24 valid bits stored in 32 give 24. Formats that
         // state neither, as many compressed ones do, take the size of a decoded sample, so 4
         // bytes give 32.
         s.bitsPerSample = codec->bits_per_raw_sample ? codec->bits_per_raw_sample : codec->bits_per_coded_sample;
         if (s.bitsPerSample == 0)
            s.bitsPerSample = av->bytesPerSample(AVSampleFormat(codec->format)) * 8;
         s.format = av->codecName(codec->codec_id);
         audio->push_back(s);
      }
   }
   // The stream and codec pointers die with the context, so all that is needed has been copied
   // into the locals by now.
   av->closeInput(&context);

   // Results are gathered in locals and stored in one go, so the item's lock is not held during
   // the slow reading of the file.
   CriticalSectionScope hold(item.getLock());
   item.videoDescription() = description;
   item.setStreams(video, !audio->empty());
   // Without sound the description is a null pointer, not an empty list; readers have to test for
   // it.
   item.setAudioDescription(audio->empty() ? ImportAudioDescription() : ImportAudioDescription(audio));
   item.setContent((video ? 1 : 0) | (audio->empty() ? 0 : 2));
   // The order of the tests counts: a file with no streams has no rate either, and sound alone
   // needs none, so a missing rate matters only with video.
   if (!video && audio->empty())
      item.setImportability(eImportNoStreams);
   else if (video && description.frameRate == Zb::eFrameRateNone)
      item.setImportability(eImportNoFrameRate);
   else
      item.setImportability(eImportable);
   // True means the file could be opened, even if the item was just marked as having no streams or
   // no rate; false would make gatherOne() replace that mark with eImportUnreadable.
   return true;
}

void gatherOne(ImportFileInfoRep& item)
{
   item.setImportFormat(Importer::getImportFormat(item.name()));
   // An item that already has its source files keeps them; otherwise it is made of its own file.
   if (item.getSourceFile(0).empty())
      item.setSourceFiles({item.name()});
   item.setStoredSize(fileSize(item.name()));
   // Set whatever the outcome, so an unreadable file is not read again by the next
   // gatherMetadata().
   item.setHasMetadata(true);
   switch (item.getImportFormat()) {
   case eImportMediaFile:
      if (!probeMedia(item)) {
         Log("Importer::gatherMetadata() : cannot read %s\n", logName(item.name()).c_str());
         item.setImportability(eImportUnreadable);
         item.setContent(0);
      }
      break;
   case eImportArchive: {
      std::vector<UnArchiver::Entry> entries;
      // Only whether the listing succeeds is used here; getImportFileContents() lists the archive
      // again when its entries are wanted.
      item.setImportability(UnArchiver::listContents(item.name(), entries) ? eImportable : eImportUnreadable);
      item.setContent(3);
      item.setStoredSize(0); // measured from the chosen contents
      break;
   }
   case eImportEDL:
      // The list is not parsed: a missing or empty file has size 0 and counts as unreadable, any
      // other as importable.
      item.setImportability(fileSize(item.name()) > 0 ? eImportable : eImportUnreadable);
      item.setContent(1);
      // No rate is read from the list itself, so it is counted in the project's.
      item.videoDescription().frameRate = Zb::CurrentProject::getFrameRate();
      break;
   case eImportLegacyProject:
      item.setImportability(std::filesystem::exists(fsPath(item.name())) ? eImportable : eImportUnreadable);
      item.setContent(3);
      break;
   default:
      item.setImportability(eImportUnknownType);
      item.setContent(0);
      break;
   }
}

} // namespace

int getDefaultImportMode()
{
   return defaultImportMode.load();
}

void setDefaultImportMode(int mode)
{
   defaultImportMode.store(mode);
}

bool Importer::isMediaFileEnding(const LightweightString<wchar_t>& ending)
{
   // Compares exactly, so "MOV" and ".mov" are not found; callers pass the form lowerEnding()
   // gives.
   for (const wchar_t* known : kMediaEndings)
      if (ending == known)
         return true;
   return false;
}

int Importer::getImportFormat(const LightweightString<wchar_t>& path)
{
   // Only the name is looked at: a missing file called "a.mov" is still a media file here, and
   // gatherMetadata() finds out the rest.
   const std::wstring ending = lowerEnding(path);
   if (ending == L"zip")
      return eImportArchive;
   if (ending == L"zbproj")
      return eImportLegacyProject;
   if (ending == L"edl")
      return eImportEDL;
   if (isMediaFileEnding(LightweightString<wchar_t>(ending.c_str())))
      return eImportMediaFile;
   return eImportUnknown;
}

void Importer::expandFolders(const std::vector<LightweightString<wchar_t>>& paths, ImportItems& items)
{
   expandFolders(paths, items, SIZE_MAX);
}

size_t Importer::expandFolders(const std::vector<LightweightString<wchar_t>>& paths, ImportItems& items, size_t limit)
{
   // Counts what this call adds, over all paths together; items already in the list do not use up
   // the limit.
   size_t given = 0;
   size_t leftOut = 0;
   const auto give = [&](const LightweightString<wchar_t>& path) {
      if (given < limit) {
         items.push_back(Zb::Ptr<ImportFileInfoRep>(new ImportFileInfoRep(path)));
         ++given;
      } else {
         ++leftOut;
      }
   };
   for (const LightweightString<wchar_t>& path : paths) {
      const std::filesystem::path p = fsPath(path);
      std::error_code error;
      // A path that is missing or cannot be examined is not a directory either, so it is given as
      // an item like a file.
      if (!std::filesystem::is_directory(p, error)) {
         give(path);
         continue;
      }
      // The first names of the folder, however many it holds: once twice the room is kept,
      // the later half by name goes.
      const size_t room = limit - given;
      std::vector<std::string> files;
      size_t listed = 0;
      const auto keepFirst = [&] {
         if (files.size() <= room)
            return;
         // Moves the room smallest names to the front, in no order, which is cheaper than sorting;
         // the sort follows once for the names that remain.
         std::nth_element(files.begin(), files.begin() + std::ptrdiff_t(room), files.end());
         files.resize(room);
      };
      // A folder that cannot be opened gives an empty run, so no items. Folders inside it are not
      // entered.
      for (const auto& entry : std::filesystem::directory_iterator(p, error))
         if (entry.is_regular_file(error) && entry.path().filename().string().rfind(".", 0) != 0) {
            ++listed;
            files.push_back(entry.path().string());
            // With room for 100, the list is cut back to 100 when it reaches 201, so at least 101
            // names arrive between cuts and the cost stays small for each file. The first test
            // keeps 2 * room + 1 from overflowing, as it would without a limit.
            if (room < SIZE_MAX / 2 && files.size() >= 2 * room + 1)
               keepFirst();
         }
      // Up to twice the room may be left since the last cut.
      keepFirst();
      // Sorted by bytes, so "B.mov" comes before "a.mov".
      std::sort(files.begin(), files.end());
      // With 250 files listed and 100 kept, 150 are added. The kept ones all fit into the room, so
      // give() refuses none of them and no file is counted twice.
      leftOut += listed - files.size();
      for (const std::string& file : files)
         give(fromUTF8(LightweightString<char>(file.c_str())));
   }
   return leftOut;
}

ImportItems Importer::expandFolders(const std::vector<LightweightString<wchar_t>>& paths)
{
   ImportItems items;
   expandFolders(paths, items);
   return items;
}

void Importer::gatherMetadata(ImportItems& files, ProgressReportClient* progress)
{
   const size_t count = files.size();
   for (size_t i = 0; i < count; ++i) {
      // An item read before keeps what was read.
      if (files[i] && !files[i]->hasMetadata())
         gatherOne(*files[i]);
      // Empty places and items read before count as well, so the progress still ends at 1.
      if (progress)
         progress->reportProgress(float(i + 1) / float(count), files[i] ? files[i]->getDisplayName() : LightweightString<wchar_t>());
   }
}

ImportItems Importer::coalesceItems(const ImportItems& files)
{
   // Media of one folder and name: the one with video takes the sound-only others.
   // Keys are views into the items' names, which outlive the map.
   std::unordered_map<std::wstring_view, std::vector<size_t>> byStem;
   byStem.reserve(files.size());
   for (size_t i = 0; i < files.size(); ++i) {
      const Zb::Ptr<ImportFileInfoRep>& item = files[i];
      // Needs gatherMetadata() to have run, since a new item's format is eImportUnknown. Items
      // joined earlier are of eImportMultiSource and are not grouped again.
      if (item && item->getImportFormat() == eImportMediaFile && item->importability() == eImportable)
         byStem[withoutExtension(item->name())].push_back(i);
   }
   std::vector<bool> absorbed(files.size(), false);
   for (auto& [stem, members] : byStem) {
      if (members.size() < 2)
         continue;
      // files.size() is no valid index and stands for "no video found yet".
      size_t withVideo = files.size();
      bool othersSoundOnly = true;
      for (size_t i : members) {
         if (files[i]->hasVideoStream()) {
            if (withVideo != files.size())
               othersSoundOnly = false;
            withVideo = i;
         }
      }
      // "a.mov" with video and "a.wav" are joined. Two files with video are left apart, as neither
      // clearly leads, and so are two sound files.
      if (withVideo == files.size() || !othersSoundOnly)
         continue;
      // This is the caller's own item, not a copy, so the changes below show in files too.
      ImportFileInfoRep& lead = *files[withVideo];
      std::vector<LightweightString<wchar_t>> sources{lead.name()};
      uint64_t size = lead.size();
      for (size_t i : members)
         if (i != withVideo) {
            sources.push_back(files[i]->name());
            size += files[i]->size();
            absorbed[i] = true;
         }
      lead.setSourceFiles(sources);
      lead.setImportFormat(eImportMultiSource);
      // The others have no video yet are importable, which means they have sound; so the joined
      // item has both, even if the lead was silent.
      lead.setStreams(true, true);
      lead.setContent(lead.getContent() | 2);
      lead.setStoredSize(size);
   }
   ImportItems shown;
   // Goes by the original list, so the order is kept whatever order the map was walked in.
   for (size_t i = 0; i < files.size(); ++i)
      if (!absorbed[i])
         shown.push_back(files[i]);
   return shown;
}

void Importer::setupImportMode(ImportItems& files, int mode)
{
   const int chosen = mode < 0 ? getDefaultImportMode() : mode;
   for (const Zb::Ptr<ImportFileInfoRep>& item : files)
      if (item)
         item->setImportMode(item->getTranscodeOnly() ? int(eImportTranscode) : chosen);
}

void Importer::setupAudioOnlyFiles(ImportItems& files)
{
   const Zb::FrameRate rate = Zb::CurrentProject::getDefaultAudioFrameRate();
   // A rate with the 1001 factor is stored as its base rate with medium 3, any other with medium
   // 2, so rate and medium have to be read together.
   for (const Zb::Ptr<ImportFileInfoRep>& item : files)
      if (item && item->hasAudioStream() && !item->hasVideoStream())
         item->setAudioImportSettings(AudioImportSync(0, Zb::getBaseFrameRate(rate), Zb::has1001Factor(rate) ? 3 : 2, 0));
}

void Importer::getContentForFormat(int format, int& allowed, int& other)
{
   // No format offers further content, so this stays 0 for each of them.
   other = 0;
   switch (format) {
   case eImportArchive:
   case eImportLegacyProject:
   case eImportMediaFile:
   case eImportMultiSource:
      allowed = 3;
      break;
   case eImportEDL:
      allowed = 1;
      break;
   default:
      allowed = 0;
      break;
   }
}

void Importer::getImportFileContents(const Zb::Ptr<ImportFileInfoRep>& item, ImportItems& out, bool)
{
   if (!item)
      return;
   // Judged by the name, not the stored format, so it also works for items whose metadata has not
   // been read. A joined item takes this way and gives one entry per source file.
   if (getImportFormat(item->name()) != eImportArchive) {
      for (const LightweightString<wchar_t>& source : item->getSourceFile(0)) {
         Zb::Ptr<ImportFileInfoRep> entry(new ImportFileInfoRep(source));
         entry->setStoredSize(fileSize(source));
         out.push_back(entry);
      }
      // Before gatherMetadata() an item has no source files, so its own file stands for it.
      if (item->getSourceFile(0).empty()) {
         Zb::Ptr<ImportFileInfoRep> entry(new ImportFileInfoRep(item->name()));
         entry->setStoredSize(fileSize(item->name()));
         out.push_back(entry);
      }
      return;
   }
   std::vector<UnArchiver::Entry> entries;
   UnArchiver::listContents(item->name(), entries);
   for (size_t i = 0; i < entries.size(); ++i) {
      const UnArchiver::Entry& e = entries[i];
      Zb::Ptr<ImportFileInfoRep> entry(new ImportFileInfoRep(e.name));
      // The number is the place in the listing plus 1, so the first entry gets 1;
      // ImportTask::importArchive() takes the 1 off again. Entries that are not offered must stay
      // in the list and be numbered too, or later ids would point at the wrong files.
      entry->setId(Cookie('f', uint64_t(i + 1)));
      entry->setStoredSize(e.size);
      // Only plain files that stay inside the archive's folder are offered; a name refused by
      // the listing (left empty) was logged there.
      const bool offered = !e.folder && !e.link && !e.name.empty() && !UnArchiver::confineEntry(L"/archive", e).empty();
      entry->setKind(offered ? 0 : ImportFileInfoRep::kNotListed);
      out.push_back(entry);
   }
}

uint64_t Importer::getImportFileSize(const Zb::Ptr<ImportFileInfoRep>& item)
{
   // 0 also stands for a file that is missing or cannot be measured.
   return item ? fileSize(item->name()) : 0;
}
