#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/PtrFwd.h"
#include "OS/iObject.h"
#include "misc/UIString.h"
#include "outside/utility/iValueChangeHandler.h"
#include "outside/utility/iValueConstraint.h"

namespace GenericParam {

// A setting a plug-in offers the editor, shown and edited as text.
class iParam : public iObject
{
public:
   ~iParam() override = default;

   virtual LightweightString<wchar_t> getValueAsString() const = 0;
   virtual void setValueFromString(const LightweightString<wchar_t>& text) = 0;
   // How the text reads ("int" for a choice).
   virtual LightweightString<char> getValueType() const = 0;
   virtual LightweightString<char> getID() const = 0;
   virtual const UIString& getLegend() const = 0;
   // Back to the default value: true when the value changed.
   virtual bool reset() = 0;
   virtual const UIString& getTooltip() const = 0;
   virtual bool isActive() const = 0;
   virtual void setActive(bool active) = 0;
   virtual void addChangeHandler(const Zb::Ptr<iValueChangeHandler>& handler) = 0;
   virtual void addValueConstraint(const Zb::Ptr<iValueConstraint>& constraint) = 0;
   virtual unsigned getPresentationHints() const = 0;
   virtual void setPresentationHints(unsigned hints) = 0;
   // A copy with the same value and settings and no change handlers.
   virtual Zb::Ptr<iParam> clone() const = 0;
   // Conditions the editor's settings panels read: active or visible only while parameter
   // name has value, or ordered below or above parameter name.
   virtual void isActiveIf(const LightweightString<char>& name, const LightweightString<wchar_t>& value) = 0;
   virtual void isLessThan(const LightweightString<char>& name) = 0;
   virtual void isGreaterThan(const LightweightString<char>& name) = 0;
   virtual void isVisibleIf(const LightweightString<char>& name, const LightweightString<wchar_t>& value) = 0;
   // Runs the current value past the constraints and tells the change handlers.
   virtual void enforceConstraints() = 0;
};

} // namespace GenericParam
