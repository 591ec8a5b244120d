/*
 * Checks how a connection to the fake server turns custom metadata configurations and automation
 * templates from JSON into templates, log attributes, search clauses and a file for offline use.
 * The fixture loads one shared list before each test; a test that needs other data replaces it on
 * the fake. Each test signs in before it asks the connection for anything.
 */
#include "OS/iFileManager.h"
#include "SarnFixture.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/importexport/RepositorySyncer.h"
#include "zbd/Sarn/repository/RemoteProjectSpace.h"
#include "zbd/Sarn/server/SarnConversions.h"
#include "zbd/Sarn/server/SearchQueryComponent.h"

#include "support/OnExit.h"

#include <string>

using namespace ZbTest;
using ZbSarn::AutomationTemplate;

namespace {

// Two configurations: "Shows" (public, enabled, default) with an asset list field and a log
// field, and "Private" listing jane; then fixtures that must leave no trace.
const char kConfigurations[] = R"([
 {"name":"Shows","is_enabled":true,"is_public":true,"is_default":true,
  "fields":[
   {"extends":"assets","type":"QString","name":"Colour","uuid":"u-colour","db_key":"field_1","attributes":"editable",
    "allowed_values":{"values":[{"value":"red\r\r","thumbnail":"r.png\r"},{"value":"green","thumbnail":""},
                                {"value":"red","thumbnail":""},{"value":"blue","thumbnail":""}]}},
   {"extends":"logs","type":"QTime","name":"Cue time","uuid":"u-time","db_key":"field_2"},
   {"extends":"bins","type":"QString","name":"Skipped","uuid":"u-skip","db_key":"field_3"},
   {"extends":"assets","type":"QPixmap","name":"Skipped too","uuid":"u-skip2","db_key":"field_4"}],
  "codecs":[{"wrapper":"mov","name":"apch"}]},
 {"name":"Shows","is_enabled":true,"is_public":true,"fields":[{"extends":"assets","type":"int","name":"Later","uuid":"u-later","db_key":"field_5"}]},
 {"name":"Private","is_enabled":true,"members":["john","jane"],"codecs":[{"wrapper":"mxf","name":"AVdn"}]},
 {"name":"Disabled","is_enabled":false,"members":["jane"],"codecs":[{"wrapper":"mxf","name":"AVdn"}]},
 {"name":"Closed","is_enabled":true,"codecs":[{"wrapper":"mxf","name":"AVdn"}]},
 {"name":"Empty","is_enabled":true,"is_public":true,"is_default":true,
  "fields":[{"extends":"assets","type":"QPixmap","name":"x","uuid":"u-x","db_key":"field_6"}]}
])";

class SarnCustomMetadataTest : public SarnTest
{
protected:
   void SetUp() override
   {
      SarnTest::SetUp();
      sarn_.setCustomMetadataConfigurations(kConfigurations);
   }
};

// Asset and log fields are merged and sorted by display name. The server sends B first, yet A's
// Mood wins over B's mood, because configurations are taken in order of name: four fields go in,
// three come out.
TEST_F(SarnCustomMetadataTest, TheSpacesCustomFieldsAreEveryConfigurationsFieldsOncePerName)
{
   signIn();
   sarn_.setCustomMetadataConfigurations(R"([
    {"name":"B","is_enabled":true,"is_public":true,"fields":[
      {"extends":"assets","type":"QString","name":"mood","uuid":"u-b-mood","db_key":"f1"},
      {"extends":"logs","type":"QString","name":"Beat","uuid":"u-b-beat","db_key":"f2"}]},
    {"name":"A","is_enabled":true,"is_public":true,"fields":[
      {"extends":"assets","type":"QString","name":"Mood","uuid":"u-a-mood","db_key":"f3"},
      {"extends":"assets","type":"QString","name":"Angle","uuid":"u-a-angle","db_key":"f4"}]}])");
   // True asks the server again, which is needed because the list was swapped after sign-in.
   connection()->getCustomMetadata(true);
   std::vector<std::string> fields;
   for (const LogAttribute& field : ZbSarn::RemoteProjectSpace().getCustomLogAttributes())
      fields.push_back(narrow(field.getDisplayName().getString()) + " " + field.getInternalName().c_str());
   EXPECT_EQ(fields, (std::vector<std::string>{"Angle u-a-angle", "Beat u-b-beat", "Mood u-a-mood"}))
      << "names ignoring case, the first configuration by name keeps its field";
}

