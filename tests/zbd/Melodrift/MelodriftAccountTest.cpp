/*
 * Connects, signs in and registers against a local test service, and compares the result codes
 * with the requests that arrived there and with what was stored in the preferences and the
 * password file. Sign-in and registration need a connection first and fail without sending
 * anything when there is none. In these tests 0 is success, 8 a refused user or password and 17 a
 * failure of another kind. Where a code could have more than one cause, the number of requests
 * tells whether the service was asked at all. setReply puts a fixed answer in place of the
 * service's own, which is how failures are staged.
 */
#include "MelodriftFixture.h"

#include "zbd/Melodrift/MelodriftPasswordFile.h"

#include "outside/utility/EditorPreferences.h"
#include "outside/utility/JSON.h"
#include "outside/utility/configb.h"

#include <sys/stat.h>

namespace {

using ZbTest::HTTPTestReply;
using ZbTest::MelodriftService;
using ZbTest::MelodriftTest;
using ZbTest::narrow;
using ZbTest::replyOf;

// The fields address2 and state are left unset to show how absent values are sent, and the values
// hold spaces, an ampersand and an umlaut because these need escaping. Password and answer are
// parameters since the refusals depend on them.
configb registrationForm(const char* password, const char* answer)
{
   configb form;
   form.set("username", "new@example.com");
   form.set("password", password);
   form.set("question", "Pet name");
   form.set("answer", answer);
   form.set("name", "Ann & Bob");
   form.set("address1", "1 Main St");
   form.set("city", "Zürich");
   form.set("country", "CH");
   return form;
}

} // namespace

TEST_F(MelodriftTest, ConnectMakesASecureConnectionToTheDescribedHost)
{
   const iMediaFileRepository::Description description = repository_->getDescription();
   EXPECT_TRUE(description.connection_.secure);
   EXPECT_EQ(narrow(description.connection_.host), "127.0.0.1/") << "the host ends in /";
   EXPECT_EQ(repository_->connect(description.connection_, LoggerHandle()), 0);
   EXPECT_TRUE(repository_->isConnected());
   EXPECT_EQ(search("").assets_.size(), 0u) << "an empty catalogue, reached over TLS";
   // An empty result could also come from a search that never left; the one request counted here
   // rules that out.
   EXPECT_EQ(service_.requestsTo("/Cues/SearchCues").size(), 1u);
}

// This test makes its own service and repository because it needs one without TLS. The refusal is
// checked before the setting is changed, so it is the default that is tested.
TEST(MelodriftConnect, PlainHTTPOnlyToLoopbackAndOnlyWhenAllowed)
{
   MelodriftService plain(MelodriftService::ePlain);
   Zb::Ptr<MelodriftResource> repository(new MelodriftResource());
   iHTTPServer::ConnectionRequest request;
   request.host = L"127.0.0.1";
   request.port = plain.port();
   request.secure = false;

   EXPECT_EQ(repository->connect(request, LoggerHandle()), 11) << "plain HTTP is refused by default";
   EXPECT_FALSE(repository->isConnected());

   ZbTest::setGlobal("Melodrift", "AllowPlainHTTP", "1");
   // The copy differs from the request accepted below only in its host, so the setting alone is
   // not enough: the host has to be loopback too.
   iHTTPServer::ConnectionRequest remote(request);
   remote.host = L"melodrift.example.com";
   EXPECT_EQ(repository->connect(remote, LoggerHandle()), 11) << "never plain beyond this machine";
   EXPECT_EQ(repository->connect(request, LoggerHandle()), 0);
   iMediaFileRepository::SearchQuery query;
   query.text_ = "x";
   repository->search(query);
   EXPECT_EQ(plain.requestsTo("/Cues/SearchCues").size(), 1u);
}

TEST_F(MelodriftTest, SignInKeepsTheTokenAndSendsItWithEveryLaterRequest)
{
   connect();
   ASSERT_EQ(repository_->signIn(Credentials(L"jane@example.com", L"correct horse")), 0);

   const auto tokenRequests = service_.requestsTo("/Account/Token");
   ASSERT_EQ(tokenRequests.size(), 1u);
   // In the form body @ becomes %40 and the space %20, not a plus sign.
   EXPECT_EQ(tokenRequests[0].body, "grant_type=password&username=jane%40example.com&password=correct%20horse");
   EXPECT_TRUE(repository_->isAuthenticated());

   search("calm");
   const std::string token = service_.tokenOf("jane@example.com");
   ASSERT_FALSE(token.empty());
   EXPECT_EQ(service_.requestsTo("/Cues/SearchCues").back().header("Authorization"), "Bearer " + token);

   repository_->signOut();
   EXPECT_FALSE(repository_->isAuthenticated());
   search("calm");
   EXPECT_EQ(service_.requestsTo("/Cues/SearchCues").back().header("Authorization"), "") << "signed out: no header";
   EXPECT_TRUE(repository_->getDescription().connection_.credentials.getPassword().empty());
}

