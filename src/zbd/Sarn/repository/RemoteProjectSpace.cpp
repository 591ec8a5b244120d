/*
 * Joins the editor's project space to the server: it lists projects, links local documents and
 * clips to server assets, uploads media, offers actions and works out where an item's media are.
 * Requests and server settings go through the shared connection, while each project's server ID
 * and its removal mark live in the locally stored project metadata. The chosen attribute template
 * is kept as a project option; changing it refreshes the visible attributes, the marker fields and
 * the pictures of the field choices. File locations are filtered by accessibility in one method,
 * on which the status text is built.
 */
#include "zbd/Sarn/repository/RemoteProjectSpace.h"

#include "zbd/Sarn/assets/SarnFolder.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "OSPrivate/OSPrivate.h"
#include "misc/ResourceStrings.h"
#include "outside/editing/CurrentProject.h"
#include "outside/editing/DocumentManager.h"
#include "outside/editing/Edit.h"
#include "outside/editing/EditManager.h"
#include "outside/importexport/RepositoryEvents.h"
#include "outside/editing/ProjectPaths.h"
#include "outside/utility/FileData.h"
#include "outside/utility/FilespecUtils.h"
#include "outside/utility/LogBoth.h"
#include "outside/utility/StringConversion.h"
#include "outside/utility/URIBuilder.h"
#include "Zb/StringSplit.h"
#include "OS/iWindowManager.h"
#include "outside/editing/EditInfo.h"
#include "outside/editing/ContainerModifier.h"
#include "outside/importexport/RepositorySyncer.h"
#include "zbd/Sarn/assets/SarnExporter.h"
#include "zbd/Sarn/repository/LocalSync.h"
#include "zbd/Sarn/repository/SpaceActions.h"
#include "zbd/Sarn/server/PermissionsManager.h"
#include "zbd/Sarn/server/SarnConnection.h"
#include "zbd/Sarn/server/SarnID.h"
#include "zbd/Sarn/system/transfer/Uploader.h"
#include "zbd/Sarn/texts/SarnTaskTexts.h"

#include <algorithm>
#include <ctime>
#include <set>

