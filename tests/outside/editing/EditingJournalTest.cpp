/*
 * Calls the savers of several managers, then edit_init and revealLogInBinView, and compares the
 * lines they leave in the Journal with one exact list, order included. The Journal is shared by
 * all of them, so it is cleared before the first call.
 */
#include "outside/editing/AssetAssociationGroupManager.h"
#include "outside/editing/BinManager.h"
#include "outside/editing/DocumentManager.h"
#include "outside/editing/EditInit.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/RackManager.h"
#include "outside/editing/VobManager.h"
#include "outside/utility/Journal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(EditingJournal, TheSaversRecordEachCallInOrder)
{
   Journal::clear();
   EditManager::flushChanges(false);
   BinManager::instance()->saveAll();
   BinManager::instance()->saveAll();
   RackManager::instance()->saveAll();
   DocumentManager::instance()->saveAll();
   AssetAssociationGroupManager::instance()->flushChanges();
   edit_init();
   revealLogInBinView(Cookie('E', 0x1f0), true);

   // BinManager::instance() is called twice but appears once, ahead of both saveAll lines. The
   // cookie shows as its kind followed by eight hex digits, so 'E' with 0x1f0 reads E00001f0.
   const std::vector<std::string> expected = {
      "EditManager::flushChanges(false)",
      "BinManager::instance",
      "BinManager::saveAll",
      "BinManager::saveAll",
      "RackManager::instance",
      "RackManager::saveAll",
      "DocumentManager::instance",
      "DocumentManager::saveAll",
      "AssetAssociationGroupManager::instance",
      "AssetAssociationGroupManager::flushChanges",
      "edit_init",
      "revealLogInBinView(E00001f0, true)",
   };
   EXPECT_EQ(Journal::lines(), expected);
   EXPECT_FALSE(VobManager::totalDurationBySelection_) << "off until set";
}
