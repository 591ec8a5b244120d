/*
 * Checks how HTTPRequest turns a base and a list of options into URL text, escaped or raw. A small
 * parser takes the result apart as a server would: it splits at the separators first and unescapes
 * afterwards. The tests can therefore ask what a receiver would understand and not just compare
 * strings. The main rule tested is that option text stays within its own option, whatever
 * characters it holds.
 */
#include "OSPrivate/HTTPRequest.h"

#include "outside/utility/StringConversion.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <utility>
#include <vector>

using ZbTest::narrow;

namespace {

// Decodes a percent sign followed by two hex digits and copies everything else, so a lone "%" as
// in "100%" survives. A plus sign is not turned into a blank.
std::string unescape(const std::string& text)
{
   std::string plain;
   for (std::size_t i = 0; i < text.size(); ++i) {
      // The casts matter because isxdigit is undefined for negative char values, which bytes of
      // UTF-8 text can be.
      if (text[i] == '%' && i + 2 < text.size() && std::isxdigit((unsigned char)text[i + 1]) &&
          std::isxdigit((unsigned char)text[i + 2])) {
         // For "%20" this parses "20" as hexadecimal, giving a blank; the index then skips the two
         // digits.
         plain.push_back(char(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
         i += 2;
      }
      else
         plain.push_back(text[i]);
   }
   return plain;
}

// The path and the (key, value) pairs of a URL, as a server splits them.
struct SplitURL
{
   std::string path;
   std::vector<std::pair<std::string, std::string>> options;
   bool hasFragment = false;
};

// Does not cut off a fragment but only notes that a '#' is present.
SplitURL split(const std::string& url)
{
   SplitURL parts;
   parts.hasFragment = url.find('#') != std::string::npos;
   const std::size_t question = url.find('?');
   parts.path = url.substr(0, question);
   if (question == std::string::npos)
      return parts;
   std::string query = url.substr(question + 1);
   std::size_t start = 0;
   // The comparison includes the end, so an empty last piece counts: "a=1&" gives two options and
   // "x?" gives one empty one. The loop ends because start becomes one more than the size after
   // the last piece.
   while (start <= query.size()) {
      std::size_t end = query.find('&', start);
      if (end == std::string::npos)
         end = query.size();
      const std::string pair = query.substr(start, end - start);
      const std::size_t equals = pair.find('=');
      // Splits at the first '=', so further ones belong to the value. Unescaping after the split
      // keeps "%26" or "%3D" from acting as a separator.
      parts.options.emplace_back(unescape(pair.substr(0, equals)),
                                 equals == std::string::npos ? std::string() : unescape(pair.substr(equals + 1)));
      start = end + 1;
   }
   return parts;
}

} // namespace

TEST(HTTPRequest, WritesTheBaseAndOptionsInOrder)
{
   struct Case
   {
      const wchar_t* base;
      std::vector<std::pair<const wchar_t*, const wchar_t*>> options;
      const wchar_t* url;
   };
   // Without a base there is no '?', repeated keys are all kept in order, and an empty value keeps
   // its '='.
   const Case cases[] = {
      {L"", {{L"a", L"1"}, {L"b", L"2"}}, L"a=1&b=2"},
      {L"x", {}, L"x"},
      {L"x", {{L"k", L"v"}}, L"x?k=v"},
      {L"api/v2/clips", {{L"id", L"3"}, {L"id", L"4"}, {L"max", L""}}, L"api/v2/clips?id=3&id=4&max="},
   };
   for (const Case& c : cases) {
      HTTPRequest request(c.base);
      for (const auto& [key, value] : c.options)
         request.addOpt(key, value);
      for (const auto encoding : {HTTPRequest::eEscaped, HTTPRequest::eRaw})
         EXPECT_EQ(narrow(request.asString(encoding)), narrow(c.url)) << "base '" << narrow(c.base) << "' encoding " << encoding;
   }
}

TEST(HTTPRequest, EscapesKeysAndValuesOnlyWhenAskedTo)
{
   HTTPRequest request(L"search");
   request.addOpt(L"q", L"a b&c=\u00e9");
   // The accented letter is escaped byte by byte from its UTF-8 form, C3 A9.
   EXPECT_EQ(narrow(request.asString(HTTPRequest::eEscaped)), "search?q=a%20b%26c%3D%C3%A9");
   EXPECT_EQ(narrow(request.asString(HTTPRequest::eRaw)), "search?q=a b%26c=\u00e9")
      << "raw text keeps its blank, its '=' and its letters, but not the '&'";

   HTTPRequest escaped(L"search");
   escaped.addOpt(L"q", L"already%20escaped");
   EXPECT_EQ(narrow(escaped.asString(HTTPRequest::eRaw)), "search?q=already%20escaped") << "raw text stays as given";
}

TEST(HTTPRequest, AnEscapedKeyOrValueKeepsItsTextAroundACharacterUTF8CannotHold)
{
   // D800 is half of a surrogate pair, which has no UTF-8 form by itself. It is tried as a key and
   // as a value.
   const wchar_t unpaired[] = {L'p', L'-', wchar_t(0xD800), L'.', L'p', L'n', L'g', 0};
   HTTPRequest request(L"search");
   request.addOpt(unpaired, L"x");
   request.addOpt(L"q", unpaired);
   EXPECT_EQ(narrow(request.asString(HTTPRequest::eEscaped)), "search?p-%EF%BF%BD.png=x&q=p-%EF%BF%BD.png")
      << "the character becomes U+FFFD; the rest stays";
}

TEST(HTTPRequest, NoKeyOrValueCanAddAnOptionOrChangeThePath)
{
   // Ten texts used as key and as value in both encodings give 200 URLs.
   const wchar_t* hostile[] = {L"a&admin=1", L"x#frag", L"../../etc?p=1", L"k=v", L"line\r\nHost: evil", L"\\..\\",
                               L"/absolute", L"100%", L"?", L""};
   for (const wchar_t* key : hostile) {
      for (const wchar_t* value : hostile) {
         for (const auto encoding : {HTTPRequest::eEscaped, HTTPRequest::eRaw}) {
            HTTPRequest request(L"api/v2/items");
            request.addOpt(key, value);
            // A marker after the tested option: an unescaped '&' would raise the count to three,
            // and a '#' would set the fragment flag.
            request.addOpt(L"after", L"1");
            const std::string url = narrow(request.asString(encoding));
            const SplitURL parts = split(url);
            EXPECT_EQ(parts.path, "api/v2/items") << url;
            EXPECT_FALSE(parts.hasFragment) << url;
            EXPECT_EQ(url.find_first_of("\r\n"), std::string::npos) << url;
            ASSERT_EQ(parts.options.size(), 2u) << url;
            EXPECT_EQ(parts.options[1], std::make_pair(std::string("after"), std::string("1"))) << url;
            // Only escaped text comes back exactly. Raw text keeps '=', so the key "k=v" would be
            // read as the key "k".
            if (encoding == HTTPRequest::eEscaped) {
               EXPECT_EQ(parts.options[0].first, narrow(key)) << url;
               EXPECT_EQ(parts.options[0].second, narrow(value)) << url;
            }
         }
      }
   }
}

TEST(HTTPRequest, WithoutABaseNoOptionTextCanBecomeAPath)
{
   HTTPRequest request(L"");
   // With no '?' written, the key opens the text, so a slash left in it would read as part of a
   // path.
   request.addOpt(L"../admin", L"x/y?z");
   for (const auto encoding : {HTTPRequest::eEscaped, HTTPRequest::eRaw}) {
      const std::string url = narrow(request.asString(encoding));
      EXPECT_EQ(url.find_first_of("/?#\\"), std::string::npos) << url;
   }
}

TEST(HTTPRequest, AppendJoinsWithOneSeparator)
{
   HTTPRequest request(L"api/v2/");
   // Here both sides bring a slash and one is dropped; in the next call neither does and one is
   // added.
   request.append(L"/clips");
   request.append(L"42");
   request.addOpt(L"markers", L"true");
   EXPECT_EQ(narrow(request.asString(HTTPRequest::eEscaped)), "api/v2/clips/42?markers=true");
}

TEST(HTTPRequest, WritesAtMost65535Options)
{
   HTTPRequest request(L"x");
   // Adds one option more than the limit; the extra one is left out of the text without an error.
   for (int i = 0; i < 65536; ++i)
      request.addOpt(L"k", L"v");
   const std::string url = narrow(request.asString(HTTPRequest::eRaw));
   EXPECT_EQ(split(url).options.size(), 65535u);
}