namespace ZbSarn {

namespace {

// Key of the project option that holds the chosen template's name. It is both written and read
// below, so the two uses have to share it.
const char kTemplateOption[] = "SarnMetadata";
// The named value of a project's metadata that says the server no longer has the project.
const char kRemovedFromServer[] = "removed";

// A location the server keeps on backup storage rather than in a media space.
bool isBackupLocation(const LightweightString<wchar_t>& location)
{
   return location.startsWith(L"Keldar", true);
}

} // namespace

// Orders by display name without regard to case. In a set this also decides what is a duplicate:
// "Scene" and "scene" count as one attribute, and the one inserted first stays.
bool CustomAttribSorter::operator()(const LogAttribute& a, const LogAttribute& b) const
{
   return LightweightString<wchar_t>::icompare(a.getDisplayName().getString().c_str(), b.getDisplayName().getString().c_str()) < 0;
}

std::vector<Zb::Ptr<Zb::ProjectSummary>> RemoteProjectSpace::getProjects(const LightweightString<wchar_t>&) const
{
   // Held until the method returns, so the request and the update of the stored removal marks both
   // happen under the lock.
   CriticalSectionScope hold(lock_);
   std::vector<Zb::Ptr<Zb::ProjectSummary>> projects;
   if (!isSyncEnabled())
      return projects;
   // An error reply's body says nothing of what the server has, whatever it holds.
   const auto [reply, response] = server().getEx(getEndPoint(eProjects));
   // The result is an empty list here too, so a caller cannot tell a failed request from a server
   // without projects.
   if (!reply || !reply->isArray() || !response || !Server::isSuccess(response->getStatus()))
      return projects;
   std::set<LightweightString<char>> listedIDs;
   for (const Zb::Ptr<JSON::Element>& child : reply->getChildren()) {
      projects.push_back(getProjectSummary(child));
      projects.back()->assetMetadata_ = getCustomLogAttributes();
      projects.back()->markerMetadata_ = getCustomLoggingMetadata();
      listedIDs.insert(Zb::AttribValuePair::getValue("id", projects.back()->attributes_));
   }
   // Reached only with a list the server gave successfully; a failed request therefore leaves the
   // removal marks as they are.
   forgetRemovalsOfListed(listedIDs);
   return projects;
}

// Takes the removal mark off local projects that the server lists again, so that isSyncedProject()
// accepts them once more.
void RemoteProjectSpace::forgetRemovalsOfListed(const std::set<LightweightString<char>>& listedIDs) const
{
   auto* space = const_cast<RemoteProjectSpace*>(this);
   const LightweightString<wchar_t> location = RepositorySyncer::getLocalProjectsLocation(space);
   for (const auto& [id, project] : RepositorySyncer::getProjectServerIDs(location)) {
      // Projects without the mark are skipped, which spares them a needless save.
      if (!listedIDs.count(id) || !isProjectRemovedFromServer(space, project))
         continue;
      Zb::ProjectSummary kept(project);
      const Zb::OwnedAttribValuePairs metadata = RepositorySyncer::getProjectMetadata(location, project);
      // The mark is dropped by copying the other pairs into a fresh summary, so the server ID and
      // the rest of the metadata are carried over to the save.
      for (const Zb::AttribValuePair& pair : *metadata)
         if (pair.getName() != LightweightString<char>(kRemovedFromServer))
            kept.attributes_.push_back(pair);
      RepositorySyncer::saveProjectMetadata(space, kept);
   }
}

// Answers true only when a successful list lacks the project's ID. False means either that the
// project is still listed or that nothing could be learned, so it is no proof that the project
// exists.
bool RemoteProjectSpace::confirmProjectRemovedFromServer(iRemoteProjectSpace* space, const Cookie& project, int32_t serverID)
{
   // Only a list the server gave as its answer says what it has: an error reply's body (which
   // may be a list too), no reply or another body says nothing.
   const auto [listed, reply] = Connection::instance()->getServer().getEx(getEndPoint(eProjects));
   if (!listed || !listed->isArray() || !reply || !Server::isSuccess(reply->getStatus()))
      return false;
   // The summaries hold the ID as text, so the number is brought into the same form before the
   // comparison.
   const LightweightString<char> id = toUTF8(DatabaseID(serverID).asWString());
   for (const Zb::Ptr<JSON::Element>& child : listed->getChildren())
      if (Zb::AttribValuePair::getValue("id", getProjectSummary(child)->attributes_) == id)
         return false;
   // Without a space there is nowhere to keep the mark, yet the answer is still true. The outcome
   // of the save does not change the answer either.
   if (space)
      recordProjectRemovedFromServer(space, project);
   return true;
}

// Needs both a stored server ID and no removal mark: a project with ID "12" counts as synced until
// it is marked, and one that never got an ID does not count.
bool RemoteProjectSpace::isSyncedProject(const Cookie& project)
{
   const Zb::OwnedAttribValuePairs metadata =
      RepositorySyncer::getProjectMetadata(RepositorySyncer::getLocalProjectsLocation(this), project);
   return !Zb::AttribValuePair::getValue("id", metadata).empty() &&
          Zb::AttribValuePair::getValue(kRemovedFromServer, metadata).empty();
}

// Adds the removal mark to the project's stored metadata. A null space or a project already marked
// returns true with nothing written, so repeated calls do not pile up marks.
bool RemoteProjectSpace::recordProjectRemovedFromServer(iRemoteProjectSpace* space, const Cookie& project)
{
   if (!space || isProjectRemovedFromServer(space, project))
      return true;
   Zb::ProjectSummary kept(project);
   // The present metadata is taken over first, because the summary is saved as a whole and would
   // otherwise hold nothing but the mark.
   kept.attributes_ = RepositorySyncer::getProjectMetadata(RepositorySyncer::getLocalProjectsLocation(space), project);
   // Readers test only whether the value is empty, so the "1" merely has to be some text.
   kept.attributes_.push_back(Zb::AttribValuePair(LightweightString<char>(kRemovedFromServer), LightweightString<char>("1"), '='));
   return RepositorySyncer::saveProjectMetadata(space, kept);
}

bool RemoteProjectSpace::isProjectRemovedFromServer(iRemoteProjectSpace* space, const Cookie& project)
{
   return space && !Zb::AttribValuePair::getValue(kRemovedFromServer, RepositorySyncer::getProjectMetadata(
                                                                         RepositorySyncer::getLocalProjectsLocation(space), project))
                       .empty();
}

// Marks local items as imported and, where the server already has the same asset, replaces them by
// an item linked to it. The result has the length and order of the input, so entry i always
// answers for items[i].
std::vector<Cookie> RemoteProjectSpace::addLocalFilesToProject(const std::vector<Cookie>& items)
{
   // Starting from the input lets each item that is skipped, unmatched or not linkable keep its
   // own cookie.
   std::vector<Cookie> result = items;
   const uint32_t now = uint32_t(std::time(nullptr));
   // With synchronisation off no matches are looked for: items are stamped and marked where they
   // are, and edits are also queued as local changes.
   if (!isSyncEnabled()) {
      for (const Cookie& item : items) {
         if (item.kind() == Cookie::eDocument) {
            if (const Zb::Ptr<::Document> document = DocumentManager::getDocument(item)) {
               document->setModTime(now);
               document->setImported(true);
            }
         } else if (item.kind() == Cookie::eEdit) {
            EditPtr edit;
            edit.i_open(item, eOpenNormal);
            if (edit) {
               edit->setModTime(now);
               edit->setImported(true);
               RepositorySyncer::markLocalChange(item, true); // the next synchronisation sends it
            }
         }
      }
      return result;
   }
   const LightweightVector<TypedAssetID> remote = findRemoteAssetsForLocalAssets(items);
   LightweightVector<TypedAssetID> known;
   // Type 0 stands for a local item with no asset on the server. Such entries stay in the first
   // list to keep its positions in step with the items, but are left out of the request.
   for (const TypedAssetID& id : *remote)
      if (id.type() != 0)
         known.push_back(id);
   // One request fills the asset cache for the links below.
   if (!known.empty())
      server().getItems(known, true);
   for (size_t i = 0; i < items.size(); ++i) {
      const Cookie& item = items[i];
      // The matches are paired with the items by position; an index past the end of that list
      // falls back to a default ID instead of reading beyond it.
      const TypedAssetID id = i < remote.size() ? remote[i] : TypedAssetID();
      if (item.kind() == Cookie::eDocument) {
         const Zb::Ptr<::Document> document = DocumentManager::getDocument(item);
         if (!document)
            continue;
         // No asset on the server: the local document itself becomes the project's item and its
         // cookie stays in the result.
         if (id.type() == 0) {
            document->setImported(true);
            continue;
         }
         // The linked document is to stand in the project in place of the local one, so the
         // imported flag moves from one to the other.
         document->setImported(false);
         ContainerModifier<::Document> modifier(reuseExistingRemoteDocument(id.dbID(), document), L"Sarn");
         if (modifier) {
            modifier->setModTime(now);
            modifier->setImported(true);
            result[i] = modifier->getCookie();
         } else {
            LogBoth("RemoteProjectSpace::addToProject() : Unable to add document '%s'\n",
                    toUTF8(document->getDescription()).c_str());
         }
      } else if (item.kind() == Cookie::eEdit) {
         EditPtr edit;
         edit.i_open(item, eOpenNormal);
         if (!edit)
            continue;
         if (id.type() == 0) {
            edit->setImported(true);
            continue;
         }
         edit->setImported(false);
         // The server's asset type, not the local edit, decides whether the link is made as an
         // image or as a clip.
         const EditPtr linked =
            id.type() == eImage ? local().reuseExistingRemoteImage(id.dbID(), edit) : local().reuseExistingRemoteClip(id.dbID(), edit);
         EditModifier modifier(linked, L"Sarn");
         if (modifier) {
            modifier->setModTime(now);
            modifier->setImported(true);
            result[i] = modifier.getEdit()->getCookie();
            // The linked edit's cookie is marked, not that of the original item, since the linked
            // edit is the one that was changed.
            RepositorySyncer::markLocalChange(result[i], true); // the next synchronisation sends it
         } else {
            LogBoth("RemoteProjectSpace::addToProject() : Unable to add clip '%s'\n", toUTF8(edit->getName()).c_str());
         }
      }
   }
   return result;
}

// Creates a folder below the parent on the server and tells listeners about it. Returns false for
// an empty name, a parent without UUID, a missing reply or an error status, and then sends no
// event.
bool RemoteProjectSpace::createFolder(const MediaSpaceFolder& parent, const LightweightString<wchar_t>& name) const
{
   if (name.empty() || parent.getUUID().empty())
      return false;
   // The new name is one segment: a '/' in it is escaped, never a step to another folder.
   const LightweightString<wchar_t> escapedName = OSPrivate()->network()->escapeURL(name);
   // A parent with an empty path is the space itself, so the name stands alone. Otherwise parent
   // "a/b" and name "c" give "a/b/c", where the parent's slashes remain separators because it is
   // escaped segment by segment.
   const LightweightString<wchar_t> relative =
      parent.getPath().empty() ? escapedName : URIBuilder::join(escapePathSegments(parent.getPath()), escapedName);
   const LightweightString<wchar_t> path = URIBuilder::join(
      URIBuilder::join(URIBuilder::join(getEndPoint(eMediaSpaces), OSPrivate()->network()->escapeURL(parent.getUUID())),
                       L"folders"),
      relative);
   const Zb::Ptr<iHTTPResponse> response = server().put(LightweightString<wchar_t>(), path);
   if (!response || !LoggingJSONServer::isSuccess(response->getStatus()))
      return false;
   // The event carries the plain names, not the escaped ones, which belong only in the request's
   // address.
   const MediaSpaceFolder created(parent.getUUID(), parent.getName(),
                                  parent.getPath().empty() ? name : parent.getPath() + L"/" + name);
   Zb::Ptr<iMediaFileRepository::Event> event(new iMediaFileRepository::Event(256, iMediaFileRepository::getID(), created));
   Connection::instance()->issueNotification(NotifyMsg(Zb::Ptr<iObject>(event)), 256);
   return true;
}

// Returns 1 when the upload succeeded, 0 when it failed or the user lacks the right, and 2002 when
// the folder has no UUID. The folder is tested first, so 2002 comes back even without the right.
int RemoteProjectSpace::uploadFiles(const std::vector<LightweightString<wchar_t>>& paths, const MediaSpaceFolder& folder,
                                    LoggerHandle& logger)
{
   if (folder.getUUID().empty())
      return 2002;
   if (!isUploadAllowed())
      return 0;
   std::vector<iFileManager::DirectoryItem> files;
   for (const LightweightString<wchar_t>& path : paths)
      files.push_back(OS()->fileMgr()->getInfo(path));
   Uploader uploader(server());
   uploader.setLogger(logger);
   return uploader.uploadFiles(files, folder) ? 1 : 0;
}

int RemoteProjectSpace::uploadClips(const std::vector<Cookie>& clips, eMediaTypes types, const MediaSpaceFolder& folder,
                                    LoggerHandle& logger)
{
   if (!isUploadAllowed())
      return ZbExport::ExportResult::eFailed;
   // One exporter serves all clips, so the options set here hold for each of them. They switch on
   // the upload of local media and switch off the writing of sequence files and exported media.
   SarnSequenceExporter exporter;
   SarnExportOptions& options = exporter.getOptions();
   options.uploadLocalMedia = true;
   options.uploadFolder = folder;
   options.uploadMediaTypes = types;
   options.onlyFilesUnknownToServer = false;
   options.sequenceProxy = false;
   options.sequenceFiles = false;
   options.exportMedia = false;
   options.formatID_ = "SarnSeq";
   options.progressLogger_ = logger;
   // Proxies need no upload folder.
   if (types == eProxies)
      options.uploadFolder.invalidate();
   // One subtask per clip. The loop below also steps on for a clip that does not open, so the
   // progress stays in line with this number.
   logger.startSubTasks(int(clips.size()));
   // Returned unchanged when the list is empty or none of the clips can be opened.
   int result = 0;
   bool failed = false;
   for (const Cookie& clip : clips) {
      EditPtr edit;
      edit.i_open(clip, eOpenNormal);
      if (edit) {
         const double start = edit->getStartTime();
         const double end = edit->getEndTime();
         // An edit may have its start after its end; ordering the two turns start 10 and end 4
         // into the range 4 to 10.
         const int code = exporter.doExport(clip, NumRange(std::min(start, end), std::max(start, end))).status;
         // A later success does not hide a failure: the first one is the answer.
         if (!failed)
            result = code;
         // Set after the result is stored, so the first failing code is still taken. For success,
         // failure A, success, failure B the method returns A, and the later clips are exported
         // all the same.
         failed = failed || code != ZbExport::ExportResult::eSuccess;
      }
      logger.nextSubTask();
   }
   logger.endSubTasks();
   return result;
}

// --- Templates and custom attributes ---

std::vector<LogAttribute> RemoteProjectSpace::getCustomLogAttributes() const
{
   // Merges the fields of all templates into one sorted list without duplicates. Inserting does
   // not replace, so for equal display names the earlier template wins, and within a template the
   // asset field wins over the log field.
   std::set<LogAttribute, CustomAttribSorter> fields;
   for (const auto& [name, configuration] : Connection::instance()->getCustomMetadata(false)) {
      fields.insert(configuration.assetFields_.begin(), configuration.assetFields_.end());
      fields.insert(configuration.logFields_.begin(), configuration.logFields_.end());
   }
   return std::vector<LogAttribute>(fields.begin(), fields.end());
}

std::vector<LightweightString<wchar_t>> RemoteProjectSpace::getCustomAttributeTemplates()
{
   std::vector<LightweightString<wchar_t>> names;
   for (const auto& entry : Connection::instance()->getCustomMetadata(false))
      names.push_back(entry.first);
   return names;
}

// Gives the project's template name, or an empty name when none applies. A project without the
// option gets the connection's default, whereas an option stored as empty means that no template
// was chosen and does not fall back to the default.
LightweightString<wchar_t> RemoteProjectSpace::getCustomAttributeTemplate()
{
   const configb& options = EditManager::ProjOpts();
   const int index = options.in(kTemplateOption);
   if (index < 0)
      return Connection::instance()->getDefaultConfiguration();
   const LightweightString<wchar_t> name = fromUTF8(options.valueAt(index));
   if (name.empty())
      return name;
   // A stored name counts only while the server still offers that template: with "News" stored and
   // only "Sport" offered, the answer is empty.
   for (const LightweightString<wchar_t>& known : getCustomAttributeTemplates())
      if (known == name)
         return name;
   return LightweightString<wchar_t>();
}

void RemoteProjectSpace::setCustomAttributeTemplate(const LightweightString<wchar_t>& name)
{
   // The option has to be stored first, because handleTemplateChange() finds the new template by
   // reading it back.
   EditManager::setProjOpt(kTemplateOption, toUTF8(name));
   handleTemplateChange();
   setDefaultTableViewColumns();
   // Comes last, since it passes on the current project's attributes, which handleTemplateChange()
   // has just replaced.
   EditManager::setCustomAttributes(Zb::CurrentProject::getCustomAttributes());
}

// Returns the attributes of all templates, not just the visible ones; bit 0 of the flags tells
// which belong to the asset fields of the current template.
std::vector<LogAttribute> RemoteProjectSpace::getVisibleCustomAttributes() const
{
   std::vector<LogAttribute> attributes = getCustomLogAttributes();
   // Clears bit 0 and leaves the others, so flags 5 become 4. Without a current template the
   // attributes are returned in this state, all hidden.
   for (LogAttribute& attribute : attributes)
      attribute.setFlags(attribute.getFlags() & ~1u);
   const auto& templates = Connection::instance()->getCustomMetadata(false);
   const auto current = templates.find(const_cast<RemoteProjectSpace*>(this)->getCustomAttributeTemplate());
   if (current == templates.end())
      return attributes;
   // Matches by internal name, while the merged list was made unique by display name. Log fields
   // are not looked at here, so being a log field alone does not make an attribute visible.
   for (const LogAttribute& field : current->second.assetFields_)
      for (LogAttribute& attribute : attributes)
         if (attribute.getInternalName() == field.getInternalName()) {
            attribute.setFlags(attribute.getFlags() | 1u);
            break;
         }
   return attributes;
}

// Applies the current template to the project, then fetches the pictures its fields offer as
// choices.
void RemoteProjectSpace::handleTemplateChange()
{
   Zb::CurrentProject::setCustomAttributes(getVisibleCustomAttributes());
   setProjectCustomLoggingMetadata();
   const auto& templates = Connection::instance()->getCustomMetadata(false);
   const auto current = templates.find(getCustomAttributeTemplate());
   const Zb::Ptr<iHTTPServer> http = server().getHTTPServer();
   // The attributes and marker fields are already set at this point, so being offline costs only
   // the pictures.
   if (!isConnected() || current == templates.end() || !http)
      return;
   std::vector<LightweightString<wchar_t>> pictures;
   for (const std::vector<LogAttribute>* fields : {&current->second.assetFields_, &current->second.logFields_})
      for (const LogAttribute& field : *fields)
         for (const LogAttribute::ListItem& choice : field.getAllowedValues())
            if (!choice.thumbnail.empty())
               pictures.push_back(choice.thumbnail);
   const LightweightString<wchar_t> folder = getProjectSpaceResourcesDir();
   for (const LightweightString<wchar_t>& name : pictures) {
      // The server names the file: only a name that is one plain file name is used.
      const LightweightString<wchar_t> path = joinPaths(folder, name);
      if (Zb::FilespecUtils::makeValidFilespecNTFS(folder, name, LightweightString<wchar_t>(), false, L'_') != path) {
         LogBoth("RemoteProjectSpace::handleTemplateChange() : skipped the picture '%s', not a plain file name\n",
                 toUTF8(name).c_str());
         continue;
      }
      // A picture fetched earlier is not requested again, so switching back and forth between
      // templates stays cheap.
      if (OS()->fileMgr()->fileExists(path))
         continue;
      const Zb::Ptr<iHTTPResponse> response = http->get(Server::makeFileURI(L"images", name));
      const Zb::Ptr<iMemHolder> body = response ? response->getBody() : Zb::Ptr<iMemHolder>();
      // Only a successful reply with content is saved. An error page or an empty file stored under
      // this name would pass the check above next time and keep the real picture from being
      // fetched.
      if (response && LoggingJSONServer::isSuccess(response->getStatus()) && body && body->getUsed() != 0) {
         OS()->fileMgr()->createDirectory(folder);
         saveFile(path, body->getBuffer(), body->getUsed(), false);
      }
   }
}

// Gives the log fields of the current template, or an empty list when there is no such template.
std::vector<LogAttribute> RemoteProjectSpace::getCustomLoggingMetadata() const
{
   const LightweightString<wchar_t> current = const_cast<RemoteProjectSpace*>(this)->getCustomAttributeTemplate();
   const auto& templates = Connection::instance()->getCustomMetadata(false);
   const auto found = templates.find(current);
   return found == templates.end() ? std::vector<LogAttribute>() : found->second.logFields_;
}

void RemoteProjectSpace::setProjectCustomLoggingMetadata() const
{
   // An empty list is passed on as well, so a project without a template does not go on with the
   // marker fields of the one before.
   Cue::setCustomMetadataDefinitions(getCustomLoggingMetadata());
}

// --- Actions ---

uint32_t RemoteProjectSpace::getTriggerMask(const std::vector<AssetInstance>& assets)
{
   // Collects one bit for each kind of asset present, to pick the automations that fit the
   // selection. A document, an image and a sequence together give eFiles, eImages and eSequences;
   // an empty selection gives 0.
   uint32_t mask = 0;
   for (const AssetInstance& asset : assets) {
      if (asset.cookie_.kind() == Cookie::eDocument) {
         mask |= AutomationTemplate::eFiles;
      } else if (asset.cookie_.kind() == Cookie::eEdit) {
         const EditInfo info(asset.cookie_);
         switch (info.getLogType()) {
         // Still images share this log type with clips, so only the image flag separates them.
         case 1:
            mask |= (info.getFlags() & EditInfo::eImage) ? AutomationTemplate::eImages : AutomationTemplate::eClips;
            break;
         case 16:
         case 1024:
            mask |= AutomationTemplate::eClips;
            break;
         case 2:
            mask |= AutomationTemplate::eSequences;
            break;
         // Other log types add no bit, so they neither bring in automations nor keep out those of
         // the remaining assets.
         default:
            break;
         }
      }
   }
   return mask;
}

// Builds the actions for the selected assets in one category. Both synchronisation and a current
// project space of this server are needed; otherwise, and for other categories, the list is empty.
iRemoteProjectSpace::Actions RemoteProjectSpace::getAssetActions(eActionCategory category,
                                                                 const std::vector<AssetInstance>& assets)
{
   Actions actions;
   if (!isSyncEnabled() || !Connection::isSarnProjectSpace())
      return actions;
   if (category == eAssetManagement) {
      actions.push_back(Zb::Ptr<iAction>(new RescanAction(this, assets)));
      actions.push_back(Zb::Ptr<iAction>(new ArchiveAction(this, assets)));
      actions.push_back(Zb::Ptr<iAction>(new RestoreAction(this, assets, eFullRestore)));
      actions.push_back(Zb::Ptr<iAction>(new RestoreAction(this, assets, ePartialRestore)));
   } else if (category == eAutomation && isFeatureAllowed("automation")) {
      // The list is the method's own copy, so sorting it does not disturb anything the connection
      // holds. The stable sort keeps the connection's order for names that differ only in case.
      std::vector<AutomationTemplate> templates = Connection::instance()->getAutomationTemplates(getTriggerMask(assets), true);
      std::stable_sort(templates.begin(), templates.end(), [](const AutomationTemplate& a, const AutomationTemplate& b) {
         return LightweightString<wchar_t>::icompare(a.name_.c_str(), b.name_.c_str()) < 0;
      });
      for (const AutomationTemplate& automation : templates)
         actions.push_back(Zb::Ptr<iAction>(new AssetAutomationAction(automation, assets)));
   }
   return actions;
}

// Offers one action for each automation meant for log entries, in the order the connection gives
// them. Unlike getAssetActions(), it tests only the feature and does not sort.
iRemoteProjectSpace::Actions RemoteProjectSpace::getMarkerActions(const Cookie& item, const std::vector<Cue>& cues)
{
   Actions actions;
   if (isFeatureAllowed("automation"))
      for (const AutomationTemplate& automation : Connection::instance()->getAutomationTemplates(AutomationTemplate::eLogEntries, true))
         actions.push_back(Zb::Ptr<iAction>(new MarkerAutomationAction(automation, item, cues)));
   return actions;
}

iRemoteProjectSpace::Actions RemoteProjectSpace::getProjectActions(const std::vector<Cookie>& projects)
{
   Actions actions;
   if (isFeatureAllowed("automation"))
      for (const AutomationTemplate& automation : Connection::instance()->getAutomationTemplates(AutomationTemplate::eProjects, true))
         actions.push_back(Zb::Ptr<iAction>(new ProjectAutomationAction(automation, projects)));
   return actions;
}

// Builds the actions for the selected media space folders. Each group of actions gets only the
// folders it can work on, so a mixed selection can offer an archive action for some folders and a
// scan for others.
iRemoteProjectSpace::Actions RemoteProjectSpace::getMediaSpaceActions(const std::vector<MediaSpaceFolder>& selected)
{
   Actions actions;
   // Works on a copy, because each folder's name is replaced by the name now known for its UUID.
   std::vector<MediaSpaceFolder> folders = selected;
   for (MediaSpaceFolder& folder : folders)
      folder.setName(getMediaSpaceName(folder.getUUID()));
   std::vector<MediaSpaceFolder> withPath;
   std::vector<MediaSpaceFolder> scannable;
   for (const MediaSpaceFolder& folder : folders) {
      // A folder with an empty path is the whole space; those are left out of the archive action.
      // With a space's root and "a/b" selected, only "a/b" is passed on.
      if (!folder.getPath().empty())
         withPath.push_back(folder);
      // Bit 0 of the space's scan flags decides whether it can be scanned; the flag belongs to the
      // space, so it holds for all folders within it.
      if (Connection::instance()->getMediaSpace(folder.getUUID()).scanFlags_ & 1)
         scannable.push_back(folder);
   }
   if (!withPath.empty())
      actions.push_back(Zb::Ptr<iAction>(new MediaSpaceFolderArchiveAction(this, withPath)));
   if (!scannable.empty() && isFeatureAllowed("scan")) {
      actions.push_back(Zb::Ptr<iAction>(new MediaSpaceScanAction(scannable, ScanJobBase::eQuick)));
      actions.push_back(Zb::Ptr<iAction>(new MediaSpaceScanAction(scannable, ScanJobBase::eNormal)));
      // The full scan is offered to administrators only, in addition to the quick and the normal
      // one.
      if (Connection::instance()->getUser().administrator_)
         actions.push_back(Zb::Ptr<iAction>(new MediaSpaceScanAction(scannable, ScanJobBase::eFull)));
   }
   if (!folders.empty() && isFeatureAllowed("automation"))
      for (const AutomationTemplate& automation : Connection::instance()->getAutomationTemplates(AutomationTemplate::eMediaSpaces, true))
         actions.push_back(Zb::Ptr<iAction>(new MediaSpaceAutomationAction(automation, folders)));
   // Does not depend on the selection, so this action can be the only one in the list.
   if (OS()->windowMgr()->isKeyPressed(0x4000000))
      actions.push_back(Zb::Ptr<iAction>(new RevealServerLogAction(server())));
   return actions;
}

// --- Rights ---

bool RemoteProjectSpace::isUploadAllowed() const
{
   // Asked by uploadFiles() and uploadClips() before they send anything.
   return isRightAllowed("upload");
}

bool RemoteProjectSpace::isDownloadAllowed() const
{
   return isRightAllowed("download");
}

bool RemoteProjectSpace::isDeleteAllowed() const
{
   return isRightAllowed("delete_all_files");
}

bool RemoteProjectSpace::isFolderCreationAllowed() const
{
   return isRightAllowed("create_disk_folders");
}

// --- Where items' media are ---

std::vector<MountPointInfo> RemoteProjectSpace::getMediaDrives() const
{
   return Connection::instance()->getMediaSpaces(false, LoggerHandle());
}

// Lists where an item's files are on the server, keeping the order in which the item names them.
// Accessibility 0 accepts all locations, another value only those of that kind. Items other than
// documents, clips and log documents have none.
std::vector<LightweightString<wchar_t>> RemoteProjectSpace::getFileLocations(const Cookie& item, int32_t accessibility) const
{
   std::vector<LightweightString<wchar_t>> candidates;
   iFileManager* files = OS()->fileMgr();
   if (item.kind() == Cookie::eDocument) {
      if (const Zb::Ptr<::Document> document = DocumentManager::getDocument(item))
         for (const LightweightString<wchar_t>& path : document->getFileLocations())
            if (mediaSpaceFileProvider_ && files->getProviderFor(path) == mediaSpaceFileProvider_.get())
               candidates.push_back(files->getVirtualTarget(path));
   } else if (item.kind() == Cookie::eEdit) {
      // For an edit the places are read from its "RemoteLocations" attribute, which holds one
      // location per line.
      const EditInfo info(item);
      if (info.getLogType() == eLogClip || info.getLogType() == eLogDocument) {
         EditPtr edit;
         edit.i_open(item, eOpenNormal);
         if (edit) {
            const LightweightString<wchar_t> lines = fromUTF8(edit->getAttribute(Edit::findAttribDefinition("RemoteLocations")));
            Zb::StringToVec<LightweightString<wchar_t>>::VecT pieces;
            Zb::splitIf(lines, Zb::IsMatchingChar<wchar_t>(L'\n'), pieces, 1);
            candidates.assign(pieces.begin(), pieces.end());
         }
      }
   }
   std::vector<LightweightString<wchar_t>> locations;
   // Returning here saves asking the connection for the media spaces when there is nothing to
   // match.
   if (candidates.empty())
      return locations;
   const std::vector<MountPointInfo> spaces = getMediaDrives();
   for (const LightweightString<wchar_t>& candidate : candidates) {
      // Backup storage has no media space to look up: such a location counts as archived and is
      // returned as it stands, not as a virtual file name.
      if (isBackupLocation(candidate)) {
         if (accessibility == 0 || accessibility == MountPointInfo::eArchive)
            locations.push_back(candidate);
         continue;
      }
      for (const MountPointInfo& space : spaces) {
         // A location begins with the UUID of its space. Spaces without a UUID must be passed
         // over, since each text starts with an empty prefix and they would match everything.
         if (space.args_.uuid_.empty() || !candidate.startsWith(space.args_.uuid_.c_str(), true))
            continue;
         // For "U2/clip.mov" with U2 online, a request for eOnline returns its virtual name and
         // one for eNearline returns nothing. The search ends either way, because the owning space
         // has been found; a location that fits no space is dropped.
         if ((accessibility == 0 || accessibility == int32_t(space.accessibility_)) && mediaSpaceFileProvider_)
            locations.push_back(mediaSpaceFileProvider_->makeVirtualFileName(candidate));
         break;
      }
   }
   return locations;
}

// Puts the item's accessibility into words, asking for each kind separately. Items that are
// neither documents nor edits get an empty text.
LightweightString<wchar_t> RemoteProjectSpace::getStatus(const Cookie& item) const
{
   if (item.kind() != Cookie::eDocument && item.kind() != Cookie::eEdit)
      return LightweightString<wchar_t>();
   const bool online = !getFileLocations(item, MountPointInfo::eOnline).empty();
   const bool nearline = !getFileLocations(item, MountPointInfo::eNearline).empty();
   const bool archive = !getFileLocations(item, MountPointInfo::eArchive).empty();
   // Nearline counts as online for the user. Only when both are absent does the archive decide
   // between "archived" and "offline"; an online item with an archived copy shows both words.
   if (!online && !nearline)
      return resourceStrW(archive ? SarnTaskTexts::kArchived : SarnTaskTexts::kOffline);
   return archive ? resourceStrW(SarnTaskTexts::kOnline) + L", " + resourceStrW(SarnTaskTexts::kArchived)
                  : resourceStrW(SarnTaskTexts::kOnline);
}

bool RemoteProjectSpace::hasProxy(const Cookie& item) const
{
   EditPtr edit;
   edit.i_open(item, eOpenNormal);
   // Only the exact text "yes" counts; an edit that cannot be opened has no proxy.
   return edit && edit->getAttribute(Edit::findAttribDefinition("RemoteProxy")) == "yes";
}

// Fits the attributes and marker fields to the project space that is now current.
void RemoteProjectSpace::handleProjectSpaceChange()
{
   if (Connection::isSarnProjectSpace()) {
      Zb::CurrentProject::setCustomAttributes(getCustomLogAttributes());
      iPermissionsManager::instance()->getUserList();
   } else {
      // In a space of another kind the custom fields are emptied and the visible columns go back
      // to their defaults, so that the server's fields do not linger there.
      Zb::CurrentProject::setCustomAttributes(std::vector<LogAttribute>());
      Zb::CurrentProject::setUserVisibleAttributes(Zb::CurrentProject::getDefaultUserVisibleAttributes());
      Cue::setCustomMetadataDefinitions(std::vector<LogAttribute>());
   }
   // Runs in both cases, after the attributes are in place.
   MediaRepository::handleProjectSpaceChange();
}

// Sets up the visible columns for a project of this server, then applies its template and tells
// the export cache about the entry.
void RemoteProjectSpace::handleSarnProjectEntry()
{
   static const char* const kShown[] = {
      "name",          "type",          "chans",        "frame_rate",         "reelid",        "creation_time",
      "modification_time", "owner",     "description",  "LocalLocation",      "RemoteLocations", "RemoteStatus",
      "RemoteProxy",   "take",          "start time",   "end time",           "TCDuration",    "Duration",
      "compression format", "Source Format", "Aspect Ratio", "media_date",  "cookie",        "ExtID",
      "OrigProject",   "Colour",        "Audio Format", "orientation"};
   std::vector<LogAttribute> attributes;
   for (const char* name : kShown) {
      // The flag is set on a local copy of the definition; bit 0 is the same visibility bit that
      // getVisibleCustomAttributes() uses.
      LogAttribute attribute = Edit::findAttribDefinition(name);
      attribute.setFlags(attribute.getFlags() | 1u);
      attributes.push_back(attribute);
   }
   // Handled apart from the list above because its applicable types are set here to clips,
   // subclips and log documents; its flags stay as they were defined.
   LogAttribute scene = Edit::findAttribDefinition("scene");
   scene.setApplicableTypes(eLogClip | eLogSubclip | eLogDocument);
   attributes.push_back(scene);
   Zb::CurrentProject::setUserVisibleAttributes(attributes);
   handleTemplateChange();
   SarnExportCache::handleProjectEntry();
}

// Lists the folders directly under the parent as the server reports them. Each one takes over the
// parent's UUID and space name, and a parent without UUID gives an empty list.
std::vector<MediaSpaceFolder> RemoteProjectSpace::getMediaSpaceFolders(const MediaSpaceFolder& parent) const
{
   std::vector<MediaSpaceFolder> folders;
   if (parent.getUUID().empty())
      return folders;
   for (const RemoteAsset& asset : getFolders(parent.asPath(), false)) {
      const Zb::Ptr<Folder> folder = Zb::dynamicCast<Folder>(asset.payload_);
      if (!folder)
         continue;
      LightweightString<wchar_t> path = folder->path;
      // "/a/b" becomes "a/b". Other methods here take an empty path to mean the space itself and
      // put their own "/" between parent and name, so a leading slash must not remain.
      while (!path.empty() && path[0] == L'/')
         path = path.substr(1);
      folders.emplace_back(parent.getUUID(), parent.getName(), path);
   }
   return folders;
}

} // namespace ZbSarn
