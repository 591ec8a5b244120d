#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/ZbExport.h"
#include "outside/editing/AssetReference.h"
#include "outside/editing/EditModule.h"
#include "outside/importexport/MaterialExportOptions.h"
#include "outside/utility/Cookie.h"

#include <vector>

// The path a render of the reference with these options writes its (first) file to: the
// output folder joined with the output name, else the edit's name, else the cookie's text,
// made one safe file name, with the format's extension. withExtension false leaves it off.
IMPORTEXPORT_API LightweightString<wchar_t>
generateOutputFilename(const AssetReference& reference, const ZbExport::MaterialExportOptions& options, bool withExtension);

// The editor's media renderer, stood in for: writes a small text file describing the edit
// and range at generateOutputFilename(). The format "MXF OP-Atom" writes the two audio
// companions "<name>.a1.mxf" and "<name>.a2.mxf", then the picture "<name>.mxf"; any other
// format a ".mov". Every file written joins the recent-file list.
class IMPORTEXPORT_API ExportVideo
{
public:
   ExportVideo(const AssetReference& reference, const ZbExport::MaterialExportOptions& options);

   // 1 success; 2000 an edit that cannot be opened; 2001 a file that cannot be written.
   int getResult() const { return result_; }
   // The files written, in order: the picture file last.
   const std::vector<LightweightString<wchar_t>>& getFilesWritten() const { return files_; }

   // The next count renders end with result, writing files only when writes is set (a
   // renderer that reports success yet writes nothing is one of the cases).
   static void setNextRenders(unsigned count, int result, bool writes);

private:
   int result_ = 0;
   std::vector<LightweightString<wchar_t>> files_;
};

// The editor's list of recently written files: a removal is recorded.
class IMPORTEXPORT_API RecentFileList
{
public:
   static void remove(const LightweightString<wchar_t>& path);
};
