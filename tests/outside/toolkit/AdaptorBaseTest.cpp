/*
 * Follows a value through an adaptor into a text box and back. Typing Enter makes the box send a
 * commit message to its parent, Owner, which passes message and sender to the adaptor; the adaptor
 * then offers the new text to requestSetNewDataValue. If that refuses, the box is given the stored
 * value again.
 */
#include "outside/toolkit/AdaptorBase.h"

#include "support/ToolkitFixture.h"
#include "outside/toolkit/TextBox.h"

#include "support/Text.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

using ZbTest::narrow;

// A value in memory that refuses the empty text.
class MemoryAdaptor : public ValAdaptorBase<LightweightString<char>>
{
public:
   LightweightString<char> getDataValue() override { return value; }
   bool requestSetNewDataValue(const LightweightString<char>& newValue, DataChangeType type) override
   {
      // Noted before the check, so a refused change is recorded too.
      lastChange = type;
      if (newValue.empty())
         return false;
      value = newValue;
      return true;
   }

   LightweightString<char> value;
   DataChangeType lastChange = eProgrammatic;
};

// The owner of a bound box: it passes its messages to the adaptor.
class Owner : public Glob
{
public:
   Owner() : Glob(300, 40) {}
   int handleEvent(Event& event) override
   {
      // The sender goes along because the adaptor answers only for the box it is attached to.
      if (event.type_ == eMessageEvent && adaptor)
         return adaptor->handleMsgForParent(event.message_, event.sender_);
      return 0;
   }
   Zb::Ptr<MemoryAdaptor> adaptor;
};

class AdaptorBaseTest : public ZbTest::ToolkitFixture
{};

TEST_F(AdaptorBaseTest, ABoundBoxShowsTheValueAndCommitsWhatTheUserTypes)
{
   auto* owner = new Owner;
   owner->adaptor = Zb::Ptr<MemoryAdaptor>(new MemoryAdaptor);
   owner->adaptor->value = "Déjà vu"; // UTF-8 in the value, wide text in the box
   GlobCreationInfo info(200, 20);
   info.parent = owner;
   auto box = std::make_unique<TextBox>(info);

   owner->adaptor->attach(box.get());
   EXPECT_EQ(box->getString(), LightweightString<wchar_t>(L"Déjà vu"));

   // Empties the box first, so the typed text replaces the old value instead of joining it.
   box->setString(UIString());
   box->type(L"Reel 7\r");
   EXPECT_EQ(owner->adaptor->value, LightweightString<char>("Reel 7"));
   EXPECT_EQ(owner->adaptor->lastChange, AdaptorBase::eWidgetCommitted);

   box->setString(UIString());
   box->type(L"\r");
   EXPECT_EQ(owner->adaptor->value, LightweightString<char>("Reel 7")) << "refused";
   EXPECT_EQ(narrow(box->getString()), "Reel 7") << "a refused text gives way to the value again";

   EXPECT_EQ(owner->adaptor->handleMsgForParent(AdaptorBase::commitMsg, owner), 0) << "only the bound box's commit";
   // The box is destroyed before its parent and while still attached, so the adaptor has to notice
   // by itself.
   box.reset();
   EXPECT_EQ(owner->adaptor->getWidget(), nullptr) << "the box has gone";
   owner->adaptor->forceWidgetUpdate(); // nothing to show in
}

} // namespace
