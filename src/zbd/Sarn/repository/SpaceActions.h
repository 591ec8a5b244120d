#pragma once

#include "Zb/LightweightVector.h"
#include "edit/MountPointInfo.h"
#include "outside/editing/Cue.h"
#include "outside/editing/iRemoteProjectSpace.h"
#include "outside/editing/Document.h"
#include "outside/editing/Edit.h"
#include "outside/importexport/MediaSpaceFolder.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "zbd/Sarn/server/AutomationTemplate.h"
#include "zbd/Sarn/server/SarnID.h"
#include "zbd/Sarn/system/scan/ScanJobs.h"

#include <vector>

class LoggingJSONServer;

// The actions the remote project space offers on selected server items. Each keeps copies
// of what it was made with; execute runs on the user-interface thread. Texts are the
// editor's resource strings.

namespace ZbSarn {
class MediaRepository;

enum eRestoreType
{
   eFullRestore = 0,
   ePartialRestore = 1 // of the marked ranges
};

// Runs an automation template on the server: execute queues the job that createJob makes
// and shows resource 13791; without a job nothing happens.
class AutomationActionBase : public iRemoteProjectSpace::iAction
{
public:
   explicit AutomationActionBase(const AutomationTemplate& automation) : template_(automation) {}

   void execute() override;
   LightweightString<wchar_t> getName() const override { return template_.name_; }
   LightweightString<wchar_t> getDescription() const override { return template_.notes_; }
   LightweightString<wchar_t> getCategory() const override;
   bool isActive() const override { return active_; }
   virtual Zb::Ptr<iServerJob> createJob() const = 0;

protected:
   AutomationTemplate template_;
   bool active_ = true;
};

class AssetAutomationAction : public AutomationActionBase
{
public:
   AssetAutomationAction(const AutomationTemplate& automation, const std::vector<iRemoteProjectSpace::AssetInstance>& assets)
      : AutomationActionBase(automation), assets_(assets)
   {
   }
   Zb::Ptr<iServerJob> createJob() const override;

private:
   std::vector<iRemoteProjectSpace::AssetInstance> assets_;
};

class MarkerAutomationAction : public AutomationActionBase
{
public:
   MarkerAutomationAction(const AutomationTemplate& automation, const Cookie& item, const std::vector<Cue>& cues)
      : AutomationActionBase(automation), item_(item), cues_(cues)
   {
   }
   Zb::Ptr<iServerJob> createJob() const override;

private:
   Cookie item_;
   std::vector<Cue> cues_;
};

class ProjectAutomationAction : public AutomationActionBase
{
public:
   ProjectAutomationAction(const AutomationTemplate& automation, const std::vector<Cookie>& projects)
      : AutomationActionBase(automation), projects_(projects)
   {
   }
   Zb::Ptr<iServerJob> createJob() const override;

private:
   std::vector<Cookie> projects_;
};

class MediaSpaceAutomationAction : public AutomationActionBase
{
public:
   MediaSpaceAutomationAction(const AutomationTemplate& automation, const std::vector<MediaSpaceFolder>& folders)
      : AutomationActionBase(automation), folders_(folders)
   {
   }
   Zb::Ptr<iServerJob> createJob() const override;

private:
   std::vector<MediaSpaceFolder> folders_;
};

// Restores items from nearline or archive storage through the restore panels. Whether it
// is active is decided when it is made: the first instance that settles it (a sequence at
// once; a bin is passed over; another item by its nearline, else archive, locations; a
// partial restore also needs a marked range among the instances).
class RestoreAction : public iRemoteProjectSpace::iAction
{
public:
   RestoreAction(iRemoteProjectSpace* space, const std::vector<iRemoteProjectSpace::AssetInstance>& assets,
                 eRestoreType type);

   // Without an online media space shows resource 13964; otherwise opens the modal panel.
   void execute() override;
   LightweightString<wchar_t> getName() const override;
   LightweightString<wchar_t> getCategory() const override;
   bool isActive() const override { return active_; }

private:
   std::vector<iRemoteProjectSpace::AssetInstance> assets_;
   iRemoteProjectSpace* space_;
   eRestoreType type_;
   bool active_ = false;
};

// Queues a normal scan of each selected clip or document that the server keeps media of.
class RescanAction : public iRemoteProjectSpace::iAction
{
public:
   RescanAction(iRemoteProjectSpace* space, const std::vector<iRemoteProjectSpace::AssetInstance>& assets);

