#pragma once

#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "outside/importexport/ZbImport.h"
#include "outside/utility/CommandMapRec.h"
#include "outside/utility/iBackgroundTask.h"

// Runs imports: one per process (instance()). startImport queues the task on the user-
// interface background task queue, where it runs on the queue's worker.
class IMPORTEXPORT_API ImportController
{
public:
   static ImportController& instance();

   // Queues the task; false when the queue refuses it. Recorded as
   // "ImportController::startImport".
   bool startImport(const Zb::Ptr<iBackgroundTask>& task);
   // The framework's own quick and batch imports (journal lines).
   void startQuickImport(const ZbImport::RevealLocation& reveal);
   void startBatchImport();
   // The floating arrangement's import commands (journal lines).
   static void quickImport(const Cmd::Context& context);
   static void batchImport();

private:
   ImportController() = default;
};
