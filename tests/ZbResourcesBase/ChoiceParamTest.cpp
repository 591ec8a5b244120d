/*
 * Follows a ChoiceParam's value from the text it is set with to the handlers that hear of it, and
 * checks the number conversion this rests on. A new text passes through the constraints in the
 * order they were added, the result is stored as a number, and each change handler then gets the
 * id and the accepted value as text. Small constraint and handler classes make these steps
 * visible. The tests of the parameter start from a fresh licenceParam, whose value and default are
 * both 2, and keep their own pointer to a handler so that they can read what it recorded.
 */
#include "ZbResourcesBase/ChoiceParam.h"

#include "outside/utility/DataConvert.h"
#include "outside/utility/StringConversion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using GenericParam::ChoiceParam;
using GenericParam::iParam;

namespace {

// Remembers every change it is told of.
class RecordingHandler : public GenericParam::iValueChangeHandler
{
public:
   // Joins id and value into one string, so that comparing the list checks both of them as well as
   // the number and order of the calls.
   void handleValueChange(const LightweightString<char>& id, const LightweightString<wchar_t>& value) override
   {
      changes_.push_back(std::string(id.c_str()) + "=" + std::string(toUTF8(value).c_str()));
   }

   std::vector<std::string> changes_;
};

// Keeps values at or below a maximum.
class AtMost : public GenericParam::iValueConstraint
{
public:
   explicit AtMost(int maximum) : maximum_(maximum) {}

   // Constraints take and return text, so the number is converted both ways. With a maximum of 3,
   // "7" becomes "3" and "2" stays "2". Text that is no number is read as 0.
   LightweightString<wchar_t> constrain(const LightweightString<wchar_t>& proposed) const override
   {
      int value = 0;
      DataConvert::convert(proposed, value);
      LightweightString<wchar_t> text;
      DataConvert::convert(value > maximum_ ? maximum_ : value, text);
      return text;
   }

private:
   int maximum_;
};

// Turns every value into an even one, to show the order constraints run in.
class EvenUp : public GenericParam::iValueConstraint
{
public:
   LightweightString<wchar_t> constrain(const LightweightString<wchar_t>& proposed) const override
   {
      int value = 0;
      DataConvert::convert(proposed, value);
      LightweightString<wchar_t> text;
      // An odd value moves away from zero, because % keeps the sign: 3 + 1 gives 4, and -3 - 1
      // gives -4. An even value stays as it is.
      DataConvert::convert(value + value % 2, text);
      return text;
   }
};

// An ordinary object that knows nothing of the handler interface; a Listener calls its member
// function with the value already converted to int.
class Licence
{
public:
   void select(const LightweightString<char>& id, const int& value)
   {
      id_ = id.c_str();
      value_ = value;
   }

   std::string id_;
   // Stays -1 until select is called, so a call that never came cannot pass for a real value.
   int value_ = -1;
};

// The choices carry the values 1, 2 and 5, which differ from their positions: the choice at index
// 2 has the value 5. Tests therefore notice if an index is taken for a value.
Zb::Ptr<ChoiceParam> licenceParam()
{
   return Zb::Ptr<ChoiceParam>(new ChoiceParam(UIString(L"Licence"), "MDT License", UIString(L"Licence for new tracks"), 2,
                                               {ChoiceParam::Choice(UIString(L"Personal"), 1),
                                                ChoiceParam::Choice(UIString(L"Standard"), 2),
                                                ChoiceParam::Choice(UIString(L"Broadcast"), 5)}));
}

// Works through the interface, so it reads a parameter and its clone alike. The characters are
// copied into the returned string before the temporary UTF-8 text is destroyed.
std::string text(const iParam& param)
{
   return toUTF8(param.getValueAsString()).c_str();
}

} // namespace

TEST(ChoiceParam, StartsAtItsValueWithItsSettings)
{
   Zb::Ptr<ChoiceParam> param = licenceParam();

   EXPECT_EQ(text(*param), "2");
   EXPECT_STREQ(param->getValueType().c_str(), "int");
   EXPECT_STREQ(param->getID().c_str(), "MDT License");
   EXPECT_TRUE(param->getLegend().getString() == L"Licence");
   EXPECT_TRUE(param->getTooltip().getString() == L"Licence for new tracks");
   EXPECT_TRUE(param->isActive());
   EXPECT_EQ(param->getPresentationHints(), 0u);
   ASSERT_EQ(param->getChoices().size(), 3u);
   EXPECT_EQ(param->getChoices()[2].value_, 5);
   EXPECT_TRUE(param->getAttributes().empty());
}

