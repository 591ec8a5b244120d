/*
 * Turns dragged items and markers into files that another application can take. A drop target is
 * chosen from the stored format or, for the automatic one, from the running processes, and it
 * decides each edit's local path. Files already there are handed out at once; the missing ones are
 * written by one queued background task, and their holders wait for it. Markers are first made
 * into temporary edits that then take the same route. The path computed for a holder must agree
 * with the one the task writes, since the holder looks for the file there.
 */
#include "zbd/Sarn/assets/SarnDragDropExporter.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "OS/iProcessManager.h"
#include "misc/ResourceStrings.h"
#include "outside/editing/DocumentManager.h"
#include "outside/editing/EditInfo.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/EditModule.h"
#include "outside/editing/EditingEngine.h"
#include "outside/importexport/EditExportResources.h"
#include "outside/media/SystemCache.h"
#include "outside/plugins/FindPluginResource.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/FilespecUtils.h"
#include "outside/utility/GlobalConfig.h"
#include "zbd/Sarn/assets/SarnExporter.h"
#include "zbd/Sarn/server/SarnConnection.h"
#include "zbd/Sarn/texts/SarnTaskTexts.h"

#include <algorithm>
#include <cwctype>

namespace {

// One key serves both the project's options and the user's preferences.
constexpr const char* kFormatKey = "SarnDragDrop : Format";
// Bit of EditInfo's flags. An item that has it is handed out as its own media file and is not
// exported.
constexpr int32_t kImageClipFlag = 0x20000;

// Sets the order of the list from getFormats and the order in which stored and displayed names are
// matched.
const SarnDragDropExporter::eDropTarget kTargets[] = {SarnDragDropExporter::eAuto, SarnDragDropExporter::eAAF,
                                                      SarnDragDropExporter::eAAFResolve, SarnDragDropExporter::eXMLFCPX,
                                                      SarnDragDropExporter::eXMLFCP7};

// The editor's XML exporter; the plug-in resources of every type are searched (1000).
iXMLResource* xmlExporter()
{
   return findPluginResource<iXMLResource>(1000, 0);
}

bool isXML(SarnDragDropExporter::eDropTarget target)
{
   return target == SarnDragDropExporter::eXMLFCPX || target == SarnDragDropExporter::eXMLFCP7;
}

// The folder of an item's files named after the edit: the item's own, so that two edits of
// one name never share a file.
WString itemFolder(const WString& aafFolder, const Cookie& item)
{
   return joinPaths(aafFolder, item.asWString());
}

// The edit's name when it is one safe file name, else the cookie's text.
WString stemOf(const EditPtr& edit, const Cookie& item)
{
   // XMLGeneratorTask names its output through this function too, so a change here moves the
   // written file and the expected path together.
   return edit && SarnExporter::isSafeFileName(edit->getName()) ? edit->getName() : item.asWString();
}

WString aafFolder()
{
   SarnSequenceExporter exporter;
   return exporter.getLocalAAFFolder();
}

} // namespace

// Both settings are read once here, so changing them later does not affect an existing exporter.
SarnDragDropExporter::SarnDragDropExporter()
   : ZbResourceTypeBase("SarnDDEX", makeKind("DDEX"), 23),
     allowLocalDragDrop_(config_int("local_drag_drop", 0) != 0),
     dragMarkersAsSubclips_(config_int("drag_markers_as_subclips", 1) != 0)
{
}

SarnDragDropExporter::~SarnDragDropExporter() = default;

bool SarnDragDropExporter::isDraggable(const Cookie& item)
{
   // Outside a Sarn project space, dragging needs the local_drag_drop setting.
   if (!allowLocalDragDrop_ && !ZbSarn::Connection::isSarnProjectSpace())
      return false;
   EditPtr edit;
   edit.i_open(item, eOpenNormal);
   if (!edit)
      return false;
   // Only these log types can be dragged; an item that cannot be opened has already been refused
   // above.
   const int32_t type = int32_t(edit->getLogType());
   return type == 1 || type == 2 || type == 16 || type == 1024;
}

// Targets and names ---------------------------------------------------------------------

