#pragma once

#include "OS/ZbExport.h"
#include "outside/importexport/ZbImport.h"
#include "outside/plugins/ShotVideoMetadata.h"
#include "outside/toolkit/Glob.h"

class DropDownMenuButton;

// The output of a transcode: a choice of compression and one of file type, side by side.
// Each choice the user makes is told to the parent as kSettingsChangedMsg.
class EDITORPANELS_API TranscodeFormatButtons : public Glob
{
public:
   static constexpr const char* kSettingsChangedMsg = "TranscodeFormatButtons::settingsChanged";

   class EDITORPANELS_API InitArgs : public GlobCreationInfo
   {
   public:
      // The input format and the flags (1: offer every file type).
      InitArgs(const ShotVideoMetadata& input, int flags, int width, int height);
      ShotVideoMetadata input;
      int flags = 0;
   };

   explicit TranscodeFormatButtons(const InitArgs& args);
   ~TranscodeFormatButtons() override;

   void setFormat(const ShotVideoMetadata& input) { input_ = input; }
   const ShotVideoMetadata& getFormat() const { return input_; }
   // An unknown compression or file type leaves the choice as it is.
   void setCompression(const ZbImport::CompressionFormat& compression);
   void setFileType(const LightweightString<char>& type);
   ZbImport::CompressionFormat getCompressionFormat() const;
   LightweightString<char> getFileType() const;

   DropDownMenuButton* getCompressionButton() const { return compression_; }
   DropDownMenuButton* getFileTypeButton() const { return fileType_; }

   // The compressions offered (id, name) and the file types.
   static const std::vector<std::pair<int, LightweightString<wchar_t>>>& compressions();
   static const std::vector<LightweightString<char>>& fileTypes();

   int handleEvent(Event& event) override;
   void setActiveState(bool active);

private:
   ShotVideoMetadata input_;
   DropDownMenuButton* compression_ = nullptr;
   DropDownMenuButton* fileType_ = nullptr;
};
