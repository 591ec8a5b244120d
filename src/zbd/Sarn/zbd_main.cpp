#include "zbd/Sarn/zbd_main.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "OS/iThreadAtomics.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/utility/EditorPreferences.h"
#include "zbd/Sarn/assets/SarnExporters.h"
#include "zbd/Sarn/repository/RemoteProjectSpace.h"
#include "zbd/Sarn/server/PermissionsManager.h"
#include "zbd/Sarn/server/SarnConnection.h"
#include "zbd/Sarn/server/SoftwareUpdateChecker.h"
#include "zbd/Sarn/system/ServerJobQueue.h"

#include <cstdio>

namespace {

int32_t nextTlsSlot_ = 0;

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
   if (OS()->fileMgr()->getAppDescription() != L"SARN Fable")
      return;
   prefs().removePreference("Max V Tracks");
   prefs().removePreference("Max A Tracks");
   GlobManager::registerUiComponentType("WelcomePanel", lobbyLoader, true);

   addComponent(new RemoteProjectSpace);
   addComponent(new QCChecker);
   addComponent(new SoftwareUpdateChecker);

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
   loaded_ = true;
}

void DeviceDriver::preUnloadDeinitialization()
{
   if (!loaded_)
      return;
   loaded_ = false;
   try {
      closedown();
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
   return ProjectSpacesManager::getCurrentProjectSpaceType() == ProjectSpacesManager::eRemote;
}

template <class T>
bool SarnExporterFactory<T>::isAvailable()
{
   return ZbSarn::Connection::isSarnProjectSpace() && ZbSarn::Connection::instance()->isConnected();
}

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
   return driver.isLoaded();
}