WString SarnDragDropExporter::getFileExtension(eDropTarget target)
{
   if (target == eAAF || target == eAAFResolve)
      return L"aaf";
   if (!isXML(target))
      return WString();
   // Without an XML exporter the extension is empty, and getLocalFileName then adds neither dot
   // nor suffix.
   iXMLResource* xml = xmlExporter();
   return xml ? xml->getFileExtension(getXMLFlavour(target)) : WString();
}

int32_t SarnDragDropExporter::getXMLFlavour(eDropTarget target)
{
   // The number is passed to the XML exporter both when asking for the extension and when
   // exporting, so the two agree. Targets other than XML give 0.
   return target == eXMLFCPX ? 2 : target == eXMLFCP7 ? 3 : 0;
}

// These strings are what gets stored, independent of the display language. If one is changed,
// choices saved under the old string no longer match and fall back to automatic.
LightweightString<char> SarnDragDropExporter::getPersistableString(eDropTarget target)
{
   switch (target) {
   case eAAF:
      return "AAF";
   case eAAFResolve:
      return "AAFResolve";
   case eXMLFCPX:
      return "XML (FCPX)";
   case eXMLFCP7:
      return "XML (FCP7)";
   default:
      return "Auto";
   }
}

WString SarnDragDropExporter::getDisplayString(eDropTarget target)
{
   // Indexed by the enum's value, so the texts must stay in the enum's order. A value outside 0 to
   // 4 shows the automatic text.
   static const ResId kTexts[] = {SarnTaskTexts::kExportAutomatic, SarnTaskTexts::kExportAAF, SarnTaskTexts::kExportAAFForGrading,
                                  SarnTaskTexts::kExportXMLFCPX, SarnTaskTexts::kExportXMLFCP7};
   return resourceStrW(kTexts[int(target) >= 0 && int(target) < 5 ? int(target) : 0]);
}

SarnDragDropExporter::eDropTarget SarnDragDropExporter::getTargetFromDisplayString(const WString& display)
{
   // Matches on the displayed text, so the string must come from the same language resources.
   // Anything unknown becomes eAuto.
   for (eDropTarget target : kTargets)
      if (getDisplayString(target) == display)
         return target;
   return eAuto;
}

std::vector<WString> SarnDragDropExporter::getFormats()
{
   std::vector<WString> formats;
   for (eDropTarget target : kTargets)
      formats.push_back(getDisplayString(target));
   return formats;
}

WString SarnDragDropExporter::getDefaultFormat()
{
   // The project's own choice goes first, and the user's preference is asked only when the project
   // has none. A stored string that matches no target gives the automatic format.
   LightweightString<char> stored = EditManager::ProjOpts().read<LightweightString<char>>(kFormatKey);
   if (stored.empty())
      stored = prefs().getPreference(kFormatKey, LightweightString<char>());
   for (eDropTarget target : kTargets)
      if (getPersistableString(target) == stored)
         return getDisplayString(target);
   return getDisplayString(eAuto);
}

void SarnDragDropExporter::setDefaultFormat(const WString& format)
{
   // Stored in both places, so a project without a choice of its own picks up the latest one
   // through the preference.
   const LightweightString<char> stored = getPersistableString(getTargetFromDisplayString(format));
   EditManager::setProjOpt(kFormatKey, stored);
   prefs().setPreference(kFormatKey, stored);
}

SarnDragDropExporter::eDropTarget SarnDragDropExporter::getDropTarget()
{
   const eDropTarget chosen = getTargetFromDisplayString(getDefaultFormat());
   if (chosen != eAuto)
      return chosen;
   // For the automatic format the first process with this name prefix decides. The help file
   // inside its bundle selects eXMLFCPX; without the file, or without such a process, the result
   // is eAAF. The other two targets are reached only by explicit choice.
   for (const iProcessManager::RunningProcess& process : OS()->processMgr()->getRunningProcesses())
      if (process.name.startsWith(L"Final Cut Pro"))
         return OS()->fileMgr()->fileExists(joinPaths(process.bundlePath, L"Contents/Resources/FinalCutPro10.help")) ? eXMLFCPX
                                                                                                                     : eAAF;
   return eAAF;
}

