/*
 * Makes HTTPS requests to a local server whose certificate comes from an authority created for the
 * test. The authority to trust is named by a file path in the global HTTPSCAFile setting, so a
 * test writes the certificate, sets the path and only then connects. The tests cover an accepted
 * server, three refused ones, and a request made from an exit handler. The setting is shared and
 * stays until replaced, which is why each case sets it again.
 */
#include "OSPrivate/OSPrivate.h"

#include "OS/iOperatingSystem.h"
#include "OS/iSettings.h"
#include "OS/iShell.h"
#include "fakes/HTTPTestServer.h"
#include "support/Files.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using ZbTest::HTTPTestReply;
using ZbTest::HTTPTestRequest;
using ZbTest::HTTPTestServer;
using ZbTest::TestAuthority;

// A file of the test's own HOME folder.
std::string writeHomeFile(const std::string& name, const std::string& text)
{
   return ZbTest::writeFile(ZbTest::homeFile(name), text);
}

// A fatal assertion here leaves only this function; the calling test goes on.
void trustAuthorityFile(const std::string& path)
{
   ASSERT_TRUE(OS()->shell()->getSettings(iSettings::eGlobal)->setValue("HTTPSCAFile", path.c_str(), nullptr));
}

// Gives a null response if no connection object could be made, so callers check the pointer before
// using it.
Zb::Ptr<iHTTPResponse> secureGet(const wchar_t* host, int port)
{
   iHTTPServer::ConnectionRequest request;
   request.host = host;
   request.port = port;
   request.secure = true;
   const Zb::Ptr<iHTTPServer> server = OSPrivate()->network()->createHTTPServer(request);
   return server ? server->get(L"hello") : Zb::Ptr<iHTTPResponse>();
}

// Declared in this order because the peer is built with the server identity that the authority
// issued.
class HTTPS : public testing::Test
{
protected:
   TestAuthority authority_ = TestAuthority::make();
   HTTPTestServer peer_{[](const HTTPTestRequest&) {
                           HTTPTestReply reply;
                           reply.body = "{\"secure\": true}";
                           return reply;
                        },
                        authority_.server};
};

} // namespace

TEST_F(HTTPS, TrustsAServerThatTheNamedAuthoritySigned)
{
   trustAuthorityFile(writeHomeFile("authority.pem", authority_.authority.certificatePem));
   const Zb::Ptr<iHTTPResponse> response = secureGet(L"127.0.0.1", peer_.port());
   ASSERT_TRUE(response);
   EXPECT_EQ(response->getStatus(), 200);
   ASSERT_TRUE(response->getBody());
   EXPECT_EQ(std::string(static_cast<const char*>(response->getBody()->getBuffer()), response->getBody()->getUsed()),
             "{\"secure\": true}");
   // The client adds the leading slash to the "hello" it was given.
   EXPECT_EQ(peer_.requests().at(0).target, "/hello");
}

TEST_F(HTTPS, RefusesAServerItCannotVerify)
{
   struct Case
   {
      const char* why;
      const wchar_t* host;
      bool trustOwnAuthority;
      bool trustOtherAuthority;
   };
   // In the last case the right authority is trusted and the same peer is reached, so the host
   // name alone causes the refusal.
   const Case cases[] = {
      {"the system's authorities never signed the test certificate", L"127.0.0.1", false, false},
      {"another authority signed it", L"127.0.0.1", false, true},
      {"the certificate is for 127.0.0.1, not for this name", L"localhost", true, false},
   };
   for (const Case& c : cases) {
      std::string file;
      if (c.trustOwnAuthority)
         file = writeHomeFile("own.pem", authority_.authority.certificatePem);
      else if (c.trustOtherAuthority)
         file = writeHomeFile("other.pem", TestAuthority::make().authority.certificatePem);
      trustAuthorityFile(file);
      testing::internal::CaptureStdout();
      const Zb::Ptr<iHTTPResponse> response = secureGet(c.host, peer_.port());
      // Pushes text still buffered by stdio into the capture before it is read.
      std::fflush(stdout);
      const std::string logged = testing::internal::GetCapturedStdout();
      ASSERT_TRUE(response) << c.why;
      EXPECT_EQ(response->getStatus(), iHTTPResponse::eUntrustedServer) << c.why << ": not an unreachable server";
      EXPECT_FALSE(response->getBody()) << c.why;
      EXPECT_NE(logged.find("HTTPServer: GET failed: the certificate of https://" + ZbTest::narrow(c.host) + ":" +
                            std::to_string(peer_.port()) + "/ does not prove it is that server"),
                std::string::npos)
         << c.why << ": " << logged;
   }
   // Counted over all the cases: the connection is given up before the request is sent, so its
   // contents never reach the peer.
   EXPECT_EQ(peer_.requestCount(), 0u) << "no request reached an unverified server";
}

namespace {

// Global because a function registered with atexit takes no arguments.
int latePort = 0;

// A request made while the process exits, as a module's last sign-out can be.
void requestWhileExiting()
{
   const Zb::Ptr<iHTTPResponse> response = secureGet(L"127.0.0.1", latePort);
   // Ends the process at once with a status of the handler's choosing, since calling exit again
   // from an exit handler is undefined. A null response also counts as failure.
   std::_Exit(response && response->getStatus() == 200 ? 0 : 7);
}

} // namespace

// Connections may outlive the static destruction of other libraries: the TLS library stays
// usable by an exit handler registered before the network layer was first used.
TEST(HTTPSWhileExiting, ARequestFromAnExitHandlerRegisteredBeforeTheFirstUseIsAnswered)
{
   // Starts the child by running the test program again, not by just forking a process that may
   // already have threads.
   GTEST_FLAG_SET(death_test_style, "threadsafe");
   // Exit handlers run in reverse order of registration. Registering ours before the network layer
   // is first used makes it run after any handlers that layer's libraries register later. The
   // first request brings the TLS library into use, and the one in the handler must then still get
   // a 200. The child's status is the one that handler passes on: 0 for an answer, 7 otherwise.
   EXPECT_EXIT(
      {
         std::atexit(requestWhileExiting);
         OSPrivate()->network();
         // Kept to the end: the handler's request needs it.
         const TestAuthority* authority = new TestAuthority(TestAuthority::make());
         const HTTPTestServer* peer = new HTTPTestServer(
            [](const HTTPTestRequest&) {
               HTTPTestReply reply;
               reply.body = "{}";
               return reply;
            },
            authority->server);
         latePort = peer->port();
         trustAuthorityFile(writeHomeFile("late-authority.pem", authority->authority.certificatePem));
         const Zb::Ptr<iHTTPResponse> first = secureGet(L"127.0.0.1", latePort);
         std::exit(first && first->getStatus() == 200 ? 0 : 8);
      },
      testing::ExitedWithCode(0), "");
}
