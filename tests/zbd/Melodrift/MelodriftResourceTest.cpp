/*
 * Checks what the repository tells the editor about itself: its description and identity, the
 * attributes it displays, the licence command and its sign-in state. Most tests use the fixture,
 * whose settings point at the fake service; the one for defaults removes those settings and builds
 * its own repository. The licence test also follows a changed choice into the preferences, out to
 * a listener and back into newly requested commands.
 */
#include "MelodriftFixture.h"

#include "ZbResourcesBase/ChoiceParam.h"
#include "Zb/Callback.h"
#include "outside/utility/EditorPreferences.h"
#include "misc/ResourceStrings.h"

namespace {

using ZbTest::MelodriftTest;
using ZbTest::narrow;

// Counts the calls whatever the message holds, so a test can tell both a missing and a repeated
// notification.
class MessageCounter
{
public:
   int handle(const NotifyMsg&)
   {
      ++count_;
      return 0;
   }
   int count_ = 0;
};

} // namespace

TEST_F(MelodriftTest, DescribesTheServiceAndItsIdentity)
{
   const iMediaFileRepository::Description description = repository_->getDescription();
   EXPECT_EQ(narrow(description.name_), "Melodrift");
   // The casts here and below pick the base class whose getName or getID is meant, so each
   // interface is checked on its own.
   EXPECT_EQ(narrow(static_cast<iMediaFileRepository&>(*repository_).getName()), "Melodrift");
   EXPECT_EQ(narrow(description.shortName_), "MDT");
   EXPECT_EQ(narrow(description.productLink_), service_.address()) << "the web site, from the settings";
   EXPECT_EQ(description.connection_.port, service_.port());
   EXPECT_EQ(description.number0_, 6953);
   EXPECT_EQ(description.number1_, 1);
   EXPECT_EQ(description.number2_, 1);
   EXPECT_EQ(narrow(description.icon_), "mdt.png");
   EXPECT_NE(narrow(description.description_).find("royalty free music"), std::string::npos);

   EXPECT_EQ(narrow(repository_->getID()), "MDT");
   EXPECT_EQ(narrow(static_cast<iFileProvider&>(*repository_).getID()), "MDT") << "the provider shares the id";
   EXPECT_EQ(repository_->getResourceType(), 26u);
   // Four characters packed with the first in the lowest byte: M, D, T, R give 0x5254444D.
   EXPECT_EQ(repository_->getKind(), uint32_t('M') | uint32_t('D') << 8 | uint32_t('T') << 16 | uint32_t('R') << 24);
   EXPECT_STREQ(static_cast<ZbComponentBase&>(*repository_).getName().c_str(), "Melodrift");
}

TEST(MelodriftDescription, DefaultsToTheServiceOnTheInternetOverHTTPS)
{
   // Global settings outlast a test within one process, so values left by fixture tests have to go
   // before the repository is built. Fixture tests write them again in their own set-up.
   for (const char* key : {"APIHost", "APIPort", "WebSite"})
      OS()->shell()->getSettings(iSettings::eGlobal)->removeValue(key, "Melodrift");
   Zb::Ptr<MelodriftResource> repository(new MelodriftResource());
   const iMediaFileRepository::Description description = repository->getDescription();
   EXPECT_EQ(narrow(description.connection_.host), "api.melodrift.com/");
   EXPECT_EQ(description.connection_.port, 0);
   EXPECT_TRUE(description.connection_.secure);
   EXPECT_TRUE(description.productLink_.startsWith(L"https://") && description.productLink_.endsWith(L"/"));
}

TEST_F(MelodriftTest, ShowsTitleDescriptionComposerGenresDurationAndPriceReadOnly)
{
   // Supplies the text before the attributes are requested; the second attribute is then expected
   // to show it as its name.
   addResourceString(10663, L"Notes");
   const std::vector<LogAttribute> attributes = repository_->getDisplayAttributes();
   const int types[] = {1, 7, 1001, 1002, 1003, 59};
   ASSERT_EQ(attributes.size(), 6u);
   for (size_t i = 0; i < attributes.size(); ++i) {
      EXPECT_EQ(attributes[i].getType(), types[i]);
      // Only the bit of value 2 matters: flags of 5 would pass, flags of 3 would fail.
      EXPECT_EQ(attributes[i].getFlags() & 2u, 0u) << "not editable";
   }
   EXPECT_EQ(narrow(attributes[0].getDisplayName().getString()), "Title");
   EXPECT_EQ(narrow(attributes[1].getDisplayName().getString()), "Notes");
   EXPECT_EQ(narrow(attributes[2].getDisplayName().getString()), "Composer");
   EXPECT_STREQ(attributes[2].getInternalName().c_str(), "composer");
   EXPECT_STREQ(attributes[4].getInternalName().c_str(), "len");
   EXPECT_EQ(attributes[3].getFieldType(), 65);
   EXPECT_EQ(attributes[3].getWidth(), 1);
}

TEST_F(MelodriftTest, TheLicenceChoiceIsStoredAndAnnounced)
{
   // Declared before the guard and so destroyed after it. The callback holds a plain pointer to
   // the counter, which has to stay alive as long as the listener is registered.
   MessageCounter counter;
   const Zb::Ptr<Zb::Guard> guard = repository_->addListener(Zb::Ptr<iCallbackBase<int, NotifyMsg>>(
      new MethodCallback<MessageCounter, NotifyMsg, int>(&counter, &MessageCounter::handle)));

   std::vector<iMediaFileRepository::CustomCommand> commands = repository_->getCustomCommands();
   ASSERT_EQ(commands.size(), 1u);
   ASSERT_EQ(commands[0].params_.size(), 1u);
   auto* license = dynamic_cast<GenericParam::ChoiceParam*>(commands[0].params_[0].get());
   ASSERT_TRUE(license);
   EXPECT_STREQ(license->getID().c_str(), "license");
   // Relies on the fixture's set-up having removed the "MDT License" preference.
   EXPECT_EQ(license->getValue(), 0u) << "Standard when nothing is stored";
   ASSERT_EQ(license->getChoices().size(), 2u);
   EXPECT_EQ(narrow(license->getChoices()[1].label_.getString()), "Enhanced");
   EXPECT_EQ(license->getChoices()[1].value_, 1);

   license->setValueFromString(L"1");
   // The fallback of -1 keeps a preference that was never written apart from a stored 0, the value
   // of the first choice.
   EXPECT_EQ(prefs().getPreference("MDT License", -1), 1);
   EXPECT_EQ(counter.count_, 1) << "listeners hear of the change";

   // Asks for the commands anew, so the value has to come from the stored preference and not from
   // the parameter changed above.
   const auto again = repository_->getCustomCommands();
   EXPECT_EQ(narrow(again[0].params_[0]->getValueAsString()), "1") << "the stored choice is the default";
}

TEST_F(MelodriftTest, IsNotAuthenticatedUntilSignedIn)
{
   EXPECT_FALSE(repository_->isAuthenticated());
   signIn();
   EXPECT_TRUE(repository_->isAuthenticated());
}
