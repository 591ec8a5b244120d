// The account operations of the Melodrift repository: connecting, signing in with a token
// (OAuth 2 resource-owner password grant), signing out, and registering a new user.

#include "zbd/Melodrift/MelodriftResource.h"

#include "OSPrivate/HTTPRequest.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/JSON.h"
#include "outside/utility/StringConversion.h"
#include "zbd/Melodrift/MelodriftPasswordFile.h"

namespace {

// A null response and a body of zero bytes both count as no body, so signIn never hands the parser
// empty input.
bool hasBody(const Zb::Ptr<iHTTPResponse>& response)
{
   const Zb::Ptr<iMemHolder> body = response ? response->getBody() : Zb::Ptr<iMemHolder>();
   return body && body->getUsed() != 0;
}

// One field of the registration form.
struct FormField
{
   const char* name;
   const char* legend;
   const char* hint; // null: none
};

// The order here is the order of the fields in the form's description. registerNewUser reads the
// values back by these same names, so a name changed here must be changed there too.
const FormField kFormFields[] = {
   {"username", "Email address", "[ someone@example.com ]"},
   {"password", "Password", "[ at least eight characters ]"},
   {"question", "Security question", "[ eg. Pet name ]"},
   {"answer", "Security answer", "[ answer for the question above ]"},
   {"name", "Full name", "[ eg. Jane Smith ]"},
   {"address1", "Address 1", nullptr},
   {"address2", "Address 2", nullptr},
   {"city", "City", nullptr},
   {"state", "State", nullptr},
   {"country", "Country", nullptr},
};

// Form values are held as UTF-8 and widened here, because HTTPRequest takes wide text.
LightweightString<wchar_t> formValue(const configb& form, const char* name)
{
   return fromUTF8(form.read<LightweightString<char>>(name));
}

} // namespace

// The result comes from isConnected(), not from this attempt alone: when makeConnection gives
// nothing, jsonServer_ keeps whatever connection it had.
iMediaFileRepository::eLogInRC MelodriftResource::connect(const iHTTPServer::ConnectionRequest& request,
                                                          const LoggerHandle&)
{
   const Zb::Ptr<iHTTPServer> connection = makeConnection(request);
   if (connection) {
      jsonServer_.setServer(connection);
      thumbInit();
   }
   return isConnected() ? eLogInRC(eOK) : eLogInRC(eNotConnected);
}

// The fields are escaped, so a "&" or "=" inside a password cannot be taken for the end of a
// field.
Zb::Ptr<iHTTPResponse> MelodriftResource::postForm(const wchar_t* path, const HTTPRequest& form) const
{
   return jsonServer_.post(path, form.asString(HTTPRequest::eEscaped));
}

// Token, headers and credentials change only after the reply has passed every check, so a failed
// sign-in leaves the earlier state as it was.
iMediaFileRepository::eLogInRC MelodriftResource::signIn(const Credentials& credentials)
{
   // An empty password is answered as bad credentials without asking the service.
   if (credentials.getPassword().empty())
      return eLogInRC(eBadCredentials);

   HTTPRequest form(L"");
   form.addOpt(L"grant_type", L"password");
   form.addOpt(L"username", credentials.getUserName());
   form.addOpt(L"password", credentials.getPassword());
   const Zb::Ptr<iHTTPResponse> response = postForm(L"Account/Token", form);
   if (!hasBody(response))
      return eLogInRC(eFailed);
   const Zb::Ptr<JSON::Element> reply = JSON::parse(response->getBody());
   if (!reply)
      return eLogInRC(eFailed);

   // The body is parsed before the status is looked at, because a refusal carries its reason as
   // JSON too. "invalid_grant" is the OAuth 2 code for a wrong user name or password; any other
   // error is a general failure.
   if (!JSONServer::isSuccess(response->getStatus()))
      return reply->getString("error") == "invalid_grant" ? eLogInRC(eBadCredentials) : eLogInRC(eFailed);

   // An empty token would sign nothing in.
   const LightweightString<wchar_t> token = reply->getWString("access_token");
   // hasString also turns away a token that is present but is not JSON text.
   if (!reply->hasString("access_token") || token.empty())
      return eLogInRC(eFailed);

   setToken(token);
   // Standing headers belong to the connection, so later requests through jsonServer_ need not add
   // the token themselves. A connection made elsewhere does not have it: downloadMediaFiles sets
   // its own.
   if (const Zb::Ptr<iHTTPServer> connection = jsonServer_.getConnection())
      connection->setStandingHeaders(iHTTPServer::Options{{L"Authorization", LightweightString<wchar_t>(L"Bearer ") + token}});
   setCredentials(credentials);
   // Remembered for the next sign-in, owner-readable only, never in the preferences.
   MelodriftPasswordFile::write(LightweightString<char>("^v^") +
                                MediaFileRepositoryBase::base64Encode(toUTF8(credentials.getPassword())));
   prefs().setPreference("MDT User", credentials.getUserName());
   return eLogInRC(eOK);
}

