/*
 * Checks the default behaviour of iMediaFileRepository and of the two value types it hands around,
 * RemoteAsset and Description. The repository used here overrides just getDescription(), which
 * returns a public field, so a test sets that field and then sees what the inherited methods make
 * of it. describedAs() fills in a description with a password and an authorization option, both of
 * which the display copy has to drop. The tests share no fixture, and the last one pins the
 * version string of the editing library.
 */
#include "edit/iMediaFileRepository.h"

#include "outside/editing/EditingVersion.h"

#include <gtest/gtest.h>

namespace {

// A repository that overrides nothing but its description.
class DescriptionOnlyRepository : public iMediaFileRepository
{
public:
   Description getDescription() const override { return description_; }

   // Public so that a test can swap it between two calls on the same repository. getDescription()
   // returns it by value, so a description already handed out does not follow a later change.
   Description description_;
};

// Adds nothing to iObject: the tests need just an object whose pointer and use count can be
// compared.
class Payload : public iObject
{
};

iMediaFileRepository::Description describedAs(const wchar_t* name, const wchar_t* host, const wchar_t* password)
{
   iMediaFileRepository::Description description;
   description.name_ = name;
   description.connection_.host = host;
   description.connection_.port = 443;
   description.connection_.secure = true;
   description.connection_.credentials = Credentials(L"editor", password);
   // A second secret, kept outside the credentials: a display copy that blanked the password alone
   // would still carry this one.
   description.connection_.params.options.push_back({L"Authorization", L"Bearer secret-token"});
   return description;
}

} // namespace

TEST(RemoteAsset, DefaultIsAClipWithNothingSet)
{
   const iMediaFileRepository::RemoteAsset asset;
   EXPECT_EQ(asset.type_, iMediaFileRepository::eClip);
   // Pins the number as well as the enumerator, so renumbering the enum fails here although the
   // line above would still pass.
   EXPECT_EQ(asset.type_, 1);
   EXPECT_EQ(asset.frameRate_, 0);
   EXPECT_EQ(asset.flags_, 1u);
   EXPECT_TRUE(asset.id_.empty());
   EXPECT_TRUE(asset.cookie_.isNull());
   EXPECT_FALSE(asset.payload_);
   EXPECT_TRUE(asset.browseAttributes_.empty());
   EXPECT_TRUE(asset.logAttributes_.empty());
   EXPECT_EQ(asset.size_, XY<int>(0, 0));
   EXPECT_EQ(asset.fileSize_, 0);
   EXPECT_FALSE(asset.id().isNull()) << "every new record gets a fresh stamp";
   // The temporary on the right is as empty as asset, yet its stamp differs, so id() tells records
   // apart and says nothing about equal content.
   EXPECT_NE(asset.id(), iMediaFileRepository::RemoteAsset().id());
}

TEST(RemoteAsset, CopiesAndMovesShareThePayloadAndCopyTheMaps)
{
   iMediaFileRepository::RemoteAsset asset;
   asset.type_ = iMediaFileRepository::eImage;
   asset.id_ = L"id=7|asset=9";
   asset.payload_ = Zb::Ptr<iObject>(new Payload());
   asset.logAttributes_.add(LogAttribute(LogAttribute::eType(7)), "comment");
   asset.size_ = XY<int>(1920, 1080);

   iMediaFileRepository::RemoteAsset copy(asset);
   // The checks below read asset after this line and expect its text and payload to be in place,
   // so a move constructor that emptied its source would fail them.
   iMediaFileRepository::RemoteAsset moved(std::move(asset));

   // Pointers keep the loop on the two records themselves; a list of values would test further
   // copies instead.
   for (const iMediaFileRepository::RemoteAsset* record : {&copy, &moved}) {
      EXPECT_EQ(record->payload_.get(), asset.payload_.get()) << "the payload is shared";
      EXPECT_EQ(record->type_, iMediaFileRepository::eImage);
      EXPECT_TRUE(record->id_ == L"id=7|asset=9");
      EXPECT_EQ(record->size_, XY<int>(1920, 1080));
      EXPECT_EQ(record->id(), asset.id()) << "a copy keeps the identity";
   }
   EXPECT_TRUE(asset.id_ == L"id=7|asset=9") << "a move leaves the source intact";
   // One reference each from asset, copy and moved makes 3.
   EXPECT_EQ(asset.payload_.useCount(), 3);

   // copy now holds attributes 7 and 1, while asset must still hold just attribute 7.
   copy.logAttributes_.add(LogAttribute(LogAttribute::eType(1)), "name");
   EXPECT_EQ(asset.logAttributes_.size(), 1u) << "the maps are copies";
}

TEST(Description, DefaultsAreEmptyWithTheGivenNumbers)
{
   const iMediaFileRepository::Description description;
   EXPECT_TRUE(description.name_.empty());
   EXPECT_TRUE(description.connection_.host.empty());
   EXPECT_EQ(description.connection_.port, 0);
   EXPECT_FALSE(description.connection_.secure);
   EXPECT_EQ(description.number0_, 0);
   EXPECT_EQ(description.number1_, 1);
   EXPECT_EQ(description.number2_, 0);
   EXPECT_EQ(description.number3_, 0);
   // This is 16:9 as a float. EXPECT_FLOAT_EQ allows a few units in the last place, so the literal
   // need not be exact.
   EXPECT_FLOAT_EQ(description.aspectRatio_, 1.7777778f);
}