WString SarnDragDropExporter::getLocalFileName(const Cookie& item, eDropTarget target)
{
   const WString folder = aafFolder();
   EditPtr edit;
   edit.i_open(item, eOpenNormal);
   // AAF files lie side by side in one folder, told apart by the cache cookie. XML files carry a
   // readable name, which may repeat between edits, so each item gets a folder of its own.
   WString path = target == eAAF || target == eAAFResolve ? joinPaths(folder, SarnExporter::cacheCookie(edit, item).asWString())
                                                          : joinPaths(itemFolder(folder, item), stemOf(edit, item));
   const WString extension = getFileExtension(target);
   if (!extension.empty()) {
      // Accepts an extension with or without its dot and lowers its case: "FCPXML" and ".FCPXML"
      // both end the path with ".fcpxml".
      if (!extension.startsWith(L"."))
         path += L".";
      for (wchar_t c : extension) {
         // A two-element array makes each character a terminated string that can be appended.
         const wchar_t lower[2] = {wchar_t(std::towlower(wint_t(c))), 0};
         path += lower;
      }
   }
   return path;
}

WString SarnDragDropExporter::getLocalFileName(const Cookie& item, const WString& display)
{
   return getLocalFileName(item, getTargetFromDisplayString(display));
}

// Files ------------------------------------------------------------------------------------

std::vector<Zb::Ptr<iFileHolder>> SarnDragDropExporter::getFilesForLogs(const std::vector<Cookie>& logs)
{
   aafFolder();
   // Chosen once for the whole drag, so the edits share a format and a single task can write them
   // all.
   const eDropTarget target = getDropTarget();
   std::vector<Zb::Ptr<iFileHolder>> holders;
   std::vector<Cookie> toGenerate;
   for (const Cookie& item : logs) {
      if (item.kind() == Cookie::eDocument) {
         WString path;
         if (const Zb::Ptr<Document> document = DocumentManager::getDocument(item)) {
            // The first location with a mounted name wins; the document's local location is used
            // only when none has one.
            for (const WString& location : document->getFileLocations()) {
               const WString mounted = OS()->fileMgr()->getMountedFilename(location);
               if (!mounted.empty()) {
                  path = mounted;
                  break;
               }
            }
            if (path.empty())
               path = DocumentManager::getLocalLocation(item);
         }
         // An item without a path is left out, so the result can be shorter than the list of logs.
         if (!path.empty())
            holders.push_back(Zb::Ptr<iFileHolder>(new Glib::SimpleFileHolder(path)));
         continue;
      }
      if (item.kind() != Cookie::eEdit)
         continue;
      if (EditInfo(item).getFlags() & kImageClipFlag) {
         const WString path = OS()->fileMgr()->getMountedFilename(MaterialManager::findFileForImageClip(item));
         if (!path.empty())
            holders.push_back(Zb::Ptr<iFileHolder>(new Glib::SimpleFileHolder(path)));
         continue;
      }
      // An edit that does not exist is skipped for XML before any holder is made for it.
      if (isXML(target) && !EditManager::exists(item))
         continue;
      const WString path = getLocalFileName(item, target);
      // With local dragging allowed, the earlier file is removed so that the edit is generated
      // afresh instead of reused.
      if (allowLocalDragDrop_)
         OS()->fileMgr()->deleteFile(path);
      // An item listed twice is generated only once, whereas a file that already exists gets a
      // holder for each mention.
      if (OS()->fileMgr()->fileExists(path))
         holders.push_back(Zb::Ptr<iFileHolder>(new Glib::SimpleFileHolder(path)));
      else if (std::find(toGenerate.begin(), toGenerate.end(), item) == toGenerate.end())
         toGenerate.push_back(item);
   }
   if (toGenerate.empty())
      return holders;

   // The casts give both branches of the conditional one common type.
   Zb::Ptr<iBackgroundTask> task(isXML(target)
                                    ? static_cast<iBackgroundTask*>(new XMLGeneratorTask(toGenerate, getXMLFlavour(target)))
                                    : static_cast<iBackgroundTask*>(new AAFGeneratorTask(toGenerate)));
   // The holders share the task, so waiting on one waits for the whole batch. They come after
   // those of existing files, so the result need not follow the order of the logs.
   for (const Cookie& item : toGenerate)
      holders.push_back(Zb::Ptr<iFileHolder>(new GeneratedFileHolder(getLocalFileName(item, target), task)));
   ZbSarn::Connection::instance()->queueTask(task, 1);
   return holders;
}

