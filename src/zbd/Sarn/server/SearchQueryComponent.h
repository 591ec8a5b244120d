#pragma once

#include "OS/LightweightString.h"
#include "edit/iMediaFileRepository.h"
#include "outside/editing/LogAttribute.h"
#include "outside/utility/DateRange.h"
#include "outside/utility/JSON.h"

namespace ZbSarn {

// One clause of a server search: one log attribute and one text criterion, written as one
// JSON object {"field": {"group", "<kind>": name, "type"}, "match", "search"}. Filled by the
// constructor and never changed; clauses are never read back.
class SearchQueryComponent : public JSON::iPersistable
{
public:
   SearchQueryComponent(const LogAttribute& attribute, const TextSearch::Criterion& criterion,
                        iMediaFileRepository::eRemoteAssetType assetType);

   // Adds the clause as one unnamed object to the builder's current array.
   void write(JSON::Builder& builder) const override;
   bool read(const Zb::Ptr<JSON::Element>& element) override;

   static LightweightString<wchar_t> getSearchGroup(int assetType);
   static LightweightString<wchar_t> getSearchGroup(int assetType, const LogAttribute& attribute);
   // The server's field for a log attribute when searching assets of assetType: a fixed
   // name for the standard attributes, else the custom field's db key or the internal name.
   static LightweightString<wchar_t> getSearchFieldName(const LogAttribute& attribute, int assetType);
   static LightweightString<wchar_t> getSearchMatchMethod(const LogAttribute& attribute, const TextSearch::Criterion& criterion);
   static LightweightString<wchar_t> getSearchText(const LogAttribute& attribute, const TextSearch::Criterion& criterion);
   static LightweightString<wchar_t> getValueType(const LogAttribute& attribute);

   const LightweightString<wchar_t>& group() const { return group_; }
   const LightweightString<wchar_t>& match() const { return match_; }
   const LightweightString<wchar_t>& valueType() const { return valueType_; }
   const LightweightString<char>& fieldKind() const { return fieldKind_; }
   const LightweightString<wchar_t>& fieldName() const { return fieldName_; }
   const LightweightString<wchar_t>& searchText() const { return searchText_; }

private:
   LogAttribute attribute_;
   LightweightString<wchar_t> group_;
   LightweightString<wchar_t> match_;
   LightweightString<wchar_t> valueType_;
   LightweightString<char> fieldKind_;
   LightweightString<wchar_t> fieldName_;
   LightweightString<wchar_t> searchText_;
};

} // namespace ZbSarn
