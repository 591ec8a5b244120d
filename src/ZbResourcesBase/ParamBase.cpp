/*
 * Keeps a parameter's change handlers, constraints and condition texts. Param<T> runs a proposed
 * value through the constraints before storing it, then passes the resulting text to the handlers.
 * Conditions are just recorded here, one of each kind, so a later call replaces the earlier one.
 */
#include "ZbResourcesBase/ParamBase.h"

namespace GenericParam {

void ParamBase::addChangeHandler(const Zb::Ptr<iValueChangeHandler>& handler)
{
   // Null is dropped here because the loop over the handlers calls each without a check.
   if (handler)
      changeHandlers_.push_back(handler);
}

void ParamBase::addValueConstraint(const Zb::Ptr<iValueConstraint>& constraint)
{
   if (constraint)
      constraints_.push_back(constraint);
}

void ParamBase::isActiveIf(const LightweightString<char>& name, const LightweightString<wchar_t>& value)
{
   activeIfName_ = name;
   activeIfValue_ = value;
}

void ParamBase::isLessThan(const LightweightString<char>& name)
{
   lessThanName_ = name;
}

void ParamBase::isGreaterThan(const LightweightString<char>& name)
{
   greaterThanName_ = name;
}

void ParamBase::isVisibleIf(const LightweightString<char>& name, const LightweightString<wchar_t>& value)
{
   visibleIfName_ = name;
   visibleIfValue_ = value;
}

LightweightString<wchar_t> ParamBase::requestValueChange(const LightweightString<wchar_t>& proposed) const
{
   LightweightString<wchar_t> accepted = proposed;
   // Each constraint receives the previous one's result, so order matters: for 15, capping at 10
   // then doubling gives 20, the reverse 10.
   for (const Zb::Ptr<iValueConstraint>& constraint : constraints_)
      accepted = constraint->constrain(accepted);
   return accepted;
}

void ParamBase::handleDataChange(const LightweightString<wchar_t>& value) const
{
   // A handler may add handlers while it is told; they hear the next change.
   const std::vector<Zb::Ptr<iValueChangeHandler>> handlers = changeHandlers_;
   for (const Zb::Ptr<iValueChangeHandler>& handler : handlers)
      handler->handleValueChange(id_, value);
}

} // namespace GenericParam
