/*
 * Connects the Sarn module to the host program. zbPluginInstance hands out the single
 * DeviceDriver; postLoadInitialization then registers the components, the logging command and the
 * job builders, and preUnloadDeinitialization takes them down again. The loaded_ flag links these
 * steps: it is set last on loading and cleared first on unloading. The rest are the small activity
 * tests and factories that the registered parts rely on.
 */
#include "zbd/Sarn/zbd_main.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "OS/iThreadAtomics.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/utility/CommandMap.h"
#include "outside/utility/EditorPreferences.h"
#include "zbd/Sarn/assets/SarnExporters.h"
#include "zbd/Sarn/repository/RemoteProjectSpace.h"
#include "zbd/Sarn/server/PermissionsManager.h"
#include "zbd/Sarn/server/SarnConnection.h"
#include "zbd/Sarn/server/SoftwareUpdateChecker.h"
#include "zbd/Sarn/system/AutomationJobs.h"
#include "zbd/Sarn/system/ServerJobQueue.h"
#include "zbd/Sarn/system/transfer/TransferJobs.h"
#include "zbd/Sarn/system/scan/ScanJobs.h"
#include "zbd/Sarn/system/transfer/PartialTransferJob.h"
#include "zbd/Sarn/system/transfer/TransferJobs.h"

#include <cstdio>

namespace {

int32_t nextTlsSlot_ = 0;

// How long unloading waits for "Sarn Tasks" to finish its tasks.
const unsigned kUnloadWaitMs = 60000;

// The export group of the Sarn formats.
const int32_t kSarnFormatGroup = 4;

} // namespace

namespace ZbSarn {

DeviceDriver::DeviceDriver() : ZbDeviceDriverBase(1, ZB_BUILD_VERSION, "Cobaltrine Sarn Interfaces")
{
}

void DeviceDriver::addComponent(ZbComponentBase* component)
{
   components_.push_back(component);
}

void DeviceDriver::postLoadInitialization()
{
   // In any other edition nothing is registered and loaded_ stays false, so unloading has nothing
   // to do either.
   if (OS()->fileMgr()->getAppDescription() != L"SARN Fable")
      return;
   prefs().removePreference("Max V Tracks");
   prefs().removePreference("Max A Tracks");
   GlobManager::registerUiComponentType("WelcomePanel", lobbyLoader, true);

   // Held counted: the repository's tasks hold it too, and the last holder deletes it.
   repository_ = Zb::Ptr<RemoteProjectSpace>(new RemoteProjectSpace);
   // The component list gets a plain pointer while repository_ keeps a counted reference of its
   // own, which is dropped only after the components are closed down.
   addComponent(repository_.get());
   CommandMap::instance()->registerCommand(CommandMapRec("ToggleSarnServerLogging",
                                                         Cmd::Function(&MediaRepository::toggleServerLogging),
                                                         Cmd::Presentation(UIString(999999), UIString(999999)), 2, MapItem()));
   addComponent(new QCChecker);
   addComponent(new SoftwareUpdateChecker);

   // Each builder is registered under the name of its job type; a job type added to the module
   // needs its own line here.
   ServerJobQueue& jobs = ServerJobQueue::instance();
   jobs.registerJobBuilder("ScanMediaSpace", ScanMediaSpaceJob::build);
   jobs.registerJobBuilder("ScanAsset", ScanAssetJob::build);
   jobs.registerJobBuilder("TransferMedia", TransferMediaJob::build);
   jobs.registerJobBuilder("Automation", AutomationJobBase::build);
   jobs.registerJobBuilder("PartialTransfer", PartialTransferJob::build);
   jobs.registerJobBuilder("TransferFolder", TransferFolderJob::build);

   addComponent(
      new SarnExporterFactory<SarnSequenceExporter>(ZbExport::FormatDescription(UIString(L"SARN"), "SarnSeq", kSarnFormatGroup)));
   addComponent(new SarnDragDropExporter);
   addComponent(new PermissionsManager);
   // Set only after every registration has succeeded, as zbPluginInstance reports it and unloading
   // depends on it.
   loaded_ = true;
}

void DeviceDriver::preUnloadDeinitialization()
{
   if (!loaded_)
      return;
   // Cleared before the work starts, so a repeated call returns at the test above.
   loaded_ = false;
   // Tasks of "Sarn Tasks" run module code: they finish before the module goes.
   if (const Zb::Ptr<TaskQueue>& tasks = Connection::instance()->getTaskQueue())
      tasks->waitForIdle(kUnloadWaitMs);
   // The components go first, while repository_ still holds the object they may use. An exception
   // is reported and kept here so that it does not escape into the host's unloading.
   try {
      closedown();
      repository_ = Zb::Ptr<RemoteProjectSpace>();
   } catch (...) {
      std::puts("Exception freeing zbd_main resources");
   }
}

} // namespace ZbSarn

QCChecker::QCChecker() : ZbResourceTypeBase("Sarn::QCChecker", makeKind("SRQC"), 999)
{
}

bool QCChecker::isActive()
{
   return ZbSarn::Connection::isSarnProjectSpace();
}

template <class T>
bool SarnExporterFactory<T>::isEnabled()
{
   // Looks only at the kind of project space, so the exporter can be offered while the server is
   // not connected; isAvailable adds that condition.
   return ProjectSpacesManager::getCurrentProjectSpaceType() == ProjectSpacesManager::eRemote;
}

template <class T>
bool SarnExporterFactory<T>::isAvailable()
{
   return ZbSarn::Connection::isSarnProjectSpace() && ZbSarn::Connection::instance()->isConnected();
}

// The member functions are defined in this file and not in the header, so each exporter type used
// with the factory needs such a line, or its methods are missing at link time.
template class SarnExporterFactory<SarnSequenceExporter>;

Glob* lobbyLoader(GlobCreationInfo*)
{
   return GlobManager::createGlob("Lobby", 0, 0);
}

uint32_t getTlsSlot()
{
   return uint32_t(OS()->threadAtomics()->safeInc(&nextTlsSlot_));
}

bool zbPluginInstance(ZbPluginBase** out)
{
   // Built once, thread-safely, and destroyed at process exit.
   static ZbSarn::DeviceDriver driver;
   *out = &driver;
   // The object is handed out even when this is false, as on the first call, because
   // postLoadInitialization can only run on an object that already exists.
   return driver.isLoaded();
}
