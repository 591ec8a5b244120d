#pragma once

#include "outside/toolkit/Canvas.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/Glob.h"

#include <gtest/gtest.h>

namespace ZbTest {

// Each automation test starts and ends with no widgets and empty toolkit queues.
class AutomationFixture : public ::testing::Test
{
protected:
   static void deleteAllWidgets()
   {
      while (Canvas* c = glib_rootcanvas()->lastChild())
         delete canvas_to_glob(c);
   }
   void SetUp() override
   {
      deleteAllWidgets();
      Glib::resetForTesting();
   }
   void TearDown() override
   {
      deleteAllWidgets();
      Glib::resetForTesting();
   }
};

} // namespace ZbTest
