// Dead keys and compose sequences through the X compose tables of a locale.

#include "platform/AppKit/X11Compose.h"

#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <string>
#include <vector>

namespace {

// What each keysym of a sequence gives: "pass", "held", or the text it composed.
std::vector<std::u32string> typed(X11Compose& compose, const std::vector<uint32_t>& keysyms)
{
   std::vector<std::u32string> out;
   for (const uint32_t keysym : keysyms)
      switch (compose.feed(keysym)) {
      case X11Compose::Result::Pass:
         out.push_back(U"pass");
         break;
      case X11Compose::Result::Held:
         out.push_back(U"held");
         break;
      case X11Compose::Result::Composed:
         out.push_back(compose.text());
         break;
      }
   return out;
}

using Steps = std::vector<std::u32string>;

TEST(X11Compose, DeadKeysAndComposeSequencesTypeTheirLetterInEveryLocaleTried)
{
   struct Case
   {
      std::vector<uint32_t> keysyms;
      Steps expected;
   };
   const Case cases[] = {
      {{XKB_KEY_dead_acute, XKB_KEY_e}, {U"held", U"é"}},
      {{XKB_KEY_dead_tilde, XKB_KEY_n}, {U"held", U"ñ"}},
      {{XKB_KEY_dead_diaeresis, XKB_KEY_u}, {U"held", U"ü"}},
      {{XKB_KEY_dead_acute, XKB_KEY_E}, {U"held", U"É"}},
      // Shift is ignored within a sequence.
      {{XKB_KEY_dead_acute, XKB_KEY_Shift_L, XKB_KEY_E}, {U"held", U"pass", U"É"}},
      {{XKB_KEY_Multi_key, XKB_KEY_apostrophe, XKB_KEY_e}, {U"held", U"held", U"é"}},
      // A key that fits no sequence ends it and goes with it; the next key types again.
      {{XKB_KEY_dead_acute, XKB_KEY_q, XKB_KEY_a}, {U"held", U"held", U"pass"}},
      {{XKB_KEY_a, XKB_KEY_BackSpace}, {U"pass", U"pass"}},
   };
   // The user's locale; one with no table of its own falls back; the C locale's table.
   for (const char* locale : {"en_US.UTF-8", "xx_XX.UTF-8", "C"}) {
      const std::unique_ptr<X11Compose> compose = X11Compose::make(locale);
      ASSERT_TRUE(compose) << locale;
      for (const Case& c : cases) {
         EXPECT_EQ(typed(*compose, c.keysyms), c.expected) << locale << ", sequence starting " << c.keysyms.front();
      }
   }
}

TEST(X11Compose, ResetForgetsASequenceInProgress)
{
   const std::unique_ptr<X11Compose> compose = X11Compose::make("en_US.UTF-8");
   ASSERT_TRUE(compose);
   EXPECT_EQ(typed(*compose, {XKB_KEY_dead_acute}), Steps{U"held"});
   compose->reset();
   EXPECT_EQ(typed(*compose, {XKB_KEY_e}), Steps{U"pass"});
}

} // namespace
