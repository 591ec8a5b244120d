#pragma once

#include "OS/LightweightString.h"
#include "OS/PtrFwd.h"
#include "OS/ZbExport.h"
#include "OS/iObject.h"
#include "outside/editing/Cue.h"
#include "outside/utility/Cookie.h"

#include <vector>

// A file offered to the editor's drag-and-drop service; the file may still be in the making.
class IMPORTEXPORT_API iFileHolder : public iObject
{
public:
   ~iFileHolder() override;

   virtual LightweightString<wchar_t> getPath() const = 0;
   // Blocks until the file is made (or will not be), then whether it exists.
   virtual bool waitForAvailability() = 0;
};

// The drag-and-drop exporter of a plug-in (resource type 23): turns dragged items into files.
class IMPORTEXPORT_API iDragDropExporter : public virtual iObject
{
public:
   ~iDragDropExporter() override;

   virtual bool isDraggable(const Cookie& item) = 0;
   virtual std::vector<Zb::Ptr<iFileHolder>> getFilesForLogs(const std::vector<Cookie>& logs) = 0;
   virtual std::vector<Zb::Ptr<iFileHolder>> getFilesForMarkers(const Cookie& edit, const std::vector<Cue>& markers) = 0;
   // The file kinds offered, as display texts; the one chosen for the current project.
   virtual std::vector<LightweightString<wchar_t>> getFormats() = 0;
   virtual void setDefaultFormat(const LightweightString<wchar_t>& format) = 0;
   virtual LightweightString<wchar_t> getDefaultFormat() = 0;
};

namespace Glib {

// A holder of a file that exists already: always available.
class IMPORTEXPORT_API SimpleFileHolder : public iFileHolder
{
public:
   explicit SimpleFileHolder(const LightweightString<wchar_t>& path) : path_(path) {}

   LightweightString<wchar_t> getPath() const override { return path_; }
   bool waitForAvailability() override { return true; }

private:
   LightweightString<wchar_t> path_;
};

} // namespace Glib