// Works on local state alone and sends no request. The password file and the "MDT User" preference
// are not touched here, so both outlast a sign-out.
void MelodriftResource::signOut()
{
   if (const Zb::Ptr<iHTTPServer> connection = jsonServer_.getConnection())
      connection->setStandingHeaders(iHTTPServer::Options());
   setCredentials(Credentials());
   setToken(LightweightString<wchar_t>());
}

LightweightString<wchar_t> MelodriftResource::getRegistrationParameters() const
{
   // The form is one object holding the array "fields", one object per field.
   JSON::Builder builder;
   builder.startChild("");
   builder.startArray("fields");
   for (const FormField& field : kFormFields) {
      builder.startChild("");
      builder.add("name", field.name);
      builder.add("legend", field.legend);
      builder.add("type", "text");
      // compare gives 0 for equal text. The password keeps the type "text" like the others and is
      // marked by the extra flag instead.
      if (LightweightString<char>::compare(field.name, "password") == 0)
         builder.add("obfuscated", true);
      if (field.hint)
         builder.add("hint", field.hint);
      builder.endChild();
   }
   builder.endArray();
   builder.endChild();
   return builder.getOutput();
}

int MelodriftResource::registerNewUser(const configb& form)
{
   const LightweightString<wchar_t> user = formValue(form, "username");
   const LightweightString<wchar_t> password = formValue(form, "password");
   const LightweightString<wchar_t> question = formValue(form, "question");
   const LightweightString<wchar_t> answer = formValue(form, "answer");
   // These four are required. The name and address fields are not checked and may be empty.
   if (user.empty() || password.empty() || question.empty() || answer.empty())
      return eMissingField;
   // size() counts wchar_t units: seven are refused, eight pass.
   if (password.size() < 8)
      return eBadCredentials;

   HTTPRequest body(L"");
   body.addOpt(L"Username", user);
   body.addOpt(L"Password", password);
   body.addOpt(L"SecurityQuestion", question);
   body.addOpt(L"SecurityAnswer", answer);
   body.addOpt(L"FullName", formValue(form, "name"));
   body.addOpt(L"Address", formValue(form, "address1"));
   body.addOpt(L"Address2", formValue(form, "address2"));
   body.addOpt(L"City", formValue(form, "city"));
   body.addOpt(L"State", formValue(form, "state"));
   body.addOpt(L"Country", formValue(form, "country"));
   const Zb::Ptr<iHTTPResponse> response = postForm(L"Account/Register", body);
   // 0 is not an HTTP status, so a missing reply falls through to eFailed.
   const int status = response ? response->getStatus() : 0;
   if (JSONServer::isSuccess(status)) {
      // Registered, not signed in: no token is asked for.
      setCredentials(Credentials(user, password));
      prefs().setPreference("MDT User", user);
      return eOK;
   }
   // A bad request means that the service refused the data given; other failures say nothing about
   // the form.
   return status == iHTTPResponse::eBadRequest ? eRejected : eFailed;
}
