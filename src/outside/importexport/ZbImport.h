#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "outside/editing/BinHandle.h"
#include "outside/importexport/ImportFileInfoRep.h"
#include "outside/plugins/ShotVideoMetadata.h"
#include "outside/utility/configb.h"

#include <vector>

// The import framework's settings and the texts it gives import items.
namespace ZbImport {

// Where imported items are shown: a bin, or (empty) where the framework chooses.
class RevealLocation
{
public:
   RevealLocation() = default;
   explicit RevealLocation(const BinHandle& bin) : bin_(bin) {}
   const BinHandle& getBin() const { return bin_; }
   bool isEmpty() const { return bin_.isNull(); }
   bool operator==(const RevealLocation& other) const { return bin_ == other.bin_; }

private:
   BinHandle bin_;
};

// A transcode's output compression: the encoder's id and its options.
struct CompressionFormat
{
   int id = 0;
   configb options;
};

struct TranscodeSettings
{
   TranscodeSettings() = default;
   TranscodeSettings(const CompressionFormat& compression, const LightweightString<char>& fileType)
      : compression(compression), fileType(fileType)
   {
   }
   CompressionFormat compression;
   LightweightString<char> fileType;
};

// The remembered transcode settings of a format group (0 up to 719 lines, 1 up to 1080, 2
// above).
IMPORTEXPORT_API void setTranscodeSettings(int group, const TranscodeSettings& settings);
IMPORTEXPORT_API TranscodeSettings getTranscodeSettings(int group);

// "1920x1080p 16:9": the picture size, the scan and the aspect ratio.
IMPORTEXPORT_API LightweightString<wchar_t> getFormatDescription(const ShotVideoMetadata& format);
// An item's video format as its third column shows it: the picture format of its video, the
// format name of an edit decision list, empty for other items.
IMPORTEXPORT_API LightweightString<wchar_t> getFormatDescription(const ImportFileInfoRep& item);
// Whether the user may choose another picture format for the item.
IMPORTEXPORT_API bool isFormatEditable(const ImportFileInfoRep& item);
// The picture formats an item may be imported as: its own first, then the same size with
// the other scans and aspect ratios; none for an item without a picture size.
IMPORTEXPORT_API void getVideoFormatVariants(const ImportVideoDescription& description, std::vector<ShotVideoMetadata>& variants);

// The frame rates a project takes from a first import.
IMPORTEXPORT_API Zb::FrameRate getDefaultVideoFrameRate();
IMPORTEXPORT_API Zb::FrameRate getDefaultAudioFrameRate();

} // namespace ZbImport

// The edit decision list formats the importer reads.
namespace EDL {
// The formats' names as written in a list, upper-case ASCII.
IMPORTEXPORT_API extern const char* const format_words[];
IMPORTEXPORT_API int getNumFormats();
IMPORTEXPORT_API int getNumFormatsUI();
IMPORTEXPORT_API LightweightString<wchar_t> getFormatNameUI(int index);
// format_words[index] as wide text; empty for an index outside the table.
IMPORTEXPORT_API LightweightString<wchar_t> getFormatWord(int index);
} // namespace EDL
