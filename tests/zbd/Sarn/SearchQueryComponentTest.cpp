/*
 * Checks how a search attribute, a criterion and an asset type are turned into one clause of a
 * server query. The first test compares the whole JSON of a clause; the next two call the static
 * helpers for field name, group, match method, value type and text one at a time. No server is
 * involved: the inputs are built by the small helpers below and the expected strings are spelled
 * out.
 */
#include "zbd/Sarn/server/SearchQueryComponent.h"

#include "misc/ResourceStrings.h"
#include "outside/utility/StringConversion.h"

#include "support/Text.h"

#include <gtest/gtest.h>

#include <string>

using namespace ZbSarn;

namespace {

// The field type is a character code such as 'w', 'n', 'b' or 'd'. The internal name matters for
// attributes like 900, where it is sent as the field name.
LogAttribute attributeOf(int32_t type, int32_t fieldType, const char* internalName = "")
{
   return LogAttribute(UIString(), internalName, fieldType, 0, 0, LogAttribute::eType(type));
}

TextSearch::Criterion criterionOf(const char* text, TextSearch::Criterion::eMatch match = TextSearch::Criterion::eContains)
{
   TextSearch::Criterion criterion;
   criterion.text_ = text;
   criterion.match_ = match;
   return criterion;
}

// The clause writes itself as an unnamed object, so it needs an open array around it. That is
// where the brackets in the expected strings come from.
std::string clauseJSON(const LogAttribute& attribute, const TextSearch::Criterion& criterion,
                       iMediaFileRepository::eRemoteAssetType type)
{
   const SearchQueryComponent clause(attribute, criterion, type);
   JSON::Builder builder;
   builder.startArray("");
   clause.write(builder);
   builder.endArray();
   return ZbTest::narrow(builder.getOutput());
}

} // namespace

TEST(SearchQueryComponent, ClausesAreWrittenAsTheServerReadsThem)
{
   using R = iMediaFileRepository;
   // Attribute 45 turns a size name into a test on frame height: "HD 1080" is equal to 1080, "SD"
   // is less than 577, which still includes 576, and "UHD" is greater than 1080. These numbers are
   // sent as quoted text, while the 7 of the numeric attribute is a bare number. The yes/no
   // attribute is given the displayed resource text and must send "true". With asset type 0 and
   // field type 0, the group and type keys are left out.
   const struct
   {
      LogAttribute attribute;
      TextSearch::Criterion criterion;
      R::eRemoteAssetType type;
      const char* json;
   } cases[] = {
      {attributeOf(1, 'w'), criterionOf("Day"), R::eClip,
       R"([{"field":{"group":"SEARCH_CLIPS","fixed_field":"CLIPNAME","type":"QString"},"match":"CONTAINS","search":"Day"}])"},
      {attributeOf(1, 'w'), criterionOf("Day"), R::eSequence,
       R"([{"field":{"group":"SEARCH_SEQUENCES","fixed_field":"","type":"QString"},"match":"CONTAINS","search":"Day"}])"},
      {attributeOf(45, 'w'), criterionOf("HD 1080"), R::eClip,
       R"([{"field":{"group":"SEARCH_FILES","fixed_field":"FRAME_HEIGHT","type":"int"},"match":"EQUAL_TO","search":"1080"}])"},
      {attributeOf(45, 'w'), criterionOf("HD 720"), R::eClip,
       R"([{"field":{"group":"SEARCH_FILES","fixed_field":"FRAME_HEIGHT","type":"int"},"match":"EQUAL_TO","search":"720"}])"},
      {attributeOf(45, 'w'), criterionOf("SD"), R::eClip,
       R"([{"field":{"group":"SEARCH_FILES","fixed_field":"FRAME_HEIGHT","type":"int"},"match":"LESS_THAN","search":"577"}])"},
      {attributeOf(45, 'w'), criterionOf("UHD"), R::eClip,
       R"([{"field":{"group":"SEARCH_FILES","fixed_field":"FRAME_HEIGHT","type":"int"},"match":"GREATER_THAN","search":"1080"}])"},
      {attributeOf(58, 'b'), criterionOf(resourceStr(10000).c_str()), R::eClip,
       R"([{"field":{"group":"SEARCH_FILES","fixed_field":"HAS_A_PROXY","type":"bool"},"match":"EQUAL_TO","search":"true"}])"},
      {attributeOf(900, 'n', "rating"), criterionOf("7", TextSearch::Criterion::eGreaterThan), R::eImage,
       R"([{"field":{"group":"SEARCH_IMAGES","fixed_field":"rating","type":"int"},"match":"GREATER_THAN","search":7}])"},
      {attributeOf(4, 0), criterionOf("*"), R::eRemoteAssetType(0),
       R"([{"field":{"fixed_field":"SCENE"},"match":"BEGINS_WITH","search":"*"}])"},
   };
   for (const auto& c : cases)
      EXPECT_EQ(clauseJSON(c.attribute, c.criterion, c.type), c.json);
}

