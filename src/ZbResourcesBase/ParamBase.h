#pragma once

#include "OS/LightweightString.h"
#include "OS/PtrFwd.h"
#include "OS/ZbExport.h"
#include "OS/iObject.h"
#include "Zb/LightweightVector.h"
#include "ZbResourcesBase/iParam.h"
#include "misc/UIString.h"
#include "outside/utility/AttribValuePair.h"

#include <vector>

namespace GenericParam {

// The part of every parameter that does not depend on the value's type. The change-handler,
// constraint and condition operations belong to the utility services. Not guarded: a
// parameter is used from one thread at a time.
class UTILITY_API ParamBase : public iParam
{
public:
   ParamBase(const LightweightString<char>& id, const LightweightString<char>& valueType, const UIString& legend,
             const UIString& tooltip)
      : valueType_(valueType), id_(id), legend_(legend), tooltip_(tooltip)
   {
   }

   // A copy shares the constraints, has its own copy of the attribute pairs, and starts with
   // no change handlers and no conditions.
   ParamBase(const ParamBase& other)
      : Zb::InternalRefCount(), iVirtual(), iParam(), valueType_(other.valueType_), id_(other.id_),
        legend_(other.legend_), tooltip_(other.tooltip_), active_(other.active_), constraints_(other.constraints_),
        presentationHints_(other.presentationHints_)
   {
      for (const Zb::AttribValuePair& pair : other.attributes_)
         attributes_.push_back(pair);
   }
   ParamBase& operator=(const ParamBase&) = delete;

   LightweightString<char> getValueType() const override { return valueType_; }
   LightweightString<char> getID() const override { return id_; }
   const UIString& getLegend() const override { return legend_; }
   const UIString& getTooltip() const override { return tooltip_; }
   bool isActive() const override { return active_; }
   void setActive(bool active) override { active_ = active; }
   unsigned getPresentationHints() const override { return presentationHints_; }
   void setPresentationHints(unsigned hints) override { presentationHints_ = hints; }

   void addChangeHandler(const Zb::Ptr<iValueChangeHandler>& handler) override;
   void addValueConstraint(const Zb::Ptr<iValueConstraint>& constraint) override;
   void isActiveIf(const LightweightString<char>& name, const LightweightString<wchar_t>& value) override;
   void isLessThan(const LightweightString<char>& name) override;
   void isGreaterThan(const LightweightString<char>& name) override;
   void isVisibleIf(const LightweightString<char>& name, const LightweightString<wchar_t>& value) override;

   // Free-form settings of the parameter; the handle shares this parameter's list.
   LightweightVector<Zb::AttribValuePair> getAttributes() const { return attributes_; }

protected:
   // proposed run past every constraint, in order: the text the value may take.
   LightweightString<wchar_t> requestValueChange(const LightweightString<wchar_t>& proposed) const;
   // Tells every change handler, in order, of the value text.
   void handleDataChange(const LightweightString<wchar_t>& value) const;

private:
   LightweightString<char> valueType_;
   LightweightString<char> id_;
   UIString legend_;
   UIString tooltip_;
   bool active_ = true;
   std::vector<Zb::Ptr<iValueChangeHandler>> changeHandlers_;
   std::vector<Zb::Ptr<iValueConstraint>> constraints_;
   uint32_t presentationHints_ = 0;
   LightweightVector<Zb::AttribValuePair> attributes_;
   // Condition texts.
   LightweightString<char> activeIfName_;
   LightweightString<wchar_t> activeIfValue_;
   LightweightString<char> lessThanName_;
   LightweightString<char> greaterThanName_;
   LightweightString<char> visibleIfName_;
   LightweightString<wchar_t> visibleIfValue_;
};

} // namespace GenericParam