// The attribute carries the uuid u-colour, but the clause needs the db_key field_1, which is found
// through the configurations. They have to be fetched before the clause is written.
TEST_F(SarnCustomMetadataTest, ASearchClauseOnACustomFieldNamesItsDbKeyAmongTheAssets)
{
   signIn();
   connection()->getCustomMetadata(false);
   TextSearch::Criterion criterion;
   criterion.text_ = "green";
   criterion.match_ = TextSearch::Criterion::eContains;
   for (const iMediaFileRepository::eRemoteAssetType type : {iMediaFileRepository::eClip, iMediaFileRepository::eSequence}) {
      SCOPED_TRACE(type);
      const ZbSarn::SearchQueryComponent clause(LogAttribute(UIString(), "u-colour", 'w', 0, 0, LogAttribute::eType(900)),
                                                criterion, type);
      JSON::Builder builder;
      builder.startArray("");
      clause.write(builder);
      builder.endArray();
      EXPECT_EQ(narrow(builder.getOutput()),
                R"([{"field":{"group":"SEARCH_ASSETS","custom_field":"field_1","type":"QString"},"match":"CONTAINS","search":"green"}])")
         << "whatever the asset type";
   }
}

TEST_F(SarnCustomMetadataTest, ConfigurationsAreReadFromTheServerAndKeptForOfflineWork)
{
   signIn();
   const auto& configurations = connection()->getCustomMetadata(false);
   // Six entries arrive. The second Shows gives way to the first, and Empty is dropped because its
   // only field is a QPixmap, which is not taken. Shows, Private, Disabled and Closed remain,
   // whether jane may use them or not.
   ASSERT_EQ(configurations.size(), 4u) << "a configuration without fields or codecs is left out, two of one name are one";
   // Empty also claims to be the default and comes later, so a dropped entry must not take over
   // the default.
   EXPECT_EQ(narrow(connection()->getDefaultConfiguration()), "Shows") << "the empty one does not count";

   const ZbSarn::Template& shows = configurations.at(L"Shows");
   EXPECT_TRUE(shows.available_);
   // Of the first Shows' four fields, Colour and Cue time remain: the bins field and the QPixmap
   // field are skipped, and Later belongs to the second Shows.
   ASSERT_EQ(shows.assetFields_.size(), 1u) << "the first of two configurations of one name stays";
   ASSERT_EQ(shows.logFields_.size(), 1u);
   ASSERT_EQ(shows.codecs_.size(), 1u);
   EXPECT_EQ(std::string(shows.codecs_[0].name_.c_str()), "apch");
   const LogAttribute& colour = shows.assetFields_[0];
   EXPECT_EQ(std::string(colour.getInternalName().c_str()), "u-colour");
   EXPECT_EQ(colour.getFieldType(), 'w') << "a single-choice list";
   // Editable adds a bit: 3 here against 1 for Cue time, which has no attributes entry.
   EXPECT_EQ(colour.getFlags(), 3u) << "editable";
   // The third value, red, equals the first only once the carriage returns are stripped. It ends
   // the list, so blue is left out and red and green stay.
   ASSERT_EQ(colour.getAllowedValues().size(), 2u) << "the list stops where it starts over";
   EXPECT_EQ(narrow(colour.getAllowedValues()[0].value), "red") << "carriage returns go";
   EXPECT_EQ(narrow(colour.getAllowedValues()[0].thumbnail), "r.png");
   EXPECT_EQ(shows.logFields_[0].getFieldType(), 'D');
   EXPECT_EQ(shows.logFields_[0].getFlags(), 1u);

   // A configuration is available when it is enabled and either public or lists the user. Disabled
   // names jane too, so membership alone is not enough.
   EXPECT_TRUE(configurations.at(L"Private").available_) << "jane is a member";
   EXPECT_FALSE(configurations.at(L"Disabled").available_);
   EXPECT_FALSE(configurations.at(L"Closed").available_) << "not public and no members";

   EXPECT_EQ(std::string(connection()->getCustomMetadataDbKey("u-time").c_str()), "field_2");
   EXPECT_EQ(std::string(connection()->getCustomMetadataDbKey("u-nothing").c_str()), "");

   // Custom values of a server record become the log attribute values of these fields.
   const LogAttributeMap values = ZbSarn::Conversions::convertCustomMetadataToLogAttributes(
      JSON::parse("{\"field_2\":\"10:20\",\"field_1\":\"green\",\"field_9\":0}"), {colour, shows.logFields_[0]});
   EXPECT_EQ(std::string(values.find(colour).c_str()), "green");
   EXPECT_EQ(std::string(values.find(shows.logFields_[0]).c_str()), "10:20:00");

   // The reply is kept byte for byte for the server space of the instance.
   const std::string kept =
      narrow(RepositorySyncer::getServerSpaceLocation(L"Sarn", connection()->getInstanceID())) + "CustomMetadata.json";
   // The raw reply is stored, so duplicates and skipped fields are in the file too, and reading it
   // back has to filter them again.
   EXPECT_EQ(readFile(kept), kConfigurations);

   // Offline, in that server space, the file serves.
   const LightweightString<wchar_t> before = ProjectSpacesManager::getCurrentProjectSpace();
   // Restores the project space even when the ASSERT_TRUE below returns early, so later tests do
   // not inherit this one.
   const ZbTest::OnExit spaceBack([before] { ProjectSpacesManager::setCurrentProjectSpace(before); });
   const LightweightString<wchar_t> space =
      RepositorySyncer::getLocalProjectsLocation(L"Sarn", connection()->getInstanceID(), L"jane");
   OS()->fileMgr()->createDirectory(space);
   ASSERT_TRUE(ProjectSpacesManager::setCurrentProjectSpace(space));
   connection()->signOut();
   connection()->disconnect();
   // The fake now offers an empty list, so the four configurations below can only come from the
   // file.
   sarn_.setCustomMetadataConfigurations("[]");
   EXPECT_EQ(connection()->getCustomMetadata(true).size(), 4u);
}