std::vector<Zb::Ptr<iFileHolder>> SarnDragDropExporter::getFilesForMarkers(const Cookie& item, const std::vector<Cue>& markers)
{
   std::vector<Cookie> made;
   EditPtr edit;
   edit.i_open(item, eOpenNormal);
   // Prepares a copy for export: its cues are removed, and it is made temporary and hidden. Only
   // its cookie is kept, for getFilesForLogs to open later. A copy that could not be made is
   // dropped, and the other markers go on.
   auto keep = [&made](const EditModifier& copy, const WString& name, const WString& comment, bool named) {
      if (!copy)
         return;
      copy->content().deleteAllCues();
      copy->setTemporary(true);
      copy->setHidden(true);
      if (named) {
         copy->setName(name, false);
         LogAttributeMap attributes;
         attributes.add(LogAttribute(LogAttribute::eType(7)), toUTF8(comment));
         copy->addAttributes(attributes);
      }
      made.push_back(copy->getCookie());
   };
   // The list is still empty here, so an item that cannot be opened yields no files.
   if (!edit)
      return getFilesForLogs(made);
   if (dragMarkersAsSubclips_) {
      for (const Cue& marker : markers) {
         // A marker without an out time gives a range that starts and ends at its own time.
         const double out = marker.getOutTime() == Cue::kUnsetTime ? marker.getTime() : marker.getOutTime();
         // A new module for each marker keeps the marks of one range out of the next.
         EditModule module(edit);
         module.markAllAt(NumRange(marker.getTime(), out), true);
         keep(edcopy_general_copy_range(item, eLogSubclip, WString(), module), marker.getName(), marker.getComment(), true);
      }
   } else if (!markers.empty()) {
      // One edit spanning every marker.
      double first = markers.front().getTime();
      // Markers need not be sorted. With ranges 2 to 5 and 3 to 9 and a single point at 4, the
      // span is 2 to 9. An unset out time is replaced by the marker's time before it is compared.
      double last = first;
      for (const Cue& marker : markers) {
         first = std::min(first, marker.getTime());
         last = std::max(last, marker.getOutTime() == Cue::kUnsetTime ? marker.getTime() : marker.getOutTime());
      }
      EditModule module(edit);
      module.markAllAt(NumRange(first, last), true);
      // The copy keeps the name it was made with, since no single marker's name or comment fits
      // the whole span.
      keep(edcopy_general_copy_range(item, eLogSequence, WString(), module), WString(), WString(), false);
   }
   return getFilesForLogs(made);
}

// Generation -------------------------------------------------------------------------------

int AAFGeneratorTask::run()
{
   SarnSequenceExporter exporter;
   bool allWritten = true;
   // The export stands left of && so that it still runs after an earlier edit has failed; with the
   // operands swapped, the first failure would skip the rest.
   for (const Cookie& edit : edits_)
      allWritten = exporter.exportAAF(edit, false) == 1 && allWritten;
   return allWritten ? 1 : 0;
}

// Writes each edit in turn and returns 1 only if all succeeded. An edit that fails does not stop
// those after it, but without an XML exporter nothing is written.
int XMLGeneratorTask::run()
{
   iXMLResource* xml = xmlExporter();
   if (!xml)
      return 0;
   bool allWritten = true;
   ZbExport::XMLExportOptions options;
   options.flavour_ = flavour_;
   for (const Cookie& item : edits_) {
      EditPtr edit;
      edit.i_open(item, eOpenNormal);
      if (!edit) {
         allWritten = false;
         continue;
      }
      // Folder and name must be built just as getLocalFileName builds them, or the waiting holder
      // would look in the wrong place. Both are set anew for each edit because the options object
      // is reused.
      options.outputFolder_ = itemFolder(aafFolder(), item);
      OS()->fileMgr()->createDirectory(options.outputFolder_);
      options.outputName_ = stemOf(edit, item);
      std::vector<WString> messages;
      allWritten = xml->exportEdit(item, options, messages) == 1 && allWritten;
   }
   return allWritten ? 1 : 0;
}

bool GeneratedFileHolder::waitForAvailability()
{
   // Blocks until the shared task ends, then judges by this holder's own file, not the task's
   // result, so one failed edit does not spoil the others in the batch.
   task_->waitForCompletion();
   return OS()->fileMgr()->fileExists(getPath());
}