   void execute() override;
   LightweightString<wchar_t> getName() const override;
   LightweightString<wchar_t> getCategory() const override { return LightweightString<wchar_t>(); }
   bool isActive() const override { return !items_.empty(); }
   const LightweightVector<TypedAssetID>& getItems() const { return items_; }

private:
   iRemoteProjectSpace* space_;
   LightweightVector<TypedAssetID> items_;
};

// Opens the archive panel for the selected assets when the server has a nearline or archive
// space; active while a selected item has media on an online space.
class ArchiveAction : public iRemoteProjectSpace::iAction
{
public:
   ArchiveAction(iRemoteProjectSpace* space, const std::vector<iRemoteProjectSpace::AssetInstance>& assets)
      : space_(space), assets_(assets)
   {
   }
   void execute() override;
   LightweightString<wchar_t> getName() const override;
   LightweightString<wchar_t> getCategory() const override;
   bool isActive() const override;

private:
   iRemoteProjectSpace* space_;
   std::vector<iRemoteProjectSpace::AssetInstance> assets_;
};

// Opens the folder archive panel for the selected media-space folders.
class MediaSpaceFolderArchiveAction : public iRemoteProjectSpace::iAction
{
public:
   MediaSpaceFolderArchiveAction(iRemoteProjectSpace* space, const std::vector<MediaSpaceFolder>& folders)
      : folders_(folders), space_(space)
   {
   }
   void execute() override;
   LightweightString<wchar_t> getName() const override;
   LightweightString<wchar_t> getCategory() const override;

private:
   std::vector<MediaSpaceFolder> folders_;
   iRemoteProjectSpace* space_;
};

// Queues one media-space scan of its type per folder.
class MediaSpaceScanAction : public iRemoteProjectSpace::iAction
{
public:
   MediaSpaceScanAction(const std::vector<MediaSpaceFolder>& folders, ScanJobBase::eType type)
      : folders_(folders), type_(type)
   {
   }
   void execute() override;
   LightweightString<wchar_t> getName() const override { return getDisplayString(type_); }
   LightweightString<wchar_t> getCategory() const override;

private:
   std::vector<MediaSpaceFolder> folders_;
   ScanJobBase::eType type_;
};

// Makes the server's request log keep every request type and opens its panel.
class RevealServerLogAction : public iRemoteProjectSpace::iAction
{
public:
   explicit RevealServerLogAction(LoggingJSONServer& server) : server_(server) {}
   void execute() override;
   LightweightString<wchar_t> getName() const override { return L"Show server log"; }
   LightweightString<wchar_t> getCategory() const override;

private:
   LoggingJSONServer& server_;
};

} // namespace ZbSarn

// Replaces a local item by the one that stands for the server's copy of it, once, on the
// user-interface thread (publishing hands them to defer when it finds an item the server
// already holds). Every change is made under the tag "Sarn", so it is not published again.
class AssetSwapActionBase : public iExecutableAction
{
public:
   // Repoints every bin from one item to the other; a bin that holds both keeps one entry.
   static void fixBins(const Cookie& oldItem, const Cookie& newItem);
};

class ClipSwapAction : public AssetSwapActionBase
{
public:
   // moveMedia: the old clip's media files go over to the new clip.
   ClipSwapAction(const EditPtr& oldEdit, const EditPtr& newEdit, bool moveMedia)
      : oldEdit_(oldEdit), newEdit_(newEdit), moveMedia_(moveMedia)
   {
   }
   // Views, bins, sequences and subclips come to show the new clip; the old clip's edit file
   // goes only once the new clip is in place (and its media with it, when asked). Nothing
   // changes when the new clip does not open or its media cannot be moved.
   void execute() override;

private:
   // Repoints the events of one edit from the old clip to the new; false when nothing changed.
   bool fixEditRefs(const Cookie& cookie) const;

   EditPtr oldEdit_;
   EditPtr newEdit_;
   bool moveMedia_;
};

class DocumentSwapAction : public AssetSwapActionBase
{
public:
   DocumentSwapAction(const Zb::Ptr<Document>& oldDocument, const Zb::Ptr<Document>& newDocument)
      : oldDocument_(oldDocument), newDocument_(newDocument)
   {
   }
   void execute() override;

private:
   Zb::Ptr<Document> oldDocument_;
   Zb::Ptr<Document> newDocument_;
};
