#pragma once

// What the publishing code of the repository shares: the connection's REST client, the
// server ids of local items, and replies read as ids.

#include "OSPrivate/OSPrivate.h"
#include "misc/ResourceStrings.h"
#include "OSPrivate/iHTTPResponse.h"
#include "outside/editing/ExtIDMgr.h"
#include "outside/utility/JSON.h"
#include "outside/utility/StringConversion.h"
#include "outside/utility/URIBuilder.h"
#include "outside/utility/UUIDText.h"
#include "zbd/Sarn/assets/SarnExportUploads.h"
#include "zbd/Sarn/repository/MediaRepository.h"
#include "zbd/Sarn/server/SarnConnection.h"
#include "zbd/Sarn/server/SarnID.h"
#include "zbd/Sarn/server/SarnServer.h"
#include "zbd/Sarn/texts/SarnTaskTexts.h"

#include <cwctype>

namespace ZbSarn::Publish {

using WString = LightweightString<wchar_t>;

inline Server& server()
{
   return Connection::instance()->getServer();
}

// Whether the connection has a signed-in user.
inline bool signedIn()
{
   return Connection::instance()->getUser().valid();
}

inline bool succeeded(const Zb::Ptr<iHTTPResponse>& reply)
{
   return reply && Server::isSuccess(reply->getStatus());
}

// The reply's body as text; empty without a reply.
inline WString bodyOf(const Zb::Ptr<iHTTPResponse>& reply)
{
   return reply ? Server::responseToString(reply) : WString();
}

// The text without the blanks and line ends around it.
inline WString trimmed(const WString& text)
{
   unsigned first = 0, last = text.size();
   while (first < last && std::iswspace(text[first]))
      ++first;
   while (last > first && std::iswspace(text[last - 1]))
      --last;
   return text.substr(first, last - first);
}

// Why a request came to nothing, for the person: the server's own words. A reply of JSON
// says them in its text, or under "error", "message" or "detail"; any other reply is its own
// text. Only the status is left when the server said nothing a person can read.
inline WString failureOf(const Zb::Ptr<iHTTPResponse>& reply)
{
   if (!reply || reply->getStatus() == 0)
      return resourceStrW(SarnTaskTexts::kNoAnswerFromServer);
   WString words = bodyOf(reply);
   const LightweightString<char> text = toUTF8(words);
   if (const Zb::Ptr<JSON::Element> said = JSON::parseQuietly(text.c_str(), text.size())) {
      words = said->getType() == JSON::Element::eString ? said->asWString() : WString();
      for (const char* name : {"error", "message", "detail"})
         if (words.empty() && said->isObject())
            words = trimmed(said->getWString(name));
   }
   words = trimmed(words);
   if (words.empty())
      return DatabaseID(int32_t(reply->getStatus())).asWString();
   // A page of the server's is no message for a person: its start is enough.
   if (words.size() > 160)
      words = words.substr(0, 160) + L"...";
   return words;
}

// Whether the text is a whole decimal number (an optional minus sign, then digits).
inline bool isNumber(const WString& text)
{
   size_t i = text.size() > 0 && text[0] == L'-' ? 1 : 0;
   if (i == text.size())
      return false;
   for (; i < text.size(); ++i)
      if (!std::iswdigit(text[i]))
         return false;
   return true;
}

// The id a creation answers with, as text: empty unless the repository takes the reply as
// a created id.
inline WString replyID(const Zb::Ptr<iHTTPResponse>& reply)
{
   if (!reply)
      return WString();
   const DatabaseID id = MediaRepository::getCreatedID(reply->getStatus(), bodyOf(reply));
   return id.id_ < 0 ? WString() : id.asWString();
}

// A path piece made of outside text (an id or hash): escaped so that it stays one segment.
inline WString segment(const WString& text)
{
   return OSPrivate()->network()->escapeURL(text);
}

inline WString endPoint(int which, const WString& id = WString())
{
   return id.empty() ? Server::getEndPoint(which) : URIBuilder::join(Server::getEndPoint(which), segment(id));
}

inline WString sarnID(const Cookie& cookie)
{
   return ExtIDMgr::getAssociatedID(cookie, L"Sarn");
}

inline WString component(const Cookie& cookie, const wchar_t* key)
{
   return CompoundID::getComponent(sarnID(cookie), key);
}

// The uuid of a local item as the server keeps it.
inline WString uuidOf(const Cookie& cookie)
{
   return Zb::UUIDToWString(SarnExportUploads::cookieUUID(cookie));
}

inline int64_t number(const WString& text)
{
   return isNumber(text) ? std::wcstoll(text.c_str(), nullptr, 10) : -1;
}

} // namespace ZbSarn::Publish