TEST(SearchQueryComponent, FieldNamesAndMatchesFollowTheAttribute)
{
   using R = iMediaFileRepository;
   // The same attribute has another name on clips than on the other four asset types.
   EXPECT_EQ(SearchQueryComponent::getSearchFieldName(attributeOf(7, 'w'), R::eClip), L"COMMENTS");
   for (R::eRemoteAssetType type : {R::eSubClip, R::eFile, R::eImage, R::eSequence})
      EXPECT_EQ(SearchQueryComponent::getSearchFieldName(attributeOf(7, 'w'), type), L"LOG_COMMENT") << type;
   EXPECT_EQ(SearchQueryComponent::getSearchFieldName(attributeOf(1, 'w'), R::eFile), L"FILENAME");
   // The group can follow the attribute instead of the asset type: attribute 61 on a clip is
   // searched among the files.
   EXPECT_EQ(SearchQueryComponent::getSearchGroup(R::eClip, attributeOf(61, 'w')), L"SEARCH_FILES");
   EXPECT_EQ(SearchQueryComponent::getSearchGroup(R::eRemoteAssetType(3)), L"");

   // An empty text or a lone "*" becomes BEGINS_WITH even though the criterion says equal. With
   // other text the criterion's own match decides.
   const struct
   {
      TextSearch::Criterion::eMatch match;
      const char* text;
      const wchar_t* method;
   } matches[] = {
      {TextSearch::Criterion::eEqualTo, "", L"BEGINS_WITH"},
      {TextSearch::Criterion::eEqualTo, "*", L"BEGINS_WITH"},
      {TextSearch::Criterion::eBeginsWith, "a", L"BEGINS_WITH"},
      {TextSearch::Criterion::eEndsWith, "a", L"ENDS_WITH"},
      {TextSearch::Criterion::eEqualTo, "a", L"EQUAL_TO"},
      {TextSearch::Criterion::eLessThan, "a", L"LESS_THAN"},
      {TextSearch::Criterion::eGreaterThan, "a", L"GREATER_THAN"},
      {TextSearch::Criterion::eDoesNotContain, "a", L"DOES_NOT_CONTAIN"},
      {TextSearch::Criterion::eIsNotEqualTo, "a", L"IS_NOT_EQUAL_TO"},
      {TextSearch::Criterion::eContains, "a", L"CONTAINS"},
   };
   for (const auto& m : matches)
      EXPECT_EQ(SearchQueryComponent::getSearchMatchMethod(attributeOf(4, 'w'), criterionOf(m.text, m.match)), m.method)
         << m.match << " " << m.text;

   // Having allowed values makes the attribute a choice list, so the default "contains" is sent as
   // EQUAL_TO. Yes/no attributes behave the same way.
   LogAttribute choice = attributeOf(900, 'w', "mood");
   choice.setAllowedValues({{L"calm", L"", ""}, {L"tense", L"", ""}});
   EXPECT_EQ(SearchQueryComponent::getSearchMatchMethod(choice, criterionOf("calm")), L"EQUAL_TO") << "choice lists match whole";
   EXPECT_EQ(SearchQueryComponent::getSearchMatchMethod(attributeOf(900, 'b'), criterionOf("true")), L"EQUAL_TO");
}

// The text is a comparison digit, a colon and a time in seconds: 1 is the same day, 2 earlier, 3
// later. "2:1772625600" therefore becomes EARLIER_THAN with 2026-03-04. Text without that prefix,
// like "yesterday", passes through unchanged and keeps the criterion's own match.
TEST(SearchQueryComponent, DateCriteriaBecomeDaysAndComparisons)
{
   // 2026-03-04 12:00:00 UTC; the tests run with TZ=UTC.
   const struct
   {
      int32_t fieldType;
      const char* text;
      const wchar_t* method;
      const wchar_t* search;
   } cases[] = {
      {'d', "1:1772625600", L"EQUAL_TO", L"2026-03-04"},
      {'M', "2:1772625600", L"EARLIER_THAN", L"2026-03-04"},
      {'d', "3:1772625600", L"LATER_THAN", L"2026-03-04"},
      {'D', "3:1772625600", L"LATER_THAN", L"3:1772625600"}, // 'D' keeps the text
      {'d', "yesterday", L"CONTAINS", L"yesterday"},
   };
   for (const auto& c : cases) {
      const LogAttribute created = attributeOf(2, c.fieldType);
      EXPECT_EQ(SearchQueryComponent::getSearchMatchMethod(created, criterionOf(c.text)), c.method) << c.text;
      EXPECT_EQ(SearchQueryComponent::getSearchText(created, criterionOf(c.text)), c.search) << c.text;
      EXPECT_EQ(SearchQueryComponent::getValueType(created), L"QDate");
   }
}

TEST(SearchQueryComponent, ClausesCopyEveryField)
{
   const SearchQueryComponent original(attributeOf(1, 'w'), criterionOf("Day"), iMediaFileRepository::eClip);
   // The vector copies its elements out of the initializer list, so kept[1] is a copy of a copy; a
   // field missed in copying would show up below.
   std::vector<SearchQueryComponent> kept{original, original};
   EXPECT_EQ(kept[1].fieldName(), L"CLIPNAME");
   EXPECT_EQ(kept[1].fieldKind(), "fixed_field");
   EXPECT_EQ(kept[1].searchText(), L"Day");
   EXPECT_FALSE(kept[1].read(Zb::Ptr<JSON::Element>())) << "clauses are never read back";
}
