/*
 * Supplies the import framework's per-group transcode settings, its picture format texts and
 * choices, and the names of the edit decision list formats. The settings sit in one process-wide
 * map behind a mutex and are copied in and out, so callers hold no reference into it. Format texts
 * are built on demand from a shot's metadata, and an item that is an edit decision list takes its
 * text from the EDL name table instead. Default frame rates are read from the current project at
 * each call.
 */
#include "outside/importexport/ZbImport.h"

#include "outside/editing/CurrentProject.h"
#include "outside/utility/StringConversion.h"

#include <map>
#include <mutex>
#include <string>

namespace {

std::mutex settingsLock;
// Callers hold settingsLock for as long as they use the returned reference, since the map has no
// lock of its own.
std::map<int, ZbImport::TranscodeSettings>& transcodeSettings()
{
   static std::map<int, ZbImport::TranscodeSettings> settings;
   return settings;
}

const wchar_t* aspectText(int aspect)
{
   switch (aspect) {
   case 1:
      return L" 4:3";
   case 2:
      return L" 16:9";
   default:
      return L"";
   }
}

// Runs in the same order as format_words. getNumFormats counts this table alone and its result
// bounds the index into both, so a format is added to both at the same position.
const wchar_t* const kEDLNames[] = {L"Standard", L"Extended", L"Film", L"Long names", L"Sound only"};

} // namespace

namespace EDL {

const char* const format_words[] = {"STANDARD", "EXTENDED", "FILM", "LONGNAME", "SOUND"};

int getNumFormats()
{
   return int(sizeof kEDLNames / sizeof kEDLNames[0]);
}

int getNumFormatsUI()
{
   return getNumFormats();
}

LightweightString<wchar_t> getFormatNameUI(int index)
{
   return index >= 0 && index < getNumFormats() ? LightweightString<wchar_t>(kEDLNames[index]) : LightweightString<wchar_t>();
}

LightweightString<wchar_t> getFormatWord(int index)
{
   return index >= 0 && index < getNumFormats() ? fromUTF8(LightweightString<char>(format_words[index])) : LightweightString<wchar_t>();
}

} // namespace EDL

namespace ZbImport {

void setTranscodeSettings(int group, const TranscodeSettings& settings)
{
   std::lock_guard<std::mutex> hold(settingsLock);
   transcodeSettings()[group] = settings;
}

TranscodeSettings getTranscodeSettings(int group)
{
   std::lock_guard<std::mutex> hold(settingsLock);
   // Looks the group up with find, because operator[] would insert an entry for a group that was
   // merely asked about.
   const auto found = transcodeSettings().find(group);
   return found == transcodeSettings().end() ? TranscodeSettings() : found->second;
}

LightweightString<wchar_t> getFormatDescription(const ShotVideoMetadata& format)
{
   const auto& core = format.getCoreData();
   if (core.width == 0 && core.height == 0)
      return LightweightString<wchar_t>();
   // Scan mode 3 gives "p" and every other value "i"; an aspect other than 1 or 2 adds nothing. So
   // 1440 by 1080 with scan 1 and aspect 0 reads "1440x1080i".
   const std::wstring text = std::to_wstring(core.width) + L"x" + std::to_wstring(core.height) +
                             (format.getVideoData().getScanMode() == 3 ? L"p" : L"i") + aspectText(format.getVideoData().getAspect());
   return LightweightString<wchar_t>(text.c_str());
}

LightweightString<wchar_t> getFormatDescription(const ImportFileInfoRep& item)
{
   // Tested before the video stream, so a list is named by its format index whatever streams it
   // reports.
   if (item.getImportFormat() == eImportEDL)
      return EDL::getFormatNameUI(item.getEDLFormatIndex());
   if (!item.hasVideoStream())
      return LightweightString<wchar_t>();
   CriticalSectionScope hold(item.getLock());
   return getFormatDescription(item.videoDescription().format);
}

bool isFormatEditable(const ImportFileInfoRep& item)
{
   return item.getImportFormat() == eImportEDL || item.hasVideoStream();
}

// Appends to the vector without clearing it. A format with scan 3, aspect 2 and no format code
// yields itself, then 3/1, 1/1 and 1/2, four entries; a non-zero format code adds the plain copy
// as a fifth.
void getVideoFormatVariants(const ImportVideoDescription& description, std::vector<ShotVideoMetadata>& variants)
{
   const ShotVideoMetadata& own = description.format;
   if (own.getCoreData().width == 0 || own.getCoreData().height == 0)
      return;
   variants.push_back(own);
   // The same pictures stored without their format code read the same.
   ShotVideoMetadata plain = own;
   plain.setDataFormat(0);
   if (own.getDataFormat() != 0)
      variants.push_back(plain);
   for (int scan : {3, 1})
      for (int aspect : {1, 2}) {
         ShotVideoMetadata variant = own;
         variant.getVideoData().setScanMode(scan);
         variant.getVideoData().setAspect(aspect);
         // The item's own scan and aspect pair is already first in the list, so it is skipped here
         // to avoid a duplicate.
         if (!(scan == own.getVideoData().getScanMode() && aspect == own.getVideoData().getAspect()))
            variants.push_back(variant);
      }
}

Zb::FrameRate getDefaultVideoFrameRate()
{
   return Zb::CurrentProject::getFrameRate();
}

Zb::FrameRate getDefaultAudioFrameRate()
{
   return Zb::CurrentProject::getDefaultAudioFrameRate();
}

} // namespace ZbImport
