#pragma once

#include "OS/Credentials.h"
#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "outside/editing/BinData.h"
#include "outside/editing/ProjectSummary.h"
#include "outside/importexport/ServerSpace.h"
#include "outside/utility/Cookie.h"
#include "outside/utility/LoggerHandle.h"

#include <map>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

class iRemoteProjectSpace;

// The repositories that hold projects (media repositories with a remote project space)
// and their server spaces, with the local folders of each: one folder per repository in
// "Repositories" of the user data folder, one per server id in it, and one per user in its
// "Users" folder. Every name from outside becomes exactly one folder name: a name with a
// separator, "." or ".." gives no folder (the empty text). Safe from any thread.
//
// The server spaces, their users and the stored texts (setStoredText) are kept in
// "Repositories/ServerSpaces.json", a file only its owner may read; passwords in it are
// obscured, and only those the caller chose to keep are there. Changes to the server spaces
// issue the project-space event 102.
class IMPORTEXPORT_API RepositorySyncer
{
public:
   class Repository
   {
   public:
      std::vector<ServerSpace> serverSpaces_;
      LightweightString<wchar_t> name_;
      LightweightString<wchar_t> location_;
   };

   // The folder of the repository of that name, ending in a separator; empty for a name
   // that is not one folder name. Nothing is created.
   static LightweightString<wchar_t> getRepositoryLocation(const LightweightString<wchar_t>& name);
   // The folder of one server space of the repository; empty when either name is unsafe.
   static LightweightString<wchar_t> getServerSpaceLocation(const LightweightString<wchar_t>& name,
                                                            const LightweightString<wchar_t>& serverID);
   // The projects folder of one user of the server space; empty when a name is unsafe.
   static LightweightString<wchar_t> getLocalProjectsLocation(const LightweightString<wchar_t>& name,
                                                              const LightweightString<wchar_t>& serverID,
                                                              const LightweightString<wchar_t>& user);
   // A scratch folder of the server space; empty when a name is unsafe.
   static LightweightString<wchar_t> getTempFolder(const LightweightString<wchar_t>& name,
                                                   const LightweightString<wchar_t>& serverID);

   // Every repository with stored server spaces, in name order.
   static std::vector<Repository> getRepositories();
   static std::vector<ServerSpace> getServerSpaces(const LightweightString<wchar_t>& name);
   // The stored server space of that id; one with an empty server id when there is none.
   static ServerSpace getServerSpaceDetails(const LightweightString<wchar_t>& name, const LightweightString<wchar_t>& serverID);
   // Stores the space (replacing the one of its server id); false when the names are unsafe.
   static bool setServerSpaceDetails(const LightweightString<wchar_t>& name, const ServerSpace& space);
   // Asks the component's server at the space's first address for its id and stores the
   // space under it (with its folder). Without an answer the space comes back with an empty
   // server id and nothing is stored; `refusal`, when given, then says why (the eLogInRC of
   // the component's canConnect, eLogInUnreachable when it gave none), and is 0 otherwise.
   static ServerSpace createServerSpace(iRemoteProjectSpace* component, const ServerSpace& space, int* refusal = nullptr);
   // Forgets the stored server space of that id (its folders are the caller's); false when
   // none was stored.
   static bool removeServerSpace(const LightweightString<wchar_t>& name, const LightweightString<wchar_t>& serverID);
   // Records the user (and password) with the server space, replacing one of that name;
   // credentials without a password keep none for the user.
   static bool saveUserDetails(const LightweightString<wchar_t>& name, const LightweightString<wchar_t>& serverID,
                               const Credentials& credentials);
   // Drops every kept password of the server space's users, who stay recorded. True when
   // none is left (also when there was none).
   static bool forgetPasswords(const LightweightString<wchar_t>& name, const LightweightString<wchar_t>& serverID);

   // What a remote space's folder says (path empty: the current project space).
   static LightweightString<wchar_t> getRepositoryNameFromProjectSpace(const LightweightString<wchar_t>& path);
   static LightweightString<wchar_t> getServerIDFromProjectSpace(const LightweightString<wchar_t>& path);
   static LightweightString<wchar_t> getUserFromProjectSpace(const LightweightString<wchar_t>& path);