// While signed in, a failed request gives an empty result and does not fall back to the file,
// unlike the offline case. The error body must not replace the stored copy, which offline work
// depends on.
TEST_F(SarnCustomMetadataTest, AFailedRequestLeavesNoConfigurationsAndTheFileAsItWas)
{
   signIn();
   const std::string kept =
      narrow(RepositorySyncer::getServerSpaceLocation(L"Sarn", connection()->getInstanceID())) + "CustomMetadata.json";
   // Armed after sign-in, so the failure hits the fetch on the next line and not a request made
   // while signing in.
   sarn_.failNext("GET database/custom_metadata_configurations", replyOf(500, "broken"));
   EXPECT_TRUE(connection()->getCustomMetadata(true).empty());
   EXPECT_EQ(readFile(kept), kConfigurations);
}

TEST_F(SarnCustomMetadataTest, AutomationTemplatesAreFetchedAndChosenByTrigger)
{
   sarn_.setAutomationTemplates(R"([
 {"name":"Transcode","id":"12345678-9abc-def0-1234-56789abcdef0","notes":"n",
  "trigger":{"properties":[{"key":"trigger_on","value":["clips","sequences"]},{"key":"show_in_clients","value":true}]}},
 {"name":"Sequences only","id":"x","trigger":{"properties":[{"key":"trigger_on","value":"sequences"}]}},
 {"name":"Hidden","id":"x","trigger":{"properties":[{"key":"show_in_clients","value":false},{"key":"trigger_on","value":"clips"}]}},
 {"name":"No trigger","id":"x"},
 {"name":"Unknown kind","id":"x","trigger":{"properties":[{"key":"trigger_on","value":"Clips"}]}}
])");
   signIn();
   const std::size_t before = sarn_.requestsTo("GET automation").size();
   // The mask 2 selects sequences. Here true accepts the list already held, the reverse of the
   // flag of getCustomMetadata.
   const std::vector<AutomationTemplate> sequences = connection()->getAutomationTemplates(2, true);
   ASSERT_EQ(sequences.size(), 2u);
   EXPECT_EQ(narrow(sequences[0].name_), "Transcode");
   // The leading 12 of the id becomes byte 0 and the closing f0 byte 15. An id that is no uuid,
   // such as x, does not keep a template from being offered.
   EXPECT_EQ(sequences[0].id_.bytes[0], 0x12);
   EXPECT_EQ(sequences[0].id_.bytes[15], 0xf0);
   EXPECT_TRUE(sequences[0].isTriggeredBy(eLogSubclip));
   EXPECT_FALSE(sequences[1].isTriggeredBy(eLogClip));
   EXPECT_EQ(sarn_.requestsTo("GET automation").size(), before) << "the cached list, no request";

   // 127 sets the seven lowest bits, yet the same two come back. Sequences only has no
   // show_in_clients entry and is still offered, so a missing entry does not hide a template as
   // false does.
   const std::vector<AutomationTemplate> all = connection()->getAutomationTemplates(127, true);
   ASSERT_EQ(all.size(), 2u) << "hidden, trigger-less and unknown-kind templates are not offered";
   EXPECT_EQ(AutomationTemplate::triggerFromString("Clips"), 0u);
   EXPECT_EQ(AutomationTemplate::triggerFromString("log_entries"), 4u);

   connection()->getServer().setRecordMask(0);
   connection()->getServer().clearLog();
   // 408 is a request timeout. With false the call goes to the server, and the timeout costs the
   // result but not the connection.
   sarn_.failNext("GET automation/templates/external", replyOf(408, ""));
   EXPECT_TRUE(connection()->getAutomationTemplates(127, false).empty());
   EXPECT_TRUE(connection()->getServer().getLogItems().empty()) << "template requests are not logged";
   EXPECT_TRUE(connection()->isConnected());
}

} // namespace
