#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "ZbResourcesBase/ZbResourceTypeBase.h"
#include "outside/importexport/DragDropExporter.h"
#include "outside/utility/BackgroundTaskBase.h"
#include "outside/utility/Cookie.h"

#include <vector>

// Lets the user drag items of a Sarn project out of the editor as files: documents and image
// clips as their own files, clips, sequences and subclips as AAF or XML files generated into
// the project's AAF folder on the connection's task queue, markers as temporary subclips.
//
// The operations run on the caller's thread; the generation runs on "Sarn Tasks", one task
// per drag. A holder of a generated file blocks whoever waits on it until the task is done.
class SarnDragDropExporter : public iDragDropExporter, public ZbResourceTypeBase, public virtual iObject
{
public:
   enum eDropTarget
   {
      eAuto = 0,
      eAAF = 1,
      eAAFResolve = 2,
      eXMLFCPX = 3,
      eXMLFCP7 = 4
   };

   // Reads "local_drag_drop" (0) and "drag_markers_as_subclips" (1).
   SarnDragDropExporter();
   ~SarnDragDropExporter() override;

   bool isDraggable(const Cookie& item) override;
   std::vector<Zb::Ptr<iFileHolder>> getFilesForLogs(const std::vector<Cookie>& logs) override;
   std::vector<Zb::Ptr<iFileHolder>> getFilesForMarkers(const Cookie& edit, const std::vector<Cue>& markers) override;
   std::vector<LightweightString<wchar_t>> getFormats() override;
   void setDefaultFormat(const LightweightString<wchar_t>& format) override;
   LightweightString<wchar_t> getDefaultFormat() override;

   // The chosen target; Auto resolved (never eAuto).
   eDropTarget getDropTarget();
   // The file a drag of the item to the target is handed: in the AAF folder, for AAF targets
   // "<cookie>.aaf" (the cookie of the sequence the edit was exported from, when it was),
   // for the others "<cookie>/<edit name>.<extension>", the edit's name replaced by the
   // cookie's text when it is no single safe file name.
   LightweightString<wchar_t> getLocalFileName(const Cookie& item, eDropTarget target);
   LightweightString<wchar_t> getLocalFileName(const Cookie& item, const LightweightString<wchar_t>& display);

   static LightweightString<wchar_t> getFileExtension(eDropTarget target);
   static int32_t getXMLFlavour(eDropTarget target);
   static LightweightString<char> getPersistableString(eDropTarget target);
   static LightweightString<wchar_t> getDisplayString(eDropTarget target);
   static eDropTarget getTargetFromDisplayString(const LightweightString<wchar_t>& display);

private:
   bool allowLocalDragDrop_;
   bool dragMarkersAsSubclips_;
};

// Writes the files of one drag's edits; its result is 1 only when every file was written.
class AAFGeneratorTask : public BackgroundTaskBase
{
public:
   explicit AAFGeneratorTask(const std::vector<Cookie>& edits) : edits_(edits) {}

   LightweightString<char> getID() const override { return "AAFGeneratorTask"; }
   LightweightString<wchar_t> getDescription() const override { return L"AAFGeneratorTask"; }
   bool isAbortable() const override { return false; }

protected:
   int run() override;

private:
   std::vector<Cookie> edits_;
};

class XMLGeneratorTask : public BackgroundTaskBase
{
public:
   XMLGeneratorTask(const std::vector<Cookie>& edits, int32_t flavour) : edits_(edits), flavour_(flavour) {}

   LightweightString<char> getID() const override { return "XMLGeneratorTask"; }
   LightweightString<wchar_t> getDescription() const override { return L"XMLGeneratorTask"; }
   bool isAbortable() const override { return false; }

protected:
   int run() override;

private:
   std::vector<Cookie> edits_;
   int32_t flavour_;
};

// A file still being generated: available once its task is done and the file exists.
class GeneratedFileHolder : public Glib::SimpleFileHolder
{
public:
   GeneratedFileHolder(const LightweightString<wchar_t>& path, const Zb::Ptr<iBackgroundTask>& task)
      : SimpleFileHolder(path), task_(task)
   {
   }

   bool waitForAvailability() override;

private:
   Zb::Ptr<iBackgroundTask> task_;
};