   // The signed-in user's projects folder of a remote space (the guest's before a sign-in).
   static LightweightString<wchar_t> getLocalProjectsLocation(iRemoteProjectSpace* space);
   // Makes that folder and brings the space's projects into it: each project the space lists
   // (getProjects) that the folder lacks is made there, and its named values ("id") kept
   // (saveProjectMetadata). A listed project whose server id a project of the folder already
   // keeps (under another cookie) is that project: nothing is made for it. False when the
   // folder cannot be made.
   static bool updateProjectSpace(iRemoteProjectSpace* space, bool flag, const LoggerHandle& logger);
   // Records now as the time of the current project's last synchronisation with its space;
   // the time is trusted (getLastSyncTime) only when a full synchronisation kept the one before.
   static void updateLastSyncTime();
   // The same at the end of a full synchronisation whose listing the space answered: from then
   // on the time kept is trusted.
   static void updateLastFullSyncTime();
   // Forgets the current project's last synchronisation (its time reads 0 again).
   static void clearLastSyncTime();
   // What the space keeps of one of its projects beside the project: named values such as
   // "id" (the server's id of the project), in "RepositoryMetadata/<cookie>.txt" of the
   // projects folder given (outliving the project's own folder). None when nothing is kept.
   static Zb::OwnedAttribValuePairs getProjectMetadata(const LightweightString<wchar_t>& location, const Cookie& project);
   // The projects of the projects folder given whose own folders are there and that keep a
   // server id ("id"), with that id.
   static std::vector<std::pair<LightweightString<char>, Cookie>> getProjectServerIDs(const LightweightString<wchar_t>& location);
   // Keeps the summary's named values for its project in the signed-in user's projects
   // folder of the space (getLocalProjectsLocation); false when they cannot be written.
   static bool saveProjectMetadata(iRemoteProjectSpace* space, const Zb::ProjectSummary& summary);
   // Deletions made while signed out of the space: recorded ("RepositorySyncer::
   // recordOfflineDeletion" with the cookie's text; one line per cookie).
   static void recordOfflineDeletion(iRemoteProjectSpace* space, const Cookie& cookie);
   static void recordOfflineDeletions(iRemoteProjectSpace* space, const std::vector<Cookie>& cookies);
   // The current project's last synchronisation (seconds since the epoch); 0 never, and 0
   // when what is kept cannot be trusted (not a plain file, a link, damaged, of an earlier
   // form, kept by no full synchronisation, or a time ahead of now).
   static int64_t getLastSyncTime();
   // The version of each of the current project's server records as last taken here (the
   // space's own text for it, never compared with a clock), by a key naming the record; kept
   // in the project's folder ("RepositoryVersions.txt", one line "<key>=<version>" each,
   // written whole) so that a restart keeps them. A key with "=" or a line end, or a version
   // with a line end, is not kept. Read within StoredFile::eMetadata's bound and never through
   // a link: a file that cannot be read keeps none.
   using ServerVersions = std::map<std::string, std::string>;
   static ServerVersions getServerVersions();
   // Keeps these versions in place of those kept; false when they cannot be kept.
   static bool setServerVersions(const ServerVersions& versions);
   // What the person has been shown of the space's items, by a key naming each (its kind and
   // the space's id); kept as the versions are ("RepositorySeen.txt", one key a line).
   static std::set<std::string> getSeenItems();
   // Adds the keys to those kept; false when they cannot be kept.
   static bool addSeenItems(const std::set<std::string>& keys);
   // The person's changes to the current project's items that its space has not taken yet:
   // one mark per item, made here as the change is made (never a comparison of times), kept
   // in the project's folder ("RepositoryChanges.txt", written whole as the project's other
   // files are) so that a restart keeps it. Every change gets a newer generation; an unsent
   // mark (made signed out, or left by a refused publication) is settled only by a
   // publication of what it names.
   //
   // The file is read within a bound no project reaches and never through a link at it. One
   // that cannot be read is never written over: the next mark moves it (or the link) aside to
   // "RepositoryChanges.txt.unreadable-<n>". Marks the file cannot keep (it cannot be written,
   // or something other than a file stands in its place) are held in memory for the rest of
   // the process, seen by every reader and kept by the next write that succeeds; the person is
   // told once (a line to both logs, journalled as "RepositorySyncer::changesAtRisk") until the
   // file keeps its marks again. A generation in the file that is not plain digits, or is
   // past 2^62 (damaged), keeps its item marked at generation 1: no later one wraps to 0.
   //
   // A mark names what the person changed since the space last took the item: log
   // attributes by type, and whether markers changed; so only those go to the space, and the
   // rest of the item is the space's. A change that names no part (a new item, a document's
   // details, a mark kept by an earlier version) marks the whole item.
   struct ChangedParts
   {
      bool whole = true;
      bool markers = false;
      std::set<int32_t> fields; // log attribute types
   };
   struct LocalChange
   {
      uint64_t generation = 0; // 0: not marked
      bool unsent = false;
      ChangedParts parts;
   };
   // Marks the item changed (unsent: nothing is on its way to the space); an unsent mark stays
   // unsent, and the parts named join those of the mark. The mark made.
   static LocalChange markLocalChange(const Cookie& cookie, bool unsent, const ChangedParts& parts);
   // The same for a change of the whole item.
   static LocalChange markLocalChange(const Cookie& cookie, bool unsent);
   // Keeps the item marked unsent: what was sent of it did not arrive.
   static void markLocalChangeUnsent(const Cookie& cookie);
   static LocalChange getLocalChange(const Cookie& cookie);
   // What befell the marks of a project's changes: their file could not be read (it is kept
   // aside, never written over: the changes it marks may not reach the space), or could not
   // keep them (they are held only until the program ends). Told once per file, until it keeps
   // its marks again, to the handler set (the person's messages), on the thread that met it,
   // no lock held.
   enum class MarksTrouble { eUnreadable, eUnwritable };
   using MarksTroubleHandler = std::function<void(const LightweightString<wchar_t>& file, MarksTrouble trouble)>;
   static void setMarksTroubleHandler(MarksTroubleHandler handler);
   // The space took what the item held when the mark of that generation was the latest: the
   // mark goes unless the item changed again since, or (for a publication of part of the item,
   // whole false) the mark is unsent. True when it went.
   static bool settleLocalChange(const Cookie& cookie, uint64_t generation, bool whole);

