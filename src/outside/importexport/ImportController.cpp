/*
 * Hands import tasks to the user-interface background queue and records each request in the
 * journal. The quick and batch import calls leave only their journal line.
 */
#include "outside/importexport/ImportController.h"

#include "outside/utility/Journal.h"
#include "outside/utility/UIBackgroundTasksQueue.h"

ImportController& ImportController::instance()
{
   static ImportController controller;
   return controller;
}

bool ImportController::startImport(const Zb::Ptr<iBackgroundTask>& task)
{
   Journal::record("ImportController::startImport");
   // A null task gives false without reaching the queue, though the request is already recorded;
   // otherwise the queue's answer is returned.
   return task && UIBackgroundTasksQueue::instance()->queue(task, false);
}

void ImportController::startQuickImport(const ZbImport::RevealLocation& reveal)
{
   Journal::record("ImportController::startQuickImport", {reveal.getBin().asString().c_str()});
}

void ImportController::startBatchImport()
{
   Journal::record("ImportController::startBatchImport");
}

void ImportController::quickImport(const Cmd::Context&)
{
   Journal::record("ImportController::quickImport");
}

void ImportController::batchImport()
{
   Journal::record("ImportController::batchImport");
}