TEST(ChoiceParam, ANewValueTellsEveryChangeHandlerTheIdAndText)
{
   Zb::Ptr<ChoiceParam> param = licenceParam();
   Zb::Ptr<RecordingHandler> first(new RecordingHandler());
   Zb::Ptr<RecordingHandler> second(new RecordingHandler());
   param->addChangeHandler(Zb::Ptr<GenericParam::iValueChangeHandler>(first));
   param->addChangeHandler(Zb::Ptr<GenericParam::iValueChangeHandler>(second));

   param->setValueFromString(L"5");

   EXPECT_EQ(param->getValue(), 5u);
   EXPECT_EQ(first->changes_, std::vector<std::string>{"MDT License=5"});
   EXPECT_EQ(second->changes_, std::vector<std::string>{"MDT License=5"});
}

TEST(ChoiceParam, ConstraintsRunInOrderBeforeTheValueIsStored)
{
   Zb::Ptr<ChoiceParam> param = licenceParam();
   Zb::Ptr<RecordingHandler> handler(new RecordingHandler());
   param->addChangeHandler(Zb::Ptr<GenericParam::iValueChangeHandler>(handler));
   param->addValueConstraint(Zb::Ptr<GenericParam::iValueConstraint>(new AtMost(3)));
   // The order decides the result: the other way round, 7 would become 8 and then 3. The 4 also
   // shows that an earlier constraint is not applied again after a later one.
   param->addValueConstraint(Zb::Ptr<GenericParam::iValueConstraint>(new EvenUp()));

   param->setValueFromString(L"7"); // 3, then 4

   EXPECT_EQ(param->getValue(), 4u);
   EXPECT_EQ(handler->changes_, std::vector<std::string>{"MDT License=4"}) << "handlers hear the accepted value";
}

TEST(ChoiceParam, ResetReturnsToTheDefaultOnlyWhenTheValueDiffers)
{
   Zb::Ptr<ChoiceParam> param = licenceParam();
   Zb::Ptr<RecordingHandler> handler(new RecordingHandler());
   param->addChangeHandler(Zb::Ptr<GenericParam::iValueChangeHandler>(handler));

   // reset returns whether it had to change the value. When it did, handlers are told as for any
   // other change, which is why the list below ends with the default.
   EXPECT_FALSE(param->reset());
   EXPECT_TRUE(handler->changes_.empty()) << "resetting at the default changes nothing";

   param->setValueFromString(L"1");
   EXPECT_TRUE(param->reset());
   EXPECT_EQ(param->getValue(), 2u);
   EXPECT_EQ(handler->changes_, (std::vector<std::string>{"MDT License=1", "MDT License=2"}));
}

TEST(ChoiceParam, EnforcingConstraintsTellsHandlersTheUnchangedValue)
{
   Zb::Ptr<ChoiceParam> param = licenceParam();
   param->setValueFromString(L"5");
   // Attached after the value was set to 5, so what it records can only come from
   // enforceConstraints. The limit is also added later than the value, and the stored 5 remains.
   Zb::Ptr<RecordingHandler> handler(new RecordingHandler());
   param->addChangeHandler(Zb::Ptr<GenericParam::iValueChangeHandler>(handler));
   param->addValueConstraint(Zb::Ptr<GenericParam::iValueConstraint>(new AtMost(3)));

   param->enforceConstraints();

   EXPECT_EQ(param->getValue(), 5u);
   EXPECT_EQ(handler->changes_, std::vector<std::string>{"MDT License=5"});
}

TEST(ChoiceParam, CloneHasValueChoicesAndConstraintsButNoHandlers)
{
   Zb::Ptr<ChoiceParam> param = licenceParam();
   Zb::Ptr<RecordingHandler> handler(new RecordingHandler());
   param->addChangeHandler(Zb::Ptr<GenericParam::iValueChangeHandler>(handler));
   param->addValueConstraint(Zb::Ptr<GenericParam::iValueConstraint>(new AtMost(3)));
   param->setValueFromString(L"1");
   param->setActive(false);
   param->setPresentationHints(8);
   // Setting the value to 1 was recorded above; emptying the list makes any later entry the result
   // of what follows.
   handler->changes_.clear();

   Zb::Ptr<iParam> clone = param->clone();
   // clone returns the interface type. The cast shows that the copy is a complete ChoiceParam and
   // gives access to its choices and default.
   auto* choice = dynamic_cast<ChoiceParam*>(clone.get());
   ASSERT_NE(choice, nullptr);
   EXPECT_EQ(text(*clone), "1");
   EXPECT_EQ(choice->getChoices().size(), 3u);
   // The value is 1 by now, so a default of 2 shows that clone carries the two separately.
   EXPECT_EQ(choice->getDefaultValue(), 2u);
   EXPECT_FALSE(clone->isActive());
   EXPECT_EQ(clone->getPresentationHints(), 8u);
   EXPECT_STREQ(clone->getID().c_str(), "MDT License");

   // The copied limit turns 9 into 3. That is not one of the choices 1, 2 and 5, yet it is stored:
   // setting a value does not check it against the choices.
   clone->setValueFromString(L"9");
   EXPECT_EQ(text(*clone), "3") << "the clone keeps the constraints";
   EXPECT_EQ(text(*param), "1") << "the clone's value is its own";
   EXPECT_TRUE(handler->changes_.empty()) << "the clone has no change handlers";

   param->setValueFromString(L"2");
   EXPECT_EQ(text(*clone), "3");
   EXPECT_EQ(handler->changes_, std::vector<std::string>{"MDT License=2"});
}

