/*
 * Translates one log attribute and one text criterion into a condition of the server's search
 * query. The constructor settles the parts through the static helpers below, telling custom fields
 * from fixed ones by a non-empty database key, and write() then emits them. getSearchMatchMethod
 * and getSearchText interpret the same criterion text separately, so a special case changed in one
 * needs its counterpart in the other. getSearchFieldName also names the sort field for
 * Server::performSearchRange.
 */
#include "zbd/Sarn/server/SearchQueryComponent.h"

#include "misc/ResourceStrings.h"
#include "outside/toolkit/ToolkitTexts.h"
#include "outside/utility/StringConversion.h"
#include "zbd/Sarn/server/SarnConnection.h"

#include <cstdio>

namespace ZbSarn {

namespace {

// Attribute types handled by number.
enum : int32_t
{
   kName = 1,
   kCreated = 2,
   kModified = 3,
   kScene = 4,
   kComment = 7,
   kFrameRate = 18,
   kLocation = 19,
   kStartTime = 20,
   kEndTime = 21,
   kDuration = 22,
   kTape = 23,
   kVideoCodec = 28,
   kFormat = 45,
   kTake = 51,
   kHasProxy = 58,
   kProject = 60,
   kStatus = 61
};

// Field types are character codes; for these three the match is chosen by reading the criterion's
// text as a DateRange.
bool isDateField(int32_t fieldType)
{
   return fieldType == 'D' || fieldType == 'M' || fieldType == 'd';
}

LightweightString<char> dbKeyOf(const LogAttribute& attribute)
{
   return Connection::instance()->getCustomMetadataDbKey(attribute.getInternalName());
}

} // namespace

SearchQueryComponent::SearchQueryComponent(const LogAttribute& attribute, const TextSearch::Criterion& criterion,
                                           iMediaFileRepository::eRemoteAssetType assetType)
   : attribute_(attribute)
{
   // A custom field is searched in the group SEARCH_ASSETS whatever the asset type; for a fixed
   // one the group depends on both the asset type and the attribute.
   if (!dbKeyOf(attribute).empty()) {
      group_ = L"SEARCH_ASSETS";
      fieldKind_ = "custom_field";
   } else {
      group_ = getSearchGroup(assetType, attribute);
      fieldKind_ = "fixed_field";
   }
   fieldName_ = getSearchFieldName(attribute, assetType);
   match_ = getSearchMatchMethod(attribute, criterion);
   searchText_ = getSearchText(attribute, criterion);
   valueType_ = getValueType(attribute);
}

// Writes one nameless object, such as a field of group SEARCH_FILES and fixed_field FRAME_RATE,
// with match EQUAL_TO and search 25; an empty group or value type is left out.
void SearchQueryComponent::write(JSON::Builder& builder) const
{
   builder.startChild("");
   builder.startChild("field");
   if (!group_.empty())
      builder.add("group", group_);
   builder.add(fieldKind_.c_str(), fieldName_);
   if (!valueType_.empty())
      builder.add("type", valueType_);
   builder.endChild();
   builder.add("match", match_);
   // The search value goes out as a number for an 'n' field, with 0 as the fallback for text that
   // is no number.
   if (attribute_.getFieldType() == 'n')
      builder.add("search", int32_t(Zb::IntFromWString(searchText_, 0)));
   else
      builder.add("search", searchText_);
   builder.endChild();
}

bool SearchQueryComponent::read(const Zb::Ptr<JSON::Element>&)
{
   return false;
}

LightweightString<wchar_t> SearchQueryComponent::getSearchGroup(int assetType)
{
   switch (assetType) {
   case iMediaFileRepository::eClip:
      return L"SEARCH_CLIPS";
   case iMediaFileRepository::eSequence:
      return L"SEARCH_SEQUENCES";
   case iMediaFileRepository::eSubClip:
      return L"SEARCH_SUBCLIPS";
   case iMediaFileRepository::eFile:
      return L"SEARCH_FILES";
   case iMediaFileRepository::eImage:
      return L"SEARCH_IMAGES";
   default:
      return LightweightString<wchar_t>();
   }
}

LightweightString<wchar_t> SearchQueryComponent::getSearchGroup(int assetType, const LogAttribute& attribute)
{
   // These attributes are searched among files even for another asset type: a clip search on type
   // 18 gets SEARCH_FILES, not SEARCH_CLIPS.
   switch (int32_t(attribute.getType())) {
   case kFrameRate:
   case kVideoCodec:
   case kFormat:
   case kHasProxy:
   case kStatus:
      return L"SEARCH_FILES";
   default:
      return getSearchGroup(assetType);
   }
}

LightweightString<wchar_t> SearchQueryComponent::getSearchFieldName(const LogAttribute& attribute, int assetType)
{
   switch (int32_t(attribute.getType())) {
   case kName:
      if (assetType == iMediaFileRepository::eClip || assetType == iMediaFileRepository::eSubClip)
         return L"CLIPNAME";
      if (assetType == iMediaFileRepository::eFile || assetType == iMediaFileRepository::eImage)
         return L"FILENAME";
      return LightweightString<wchar_t>();
   case kCreated:
      return L"CREATED";
   case kModified:
      return L"MODIFIED";
   case kScene:
      return L"SCENE";
   case kComment:
      return assetType == iMediaFileRepository::eClip ? L"COMMENTS" : L"LOG_COMMENT";
   case kFrameRate:
      return L"FRAME_RATE";
   case kLocation:
      return L"MEDIA_SPACES_NAMES";
   case kStartTime:
      return L"CLIP_START_TIME";
   case kEndTime:
      return L"CLIP_END_TIME";
   case kDuration:
      return L"CLIP_DURATION";
   case kTape:
      return L"TAPE";
   case kVideoCodec:
      return L"VIDEO_CODEC_TYPE";
   case kFormat:
      return L"FRAME_HEIGHT";
   case kTake:
      return L"TAKE";
   case kHasProxy:
      return L"HAS_A_PROXY";
   case kProject:
      return L"PROJECT";
   case kStatus:
      return L"STATUS";
   default: {
      // For a type not listed above, the configured database key is the name, or the attribute's
      // internal name where there is no key.
      const LightweightString<char> dbKey = dbKeyOf(attribute);
      return fromUTF8(dbKey.empty() ? attribute.getInternalName() : dbKey);
   }
   }
}

// The order of the tests matters: the attribute's type and field type are looked at before the
// criterion's own match_, which decides last.
LightweightString<wchar_t> SearchQueryComponent::getSearchMatchMethod(const LogAttribute& attribute,
                                                                      const TextSearch::Criterion& criterion)
{
   const int32_t type = attribute.getType();
   if (type == kHasProxy)
      return L"EQUAL_TO";
   if (type == kFormat) {
      // Pairs with the heights in getSearchText: "SD" becomes less than 577, "HD 720" equal to
      // 720, "HD 1080" equal to 1080, and a text such as "UHD" greater than 1080.
      if (criterion.text_ == "SD")
         return L"LESS_THAN";
      return criterion.text_.startsWith("HD") ? L"EQUAL_TO" : L"GREATER_THAN";
   }
   const int32_t fieldType = attribute.getFieldType();
   if (isDateField(fieldType)) {
      // A text of none of these three date kinds leaves the switch and is matched like plain text
      // below.
      switch (DateRange(fromUTF8(criterion.text_)).kind_) {
      case DateRange::eOn:
         return L"EQUAL_TO";
      case DateRange::eBefore:
         return L"EARLIER_THAN";
      case DateRange::eAfter:
         return L"LATER_THAN";
      default:
         break;
      }
   } else if (fieldType == 'b' || (fieldType == 'w' && !attribute.getAllowedValues().empty())) {
      return L"EQUAL_TO";
   }
   // An empty text or a lone "*" overrides match_, so a criterion set to eEqualTo with no text
   // still becomes BEGINS_WITH.
   if (criterion.text_.empty() || criterion.text_ == "*")
      return L"BEGINS_WITH";
   switch (criterion.match_) {
   case TextSearch::Criterion::eBeginsWith:
      return L"BEGINS_WITH";
   case TextSearch::Criterion::eEndsWith:
      return L"ENDS_WITH";
   case TextSearch::Criterion::eEqualTo:
      return L"EQUAL_TO";
   case TextSearch::Criterion::eLessThan:
      return L"LESS_THAN";
   case TextSearch::Criterion::eGreaterThan:
      return L"GREATER_THAN";
   case TextSearch::Criterion::eDoesNotContain:
      return L"DOES_NOT_CONTAIN";
   case TextSearch::Criterion::eIsNotEqualTo:
      return L"IS_NOT_EQUAL_TO";
   default:
      return L"CONTAINS";
   }
}

LightweightString<wchar_t> SearchQueryComponent::getSearchText(const LogAttribute& attribute,
                                                               const TextSearch::Criterion& criterion)
{
   const LightweightString<wchar_t> text = fromUTF8(criterion.text_);
   const int32_t type = attribute.getType();
   if (type == kFormat) {
      if (text == L"SD")
         return L"577";
      return text == L"HD 720" ? L"720" : L"1080";
   }
   // Compared with the resource text, not a fixed word, so the criterion must carry that same text
   // to mean true.
   if (type == kHasProxy)
      return text == resourceStrW(ToolkitTexts::kOk) ? L"true" : L"false";
   const int32_t fieldType = attribute.getFieldType();
   if ((fieldType == 'M' || fieldType == 'd') && DateRange(text).kind_ != DateRange::eNone) {
      // What follows the first two characters is read as an integer time, 0 if it is no number,
      // and turned into a local calendar day.
      const tm local = DateRange::getLocalTime(Zb::IntFromWString(text.substr(2), 0));
      char day[128];
      // tm counts years from 1900 and months from 0: tm_year 124, tm_mon 0 and tm_mday 5 give
      // "2024-01-05".
      std::snprintf(day, sizeof day, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
      return fromUTF8(LightweightString<char>(day));
   }
   return text;
}

// The two special attributes are settled before the field type is looked at. An empty result makes
// write() leave out "type".
LightweightString<wchar_t> SearchQueryComponent::getValueType(const LogAttribute& attribute)
{
   const int32_t type = attribute.getType();
   if (type == kHasProxy)
      return L"bool";
   if (type == kFormat)
      return L"int";
   switch (attribute.getFieldType()) {
   case 'D':
   case 'M':
   case 'd':
      return L"QDate";
   case 'b':
      return L"bool";
   case 'n':
      return L"int";
   case 'w':
      return L"QString";
   default:
      return LightweightString<wchar_t>();
   }
}

} // namespace ZbSarn