TEST(Description, DisplayCopyKeepsTheNamesButNoSecrets)
{
   const iMediaFileRepository::Description description = describedAs(L"Sarn", L"server.example", L"pa55");

   const iMediaFileRepository::Description shown = description.forDisplay();
   EXPECT_TRUE(shown.name_ == L"Sarn");
   EXPECT_TRUE(shown.connection_.host == L"server.example");
   EXPECT_EQ(shown.connection_.port, 443);
   EXPECT_TRUE(shown.connection_.secure);
   EXPECT_TRUE(shown.connection_.credentials.getUserName() == L"editor");
   EXPECT_TRUE(shown.connection_.credentials.getPassword().empty());
   EXPECT_TRUE(shown.connection_.params.options.empty()) << "options may carry a token";
   EXPECT_TRUE(description.connection_.credentials.getPassword() == L"pa55") << "the original keeps its password";
}

TEST(iMediaFileRepository, ARepositoryThatOnlyDescribesItselfAnswersFromTheDescription)
{
   DescriptionOnlyRepository repository;
   repository.description_ = describedAs(L"Melodrift", L"api.example", L"token");

   EXPECT_TRUE(repository.getName() == L"Melodrift");
   // The ID comes from the connection's host, whereas the name comes from name_.
   EXPECT_TRUE(repository.getID() == L"api.example");
   EXPECT_TRUE(repository.isAuthenticated());
   // Same user name, empty password: a user name alone does not count as authenticated, and the
   // answer follows the description as it is now rather than an earlier result.
   repository.description_.connection_.credentials = Credentials(L"editor", L"");
   EXPECT_FALSE(repository.isAuthenticated()) << "only while the description carries a password";

   // Puts the password back first; otherwise the empty one in the display copy would prove
   // nothing.
   repository.description_ = describedAs(L"Melodrift", L"api.example", L"token");
   const iMediaFileRepository::Description shown = repository.getDisplayDescription();
   EXPECT_TRUE(shown.connection_.credentials.getPassword().empty());
   EXPECT_TRUE(shown.name_ == L"Melodrift");
}

TEST(iMediaFileRepository, DefaultAnswers)
{
   DescriptionOnlyRepository repository;
   const iMediaFileRepository::RemoteAsset asset;

   EXPECT_EQ(repository.signIn(Credentials(L"a", L"b")), 2);
   EXPECT_EQ(repository.getImportModes(), std::vector<int32_t>{0});
   const std::vector<LightweightString<wchar_t>> roots = repository.getRootFolderIDs();
   // The default is one root with an empty ID, not an empty list, so a caller looping over the
   // roots still visits one folder. The assertion stops the test before roots[0] could be read out
   // of range.
   ASSERT_EQ(roots.size(), 1u);
   EXPECT_TRUE(roots[0].empty());
   EXPECT_TRUE(repository.findLocalItem(asset).isNull());
   // The result is a record, not a pointer that could be null. It has the type of a default
   // record, so the type alone does not tell a caller that something was found.
   EXPECT_EQ(repository.findRemoteItem(Cookie('E', 1)).type_, iMediaFileRepository::eClip);
   EXPECT_TRUE(repository.openEdit(asset, eOpenNormal).isNull());
   const ContainerModifier<Document> document = repository.openDocument(asset);
   EXPECT_FALSE(document);
   // The name can be asked for even when no document was opened, and is then empty.
   EXPECT_TRUE(document.getName().empty());
   EXPECT_TRUE(repository.getDisplayName(L"folder").empty());
   const iMediaFileRepository::Description offered = repository.canConnect(iHTTPServer::ConnectionRequest());
   EXPECT_TRUE(offered.name_.empty());
   EXPECT_EQ(offered.number1_, 1);
}

TEST(iMediaFileRepository, GetAttributeReadsTheLogAttributeAsWideText)
{
   DescriptionOnlyRepository repository;
   iMediaFileRepository::RemoteAsset asset;
   // The two escaped bytes are the UTF-8 form of one character, U+00E9. The five stored bytes must
   // therefore come back as four wide characters, not five.
   asset.logAttributes_.add(LogAttribute(LogAttribute::eType(7)), "Caf\xc3\xa9");
   asset.browseAttributes_.add(LogAttribute(LogAttribute::eType(4)), "browse only");

   EXPECT_TRUE(repository.getAttribute(asset, LogAttribute(LogAttribute::eType(7))) == L"Caf\u00e9");
   EXPECT_TRUE(repository.getAttribute(asset, LogAttribute(LogAttribute::eType(4))).empty())
      << "browse values are not the item's metadata";
   // Attribute 51 is in neither map; a missing attribute gives empty text rather than an error.
   EXPECT_TRUE(repository.getAttribute(asset, LogAttribute(LogAttribute::eType(51))).empty());
}

TEST(EditingVersion, IsTheBuildVersion)
{
   // The version is written out in full, so a change of build version has to be made here too.
   EXPECT_STREQ(editingDllVersionStr(), "14.7.3.132343");
}
