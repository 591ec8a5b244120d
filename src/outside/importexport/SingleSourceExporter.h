#pragma once

#include "OS/ZbExport.h"
#include "outside/editing/EditModule.h"
#include "outside/importexport/ExporterFactory.h"
#include "outside/utility/Cookie.h"

#include <vector>

namespace ZbExport {

// What one export gives back: its status code (an eStatus, the editor's result codes) and
// the files it wrote.
struct ExportResult
{
   enum eStatus : int
   {
      eFailed = 0,
      eSuccess = 1,
      eRefused = 6,      // the server refused an upload (HTTP 401)
      eNoConnection = 7, // no usable server connection, or a local file cannot be read
      eNothingToUpload = 16,
      eNoExporter = 2000,  // no exporter for the format, or the edit cannot be opened
      eCannotWrite = 2001, // the edit file cannot be written
      eNotASequence = 2008
   };

   int status = eFailed;
   std::vector<LightweightString<wchar_t>> files;
};

// An exporter that exports one source (an edit over a time range) at a time.
class IMPORTEXPORT_API SingleSourceExporter : public ExporterBase
{
public:
   using ExporterBase::ExporterBase;
   ~SingleSourceExporter() override;

   // Whether the options ask for anything to be done.
   virtual bool canStart() { return true; }
   // Whether the export needs the full-resolution media of its source.
   virtual bool requiresHiResMedia() { return false; }
   // Exports edit over range (1e99 at both ends: the whole edit). Runs on the caller's thread.
   virtual ExportResult doExport(const Cookie& edit, const NumRange& range) = 0;
};

// An exporter of kind Base whose options are an O, held for the exporter's life and handed
// to the framework as its options.
template <class O, class Base>
class ExporterWithOptions : public Base
{
public:
   using Options = O;

   explicit ExporterWithOptions(const LightweightString<char>& formatID) : ExporterWithOptions(formatID, new O) {}

   O& getOptions() { return *options_; }
   const O& getOptions() const { return *options_; }

private:
   ExporterWithOptions(const LightweightString<char>& formatID, O* options)
      : Base(formatID, Zb::Ptr<OptionsBase>(options)), options_(options)
   {
   }

   O* options_; // owned through the framework's reference
};

} // namespace ZbExport