TEST(ChoiceParam, CloneOwnsItsAttributePairs)
{
   Zb::Ptr<ChoiceParam> param = licenceParam();
   param->getAttributes().push_back(Zb::AttribValuePair("group", "licence", '='));

   Zb::Ptr<iParam> clone = param->clone();
   auto* choice = dynamic_cast<ChoiceParam*>(clone.get());
   ASSERT_NE(choice, nullptr);
   ASSERT_EQ(choice->getAttributes().size(), 1u);
   EXPECT_STREQ(choice->getAttributes()[0].getValue().c_str(), "licence");

   // Changes both sides after the copy: the clone gains a pair and the original replaces one.
   // Neither may show on the other side, so the list and its pairs must both be separate.
   choice->getAttributes().push_back(Zb::AttribValuePair("order", "2", '='));
   param->getAttributes()[0] = Zb::AttribValuePair("group", "changed", '=');
   EXPECT_EQ(param->getAttributes().size(), 1u) << "a pair added to the clone stays with it";
   EXPECT_STREQ(choice->getAttributes()[0].getValue().c_str(), "licence") << "a change to the original stays with it";
}

TEST(ChoiceParam, AListenerHandsTheConvertedValueToItsObject)
{
   Zb::Ptr<ChoiceParam> param = licenceParam();
   Licence licence;
   // The listener gets the address of licence, so the object must still exist whenever a value is
   // set.
   param->addChangeHandler(Zb::Ptr<GenericParam::iValueChangeHandler>(
      new GenericParam::Listener<Licence, int>(&licence, &Licence::select)));

   param->setValueFromString(L"5");

   EXPECT_EQ(licence.id_, "MDT License");
   EXPECT_EQ(licence.value_, 5);
}

TEST(ChoiceParam, TextThatIsNoNumberGivesZero)
{
   Zb::Ptr<ChoiceParam> param = licenceParam();
   // The 0 replaces the starting 2, so unreadable text does not leave the old value in place, even
   // though 0 is not among the choices.
   param->setValueFromString(L"broadcast");
   EXPECT_EQ(param->getValue(), 0u);
}

TEST(DataConvert, ReadsWholeNumbersInRange)
{
   // Each text is read as both types, since the limits differ: 2147483648 is one too many for int
   // but fits unsigned. A number out of range gives 0 and is neither clamped nor wrapped, so -1
   // does not become 4294967295. Spaces around the number and a plus sign are accepted, while a
   // trailing letter spoils the whole text.
   struct Case
   {
      const wchar_t* text;
      int asInt;
      unsigned asUnsigned;
   };
   const Case cases[] = {
      {L"42", 42, 42u},
      {L" 7 ", 7, 7u},
      {L"+3", 3, 3u},
      {L"-1", -1, 0u},
      {L"-0", 0, 0u},
      {L"", 0, 0u},
      {L"12a", 0, 0u},
      {L"2147483647", 2147483647, 2147483647u},
      {L"-2147483648", INT32_MIN, 0u},
      {L"2147483648", 0, 2147483648u},
      {L"4294967295", 0, 4294967295u},
      {L"4294967296", 0, 0u},
      {L"99999999999999999999999", 0, 0u},
   };
   for (const Case& c : cases) {
      // Starting from 99 shows that a failed conversion writes 0 and does not leave the variable
      // alone.
      int i = 99;
      unsigned u = 99;
      DataConvert::convert(LightweightString<wchar_t>(c.text), i);
      DataConvert::convert(LightweightString<wchar_t>(c.text), u);
      EXPECT_EQ(i, c.asInt) << "int from \"" << toUTF8(c.text).c_str() << "\"";
      EXPECT_EQ(u, c.asUnsigned) << "unsigned from \"" << toUTF8(c.text).c_str() << "\"";
   }

   LightweightString<wchar_t> text;
   DataConvert::convert(4294967295u, text);
   EXPECT_TRUE(text == L"4294967295");
   // The smallest int has no positive counterpart in its type, so it cannot be written by negating
   // it first. Reusing text shows that the old contents are replaced.
   DataConvert::convert(INT32_MIN, text);
   EXPECT_TRUE(text == L"-2147483648");
}
