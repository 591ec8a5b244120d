#pragma once

#include "outside/toolkit/Canvas.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/Glob.h"
#include "outside/utility/Journal.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace ZbTest {

// Writes a 3 × 2 opaque red PNG.
inline void writeTestPng(const std::string& path)
{
   static const unsigned char png[] = {
      0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
      0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x9d, 0x74, 0x66, 0x1a, 0x00,
      0x00, 0x00, 0x11, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x86, 0x19,
      0x90, 0x39, 0x00, 0x9b, 0x7e, 0x0b, 0xf5, 0x72, 0xb0, 0xb9, 0x3c, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45,
      0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
   std::ofstream out(path, std::ios::binary);
   out.write(reinterpret_cast<const char*>(png), sizeof png);
}

// Deletes every top-level widget.
inline void deleteAllWidgets()
{
   while (Canvas* c = glib_rootcanvas()->lastChild())
      delete canvas_to_glob(c);
}

// A toolkit test starts with no widgets, empty queues, no handler and an empty journal.
inline void beginToolkitTest()
{
   deleteAllWidgets();
   Glib::resetForTesting();
   Journal::clear();
}

// A toolkit test ends with no widgets, empty queues and no handler.
inline void endToolkitTest()
{
   deleteAllWidgets();
   Glib::resetForTesting();
}

// Each test starts and ends as a toolkit test; a fixture of more calls the two functions
// from its own set-up and tear-down instead of deriving from this one.
class ToolkitFixture : public ::testing::Test
{
protected:
   void SetUp() override { beginToolkitTest(); }
   void TearDown() override { endToolkitTest(); }
};

} // namespace ZbTest