TEST_F(MelodriftTest, SignInRemembersTheUserAndKeepsThePasswordOutOfThePreferences)
{
   signIn();
   EXPECT_EQ(narrow(prefs().getPreference("MDT User", L"")), "jane@example.com");

   const std::string path = narrow(MelodriftPasswordFile::path());
   EXPECT_EQ(ZbTest::readFile(path), "^v^Y28tfcLihUSni2OlXP==") << "the Base64 of the password";
   struct stat info;
   ASSERT_EQ(stat(path.c_str(), &info), 0);
   // st_mode also carries the type of the file; the mask 0777 leaves just the permission bits for
   // the comparison.
   EXPECT_EQ(info.st_mode & 0777, 0600u) << "readable by the user only";

   const std::string preferences = ZbTest::readFile(narrow(EditorPreferences::getFilePath()));
   // Finding the user name first shows that the preferences were really written. In an empty file
   // the checks for absence that follow would hold as well.
   EXPECT_NE(preferences.find("jane@example.com"), std::string::npos);
   EXPECT_EQ(preferences.find("Y28tfcLihUSni2OlXP"), std::string::npos) << "no password in the preferences";
   EXPECT_EQ(preferences.find("Clip Settings"), std::string::npos);
}

TEST_F(MelodriftTest, SignInFailuresGiveTheirCodes)
{
   struct Case
   {
      const char* what;
      HTTPTestReply reply;
      int expected;
   };
   // Only a reply that names invalid_grant gives 8. Status 200 is not enough for success: the body
   // has to be JSON with an access_token that is not empty, and anything short of that gives 17,
   // just like a dropped connection.
   const Case cases[] = {
      {"invalid_grant", replyOf(400, R"({"error":"invalid_grant"})"), 8},
      {"another error", replyOf(400, R"({"error":"unsupported_grant_type"})"), 17},
      {"an error without a name", replyOf(500, R"({"Message":"oops"})"), 17},
      {"success without a token", replyOf(200, R"({"token_type":"bearer"})"), 17},
      {"success with an empty token", replyOf(200, R"({"access_token":""})"), 17},
      {"a body that is not JSON", replyOf(200, "<html>maintenance</html>"), 17},
      {"no body", replyOf(200, ""), 17},
      {"no reply", replyOf(200, "", HTTPTestReply::eDropBeforeReply), 17},
   };
   connect();
   for (const Case& c : cases) {
      service_.setReply("/Account/Token", c.reply);
      EXPECT_EQ(repository_->signIn(Credentials(L"jane@example.com", L"correct horse")), c.expected) << c.what;
      EXPECT_FALSE(repository_->isAuthenticated()) << c.what;
   }
   // This is checked after the whole table, so it covers each kind of failure above.
   EXPECT_TRUE(prefs().getPreference("MDT User", L"").empty()) << "a failed sign-in writes nothing";
   EXPECT_FALSE(ZbTest::exists(narrow(MelodriftPasswordFile::path())));
}

TEST_F(MelodriftTest, WrongPasswordIsInvalidGrantAndEmptyPasswordSendsNothing)
{
   connect();
   EXPECT_EQ(repository_->signIn(Credentials(L"jane@example.com", L"wrong")), 8);
   EXPECT_EQ(repository_->signIn(Credentials(L"jane@example.com", L"")), 8);
   // Both calls return 8, so the code cannot show which of them reached the service; the count of
   // one can.
   EXPECT_EQ(service_.requestsTo("/Account/Token").size(), 1u) << "the empty password was not sent";
}

TEST_F(MelodriftTest, AFailedSignInKeepsTheEarlierToken)
{
   signIn();
   const std::string token = service_.tokenOf("jane@example.com");
   service_.setReply("/Account/Token", replyOf(400, R"({"error":"invalid_grant"})"));
   EXPECT_EQ(repository_->signIn(Credentials(L"jane@example.com", L"wrong")), 8);
   EXPECT_TRUE(repository_->isAuthenticated());
   search("x");
   // The refused attempt must neither clear nor replace the token, so this search still carries
   // the one from the first sign-in.
   EXPECT_EQ(service_.requestsTo("/Cues/SearchCues").back().header("Authorization"), "Bearer " + token);
}

