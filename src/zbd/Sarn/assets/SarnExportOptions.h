#pragma once

#include "OS/LightweightString.h"
#include "outside/importexport/MaterialExportOptions.h"
#include "outside/importexport/MediaSpaceFolder.h"

#include <cstdint>

// What an export to the Sarn server does, besides the common export options.
class SarnExportOptions : public ZbExport::MaterialExportOptions
{
public:
   // Render the edit to a media file for the server.
   bool exportMedia = false;
   // Delete an existing remote media file of the same name first.
   bool replaceExistingMedia = false;
   // Format id of the media render.
   LightweightString<char> mediaFormat;
   // Receives the rendered media file.
   MediaSpaceFolder mediaSpaceFolder;
   // Upload the local media or proxy files the edit references.
   bool uploadLocalMedia = false;
   // Receives uploaded high-resolution media.
   MediaSpaceFolder uploadFolder;
   // Which local files to upload: bit value 1 high-resolution media, 2 proxies.
   int32_t uploadMediaTypes = 0;
   // High-resolution media only of material the server holds no files of.
   bool onlyFilesUnknownToServer = false;
   // Render a proxy of the sequence and attach it to the server sequence.
   bool sequenceProxy = false;
   // Export the sequence's AAF, XML and edit files and attach them to the server sequence.
   bool sequenceFiles = false;
};
