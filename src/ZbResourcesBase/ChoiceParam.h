/*
 * Adds a list of labelled integers to an unsigned parameter. Constraining, storing and notifying
 * are inherited, and the list takes no part in them.
 */
#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "ZbResourcesBase/Param.h"

#include <vector>

namespace GenericParam {

// A parameter whose value is one of a list of labelled integers; its text is the integer.
class ChoiceParam : public Param<unsigned int>
{
public:
   struct Choice
   {
      Choice() = default;
      Choice(const UIString& label, int value) : label_(label), value_(value) {}

      UIString label_;
      int value_ = 0;
   };

   // The value is held as unsigned, so -1 becomes 4294967295; it also becomes the default that
   // reset() restores.
   ChoiceParam(const UIString& legend, const LightweightString<char>& id, const UIString& tooltip, int value,
               const std::vector<Choice>& choices)
      : Param<unsigned int>(unsigned(value), id, legend, tooltip, "int"), choices_(choices)
   {
   }

   // The virtual bases start afresh, while the base copy registers on its own server.
   ChoiceParam(const ChoiceParam& other)
      : Zb::InternalRefCount(), iVirtual(), Param<unsigned int>(other), choices_(other.choices_)
   {
   }

   Zb::Ptr<iParam> clone() const override { return Zb::Ptr<iParam>(new ChoiceParam(*this)); }

   const std::vector<Choice>& getChoices() const { return choices_; }

private:
   std::vector<Choice> choices_;
};

} // namespace GenericParam