   // The current project's logs marked changed here (markLocalChange), and the others; each a
   // list of cookies in cookie order.
   static Zb::Ptr<BinData> findUnsyncedLocalLogs();
   static Zb::Ptr<BinData> findSyncedLocalLogs();
   // The bins the user changed at or after the last synchronisation.
   static std::set<Cookie> findUnsyncedLocalGroups();

   // The loaded remote project space of a repository, and of a space's folder; null when none.
   static iRemoteProjectSpace* findRemoteProjectSpaceResource(const LightweightString<wchar_t>& name);
   static iRemoteProjectSpace* getResourceForRemoteProjectSpace(const LightweightString<wchar_t>& folder);

   // Makes a secret unreadable at a glance (not encryption: the file's access is the
   // protection) with the global setting "PasswordObscureKey"; deObscure gives back what
   // obscure was given under the same key, and empty for text that no obscure made.
   static LightweightString<char> obscure(const LightweightString<char>& text);
   static LightweightString<char> deObscure(const LightweightString<char>& text);
   // Texts kept in the owner-only file under a key (empty when none); setting the empty text
   // removes the key.
   static LightweightString<char> getStoredText(const LightweightString<char>& key);
   static bool setStoredText(const LightweightString<char>& key, const LightweightString<char>& text);

   // Whether the media spaces of the server space are mounted automatically, and unmounted
   // when the connection ends; both true unless set otherwise.
   static bool hasAutoMountableMediaSpaces(const LightweightString<wchar_t>& name, const LightweightString<wchar_t>& serverID);
   static bool hasAutoUnmountableMediaSpaces(const LightweightString<wchar_t>& name, const LightweightString<wchar_t>& serverID);
   static bool setAutoMountMediaSpaces(const LightweightString<wchar_t>& name, const LightweightString<wchar_t>& serverID,
                                       bool mount, bool unmount);

   // Whether text can be one folder name: not empty, not "." or "..", no separator or
   // control character.
   static bool isSafeFolderName(const LightweightString<wchar_t>& text);
};