TEST_F(MelodriftTest, WithoutAConnectionSignInAndRegistrationFail)
{
   EXPECT_EQ(repository_->signIn(Credentials(L"jane@example.com", L"correct horse")), 17);
   EXPECT_EQ(repository_->registerNewUser(registrationForm("long enough", "Rex")), 17);
   // The code 17 would also follow from a failing service, so the count of zero is what shows that
   // nothing was sent.
   EXPECT_EQ(service_.requestCount(), 0u);
}

TEST_F(MelodriftTest, RegistrationSendsTheFormInOrderEscapedAndDoesNotSignIn)
{
   connect();
   EXPECT_EQ(repository_->registerNewUser(registrationForm("long enough", "Rex")), 0);

   const auto requests = service_.requestsTo("/Account/Register");
   ASSERT_EQ(requests.size(), 1u);
   // The unset address2 and state are sent as empty values, so the body keeps its ten fields in a
   // fixed order. The ampersand in the name has to become %26, since a bare one would begin a new
   // field, and the ü is two bytes in UTF-8 and so becomes %C3%BC.
   EXPECT_EQ(requests[0].body, "Username=new%40example.com&Password=long%20enough&SecurityQuestion=Pet%20name&"
                               "SecurityAnswer=Rex&FullName=Ann%20%26%20Bob&Address=1%20Main%20St&Address2=&"
                               "City=Z%C3%BCrich&State=&Country=CH");
   EXPECT_EQ(narrow(prefs().getPreference("MDT User", L"")), "new@example.com");
   EXPECT_EQ(narrow(repository_->getDescription().connection_.credentials.getUserName()), "new@example.com");
   EXPECT_FALSE(repository_->isAuthenticated()) << "registered, but no token: not signed in";
   EXPECT_EQ(service_.requestsTo("/Account/Token").size(), 0u);
}

TEST_F(MelodriftTest, RegistrationRefusalsGiveTheirCodes)
{
   struct Case
   {
      const char* what;
      configb form;
      int expected;
      // Counts the requests since the start of the test, not those of one case.
      size_t sent;
   };
   connect();
   // The order of the rows matters. Three refusals are decided before anything is sent, so the
   // count stays at 0; the accepted row makes it 1, and the last row is refused by the service, at
   // 2, only because the row before it registered the same name. An empty password gives 1 and not
   // 8, so emptiness is checked before length.
   const Case cases[] = {
      {"empty security answer", registrationForm("long enough", ""), 1, 0},
      {"seven-character password", registrationForm("seven77", "Rex"), 8, 0},
      {"empty password", registrationForm("", "Rex"), 1, 0},
      {"accepted", registrationForm("long enough", "Rex"), 0, 1},
      {"user taken: the service answers 400", registrationForm("long enough", "Rex"), 4, 2},
   };
   for (const Case& c : cases) {
      EXPECT_EQ(repository_->registerNewUser(c.form), c.expected) << c.what;
      EXPECT_EQ(service_.requestsTo("/Account/Register").size(), c.sent) << c.what;
   }
   service_.setReply("/Account/Register", replyOf(503, ""));
   EXPECT_EQ(repository_->registerNewUser(registrationForm("long enough", "Rex")), 17) << "any other status";
}

TEST_F(MelodriftTest, RegistrationFormIsOneObjectWithTheFieldsInOrder)
{
   const LightweightString<wchar_t> text = repository_->getRegistrationParameters();
   const Zb::Ptr<JSON::Element> form = JSON::parse(text);
   // The text goes into the failure message, and the test stops here because the lines below use
   // the parsed form.
   ASSERT_TRUE(form && form->isObject()) << narrow(text);
   const Zb::Ptr<JSON::Element> fields = form->getChild("fields");
   ASSERT_TRUE(fields && fields->isArray());
   const char* names[] = {"username", "password", "question", "answer", "name",
                          "address1", "address2", "city",     "state",  "country"};
   ASSERT_EQ(fields->getNumChildren(), 10u);
   for (int i = 0; i < 10; ++i) {
      const Zb::Ptr<JSON::Element> field = fields->getChild(i);
      EXPECT_STREQ(field->getString("name").c_str(), names[i]);
      EXPECT_STREQ(field->getString("type").c_str(), "text");
      EXPECT_FALSE(field->getString("legend").empty());
      EXPECT_EQ(field->getBool("obfuscated", false), i == 1) << "only the password is hidden";
   }
   EXPECT_STREQ(fields->getChild(1)->getString("hint").c_str(), "[ at least eight characters ]");
   // Field 5 is address1. A field without a hint has no such member at all, not an empty one.
   EXPECT_FALSE(fields->getChild(5)->has("hint"));
}
