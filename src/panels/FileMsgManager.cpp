#include "panels/FileMsgManager.h"

#include "OS/DirectoryNames.h"
#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "Zb/Notifier.h"
#include "outside/editing/Edit.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/toolkit/Event.h"
#include "outside/toolkit/EventTimeServer.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/utility/AppPaths.h"
#include "outside/utility/FilespecUtils.h"
#include "outside/utility/GlobalConfig.h"
#include "outside/utility/Journal.h"
#include "outside/utility/StringConversion.h"
#include "panels/netmsg.h"
#include "uif/shell/AppSettings.h"

FileMsgManager* FileMsgManager::theManager_ = nullptr;

bool FileMsgManager::start()
{
   Journal::record("FileMsgManager::start");
   if (!theManager_)
      theManager_ = new FileMsgManager;
   Shutdown::addCallback(&FileMsgManager::shutdown, 100);
   return true;
}

void FileMsgManager::shutdown(Shutdown::eExitType)
{
   delete theManager_;
   theManager_ = nullptr;
}

FileMsgManager::FileMsgManager()
{
   auto call = Zb::Ptr<iCallbackBase<int, NotifyMsg>>(
      new MethodCallback<FileMsgManager, NotifyMsg, int>(this, &FileMsgManager::handleProjectEntry));
   guards_.push_back(EditManager::registerNotification(
      Zb::Ptr<iCallbackBase<int, NotifyMsg>>(
         new UIThreadCallback<NotifyMsg>(call, false, EventHandlerExistenceCheck(idStamp()))),
      EditManager::projChangedMsgType_));
}

FileMsgManager::~FileMsgManager()
{
   guards_.clear();
   if (polling_)
      EventTimeServer::deregisterForTimeEvents(this);
}

int FileMsgManager::handleProjectEntry(const NotifyMsg&)
{
   if (polling_) {
      EventTimeServer::deregisterForTimeEvents(this);
      polling_ = false;
   }
   if (EditManager::inLobby()) {
      folder_ = LightweightString<wchar_t>();
      pattern_ = LightweightString<wchar_t>();
      return 0;
   }
   // The cookie comes from the project's own records; joined so that a base folder without
   // its trailing separator still gives a path inside it.
   const LightweightString<wchar_t> project =
      joinPaths(getProjectsBaseDirectory(), EditManager::getCurrentProjectID().asWString());
   folder_ = joinPaths(project, L"Messages");
   pattern_ = joinPaths(folder_, LightweightString<wchar_t>(L"*.") + FileMessage::fileExtension_);
   if (ProjectSpacesManager::machineIsInNetworkMode()) {
      EventTimeServer::registerForTimeEvents(this);
      polling_ = true;
   } else {
      processMessages();
   }
   return 0;
}

int FileMsgManager::handleEvent(Event& event)
{
   if (event.type_ != eTimeTick)
      return 0;
   if (!haveLastCheck_) {
      lastCheck_ = event.time_;
      haveLastCheck_ = true;
   }
   if (event.time_ - lastCheck_ > kPollMs) {
      if (poll_get_mode() != 4)
         processMessages();
      lastCheck_ = event.time_;
   }
   return 0;
}

unsigned FileMsgManager::messagesPerPass()
{
   const int most = config_int(AppSettings::kInboxMessagesPerPass, int(kDefaultMessagesPerPass));
   return most > 0 ? unsigned(most) : kDefaultMessagesPerPass;
}

bool FileMsgManager::checkForMessages()
{
   iFileManager* files = OS()->fileMgr();
   if (folder_.empty() || !files->fileExists(folder_))
      return !pending_.empty();
   // A pass reads a bounded number of files, the first in the file system's order; the
   // rest wait for the next passes.
   const unsigned most = messagesPerPass();
   std::vector<iFileManager::DirectoryItem> items;
   getDirectoryNames(pattern_, items, true, false, most);
   moreWaiting_ = items.size() >= most;
   for (const iFileManager::DirectoryItem& item : items) {
      const LightweightString<wchar_t> path = joinPaths(folder_, item.name);
      FileMessage message(toUTF8(item.name), path);
      // A file that cannot be deleted is read again at the next pass, and shown then.
      if (files->deleteFile(path) && message.isValid())
         pending_.push_back(message);
   }
   return !pending_.empty();
}

void FileMsgManager::processMessages()
{
   moreWaiting_ = false;
   const bool any = checkForMessages();
   // Outside network mode the folder is looked at on entering a project only: a pass that met
   // its bound goes on at the polling pace until the folder is taken.
   if (!folder_.empty() && !ProjectSpacesManager::machineIsInNetworkMode()) {
      if (moreWaiting_ && !polling_) {
         EventTimeServer::registerForTimeEvents(this);
         polling_ = true;
      } else if (!moreWaiting_ && polling_) {
         EventTimeServer::deregisterForTimeEvents(this);
         polling_ = false;
      }
   }
   if (!any)
      return;
   for (const FileMessage& message : pending_) {
      if (message.getKind() != 2)
         continue;
      for (const Cookie& item : message.getItems()) {
         if (item.kind() != Cookie::eEdit)
            continue;
         // Only an edit of the current project is touched.
         if (!OS()->fileMgr()->fileExists(EditManager::getFilenameForCookie(item)))
            continue;
         EditManager::updateProjdbRec(item);
         EditPtr edit;
         edit.i_open(item, eOpenNormal);
         if (edit && edit->get_original_material())
            add_files_for_edit(item);
         edit.i_close();
      }
   }
   FileMessageDisplayer::create();
   FileMessageDisplayer::addMessages(pending_);
   FileMessageDisplayer::display();
   pending_.clear();
}
