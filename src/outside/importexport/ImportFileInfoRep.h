#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "OS/iDiskDrive.h"
#include "outside/utility/Cookie.h"

// One file to import and what the importer learns of it.
class IMPORTEXPORT_API ImportFileInfoRep : public iObject
{
public:
   // path: the file; number: its place in a batch; cookie: the log to import into (null:
   // a new one); logType: the kind of log to make; text: a description.
   ImportFileInfoRep(const LightweightString<wchar_t>& path, int number, const Cookie& cookie, int logType,
                     const LightweightString<wchar_t>& text);

   const LightweightString<wchar_t>& getPath() const { return path_; }
   int getNumber() const { return number_; }
   const Cookie& getCookie() const { return cookie_; }
   int getLogType() const { return logType_; }
   const LightweightString<wchar_t>& getText() const { return text_; }

   // The drive media go to (an archive's restore); empty until set.
   const Zb::Ptr<iDiskDrive>& getDestDrive() const { return destDrive_; }
   void setDestDrive(const Zb::Ptr<iDiskDrive>& drive) { destDrive_ = drive; }

   // Set by Importer::gatherMetadataForFile.
   bool hasMetadata() const { return hasMetadata_; }
   void setHasMetadata(bool has) { hasMetadata_ = has; }

private:
   LightweightString<wchar_t> path_;
   int number_;
   Cookie cookie_;
   int logType_;
   LightweightString<wchar_t> text_;
   bool hasMetadata_ = false;
   Zb::Ptr<iDiskDrive> destDrive_;
};
