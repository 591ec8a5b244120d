#pragma once

#include "OS/PtrFwd.h"
#include "OS/ZbExport.h"
#include "OS/LightweightString.h"
#include "OS/iObject.h"
#include "outside/utility/Cookie.h"

#include <cstdint>
#include <vector>

// A document (a file kept in a project) of the editing engine.
class EDITING_API Document : public iObject
{
public:
   explicit Document(const Cookie& cookie);
   ~Document() override;

   const Cookie& getCookie() const { return cookie_; }

   // Where the document's file lies: each a path that may name a mounted media space's file.
   const std::vector<LightweightString<wchar_t>>& getFileLocations() const { return locations_; }
   void addFileLocation(const LightweightString<wchar_t>& path) { locations_.push_back(path); }
   // Replaces the whole list of file locations.
   void setLocations(const std::vector<LightweightString<wchar_t>>& paths) { locations_ = paths; }
   const LightweightString<wchar_t>& getName() const { return name_; }
   void setName(const LightweightString<wchar_t>& name) { name_ = name; }
   // When the document's file was made (seconds since the epoch); 0 unknown.
   uint32_t getCreationTime() const { return creationTime_; }
   void setCreationTime(uint32_t time) { creationTime_ = time; }
   int64_t getFileSize() const { return fileSize_; }
   void setFileSize(int64_t size) { fileSize_ = size; }

   // The text that describes the document (the server's comment).
   LightweightString<wchar_t> getDescription() const { return description_; }
   void setDescription(const LightweightString<wchar_t>& text) { description_ = text; }
   // The id a media repository knows the document by; empty when none.
   LightweightString<wchar_t> getRemoteID() const { return remoteID_; }
   void setRemoteID(const LightweightString<wchar_t>& id) { remoteID_ = id; }
   // Whether the document came from a media repository or an import.
   bool isImported() const { return imported_; }
   void setImported(bool imported) { imported_ = imported; }
   // When the document last changed (seconds since the epoch); 0 unknown.
   uint32_t getModTime() const { return modTime_; }
   void setModTime(uint32_t time) { modTime_ = time; }

private:
   Cookie cookie_;
   LightweightString<wchar_t> description_;
   LightweightString<wchar_t> remoteID_;
   std::vector<LightweightString<wchar_t>> locations_;
   bool imported_ = false;
   uint32_t modTime_ = 0;
   LightweightString<wchar_t> name_;
   uint32_t creationTime_ = 0;
   int64_t fileSize_ = 0;
};
