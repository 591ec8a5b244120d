/*
 * Checks the JSON reader, its Element tree and the Builder that writes text. Parsing gives a root
 * element, or a null pointer for text that is not JSON; lookups on an element fall back to a
 * default, and a child stays usable after its root is gone. Several tests feed the builder's text
 * back to the parser, so each half is checked against the other, and one compares the reader with
 * the nlohmann library text by text. Log lines go to stdout, so tests that look for them capture
 * it around the call.
 */
#include "outside/utility/ByteBufferImpl.h"
#include "outside/utility/JSON.h"
#include "outside/utility/StringConversion.h"
#include "Zb/ZbException.h"

#include "OS/iFileManager.h"
#include "OS/iUtils.h"
#include "support/Files.h"
#include "support/Text.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstring>
#include <cwchar>
#include <filesystem>
#include <limits>
#include <string>

namespace {

// Passes the length along, so a zero byte inside a test text reaches the parser and does not end
// the text.
Zb::Ptr<JSON::Element> parse(const std::string& text)
{
   return JSON::parse(text.data(), text.size());
}

} // namespace

TEST(JSON, MembersKeepTheirDocumentOrder)
{
   const auto root = parse(R"({"zeta": 1, "alpha": "a", "mid": [true, null], "beta": {"x": 2}})");
   ASSERT_TRUE(root);
   ASSERT_EQ(root->getType(), JSON::Element::eObject);
   ASSERT_EQ(root->getNumChildren(), 4u);
   const char* names[] = {"zeta", "alpha", "mid", "beta"};
   for (int i = 0; i < 4; ++i)
      EXPECT_STREQ(root->getName(i).c_str(), names[i]) << i;
   EXPECT_EQ(root->getChild(0)->asInt(), 1) << "getChild(0) is the first member";
   EXPECT_EQ(root->toText(), R"({"zeta":1,"alpha":"a","mid":[true,null],"beta":{"x":2}})") << "written back in order";
}

TEST(JSON, MemberLookupsGiveDefaultsForAbsentOrOtherTypes)
{
   // The members are read as their own type and some also as a wrong one: 42.9 loses its fraction
   // as an integer, and 1e300 is cut to the largest int64.
   const auto root = parse(R"({"text": "h\u00e9", "num": 42.9, "big": 1e300, "flag": true, "obj": {"a": 1}})");
   ASSERT_TRUE(root);
   EXPECT_STREQ(root->getString("text").c_str(), "h\xC3\xA9");
   EXPECT_TRUE(root->getWString("text") == L"h\u00e9");
   EXPECT_EQ(root->getInt("num"), 42) << "fractions cut towards zero";
   EXPECT_EQ(root->getInt("big"), INT64_MAX) << "clamped";
   EXPECT_DOUBLE_EQ(root->getDouble("num"), 42.9);
   EXPECT_TRUE(root->getBool("flag", false));

   EXPECT_TRUE(root->getString("missing").empty());
   EXPECT_TRUE(root->getString("num").empty()) << "a number is not text";
   EXPECT_EQ(root->getInt("text", -7), -7);
   EXPECT_TRUE(root->getBool("missing", true));
   EXPECT_FALSE(root->getChild("missing"));
   // The object has 5 members, so 9 and -1 lie outside on either side and give null, not the last
   // member or a bad read.
   EXPECT_FALSE(root->getChild(9));
   EXPECT_FALSE(root->getChild(-1));
   EXPECT_TRUE(root->hasNum("num"));
   EXPECT_FALSE(root->hasNum("text"));
   EXPECT_TRUE(root->hasString("text"));
   // Counts text only: of the five members just the one named "text" qualifies.
   EXPECT_EQ(root->getNumStringAttribs(), 1u);
   EXPECT_FALSE(root->getChild("obj")->getChild("a")->isObject());
}

TEST(JSON, TextsReadInPlaceAndWideAsTheirNarrowCopies)
{
   const auto root = parse(R"({"plain": "abc", "accented": "h\u00e9", "zero": "a\u0000b", "empty": "", "num": 1})");
   ASSERT_TRUE(root);
   EXPECT_EQ(root->getStringView("plain"), "abc");
   // The view needs its length given as 3; made from the literal alone it would end at the zero
   // after the a.
   EXPECT_EQ(root->getStringView("zero"), std::string_view("a\0b", 3)) << "every byte, as the document holds it";
   EXPECT_TRUE(root->getStringView("num").empty());
   EXPECT_TRUE(root->getStringView("missing").empty());

   // The wide text is the narrow one converted, whichever way it is made.
   for (const char* name : {"plain", "accented", "zero", "empty", "num", "missing"}) {
      const LightweightString<wchar_t> wide = root->getWString(name);
      const LightweightString<wchar_t> converted = fromUTF8(root->getString(name));
      // Sizes are asserted first because the comparison below reads wide.size() characters from
      // both. It goes by length, since a zero inside would end an ordinary string comparison.
      ASSERT_EQ(wide.size(), converted.size()) << name;
      EXPECT_EQ(std::wmemcmp(wide.c_str(), converted.c_str(), wide.size()), 0) << name;
   }
}

TEST(JSON, ChildOutlivesItsParentAndDocument)
{
   // Declared outside the block so that it outlives root and the list, which are released there;
   // the child alone must keep alive the data it reads.
   Zb::Ptr<JSON::Element> child;
   {
      auto root = parse(R"({"list": [{"id": 5}, {"id": 6}]})");
      ASSERT_TRUE(root);
      child = root->getChild("list")->getChildren().at(1);
   }
   ASSERT_TRUE(child);
   EXPECT_EQ(child->getInt("id"), 6);
}

TEST(JSON, TextThatIsNotJSONGivesNoElementAndALogLine)
{
   for (const std::string text : {"{", "{\"a\": }", "[1, 2", "nul", "{\"a\": 1} trailing", "\xFF\xFE"}) {
      testing::internal::CaptureStdout();
      const auto element = parse(text);
      std::fflush(stdout);
      const std::string output = testing::internal::GetCapturedStdout();
      EXPECT_FALSE(element) << text;
      EXPECT_NE(output.find("JSON::parse"), std::string::npos) << "one log line for " << text;
   }
   // No text at all is refused like bad text, without reading through the null pointer.
   EXPECT_FALSE(JSON::parse(nullptr, 0));
   EXPECT_FALSE(JSON::parse(LightweightString<char>()));
}

TEST(JSON, DeeplyNestedTextIsRefusedNotOverflowed)
{
   // A reader that called itself for each bracket would need 200000 nested calls here. The result
   // must be a null element, while the 500 levels below are still accepted.
   const std::string deep = std::string(200000, '[') + std::string(200000, ']');
   testing::internal::CaptureStdout();
   EXPECT_FALSE(parse(deep));
   testing::internal::GetCapturedStdout();

   const std::string fine = std::string(500, '[') + std::string(500, ']');
   EXPECT_TRUE(parse(fine)) << "ordinary nesting still parses";
}

TEST(JSON, ParsesTheUsedBytesOfABuffer)
{
   const char text[] = R"({"a": 1})";
   Zb::Ptr<ByteBufferImpl> buffer(new ByteBufferImpl(64));
   // The buffer holds 64 bytes, of which 8 are JSON; filled with exclamation marks, the other 56
   // would spoil the parse if they were read.
   std::memset(buffer->getBuffer(), '!', 64);
   std::memcpy(buffer->getBuffer(), text, sizeof text - 1);
   buffer->setUsed(sizeof text - 1);
   const auto element = JSON::parse(Zb::Ptr<iMemHolder>(buffer));
   ASSERT_TRUE(element) << "the unused tail is not read";
   EXPECT_EQ(element->getInt("a"), 1);
   EXPECT_FALSE(JSON::parse(Zb::Ptr<iMemHolder>()));
}

TEST(JSON, ParsesAFileAndRefusesAMissingOne)
{
   const std::string path = ZbTest::writeFile(ZbTest::homeFile("doc.json"), R"({"name": "layout"})");
   ASSERT_TRUE(std::filesystem::is_regular_file(path));
   const LightweightString<wchar_t> widePath = ZbTest::wide(path);
   const auto element = JSON::parseFile(widePath, StoredFile::eSetting);
   ASSERT_TRUE(element);
   EXPECT_STREQ(element->getString("name").c_str(), "layout");
   EXPECT_FALSE(JSON::parseFile(widePath + L".missing", StoredFile::eSetting));
}

TEST(JSON, AWrongTypeInAStoredFileReadsAsTheDefaultWithALineNamingFileAndKey)
{
   // The first four members have the wrong type for the reads below; "none" is null, which counts
   // as absent, and "ok" is right, so these two must leave no line.
   const std::string path = ZbTest::writeFile(ZbTest::homeFile("typed.json"),
                                              R"({"port": "eighty", "host": 7, "on": "yes", "rate": [1], "none": null, "ok": 3})");
   const auto stored = JSON::parseFile(ZbTest::wide(path), StoredFile::eSetting);
   ASSERT_TRUE(stored);
   testing::internal::CaptureStdout();
   EXPECT_EQ(stored->getInt("port", 80), 80);
   EXPECT_STREQ(stored->getString("host").c_str(), "");
   EXPECT_TRUE(stored->getBool("on", true));
   EXPECT_EQ(stored->getDouble("rate", 2.5), 2.5);
   EXPECT_EQ(stored->getInt("none", 4), 4);
   EXPECT_EQ(stored->getInt("ok"), 3);
   // "host" is asked for once as text and once as a list, and each mismatch gets its own line.
   EXPECT_FALSE(stored->getArray("host"));
   EXPECT_TRUE(stored->getArray("rate"));
   const std::string log = testing::internal::GetCapturedStdout();
   for (const char* key : {"\"port\" is not a number", "\"host\" is not a text", "\"on\" is not true or false",
                           "\"rate\" is not a number", "\"host\" is not a list"})
      EXPECT_NE(log.find("Stored file " + path + ": " + key), std::string::npos) << key << " in " << log;
   EXPECT_EQ(log.find("\"none\""), std::string::npos) << "null stands for absent";
   EXPECT_EQ(log.find("\"ok\""), std::string::npos);

   // Texts that come from elsewhere (replies, built documents) keep their quiet defaults.
   testing::internal::CaptureStdout();
   // The same mistake in a text parsed from memory gives the same default, but nothing in the log.
   EXPECT_EQ(JSON::parse(LightweightString<char>(R"({"port": "eighty"})"))->getInt("port", 80), 80);
   EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// Member names are looked up by an index of their own in large objects and one by one in
// small ones: both keep a repeated name once, in its first place, with its last value.
TEST(JSON, ARepeatedNameKeepsItsFirstPlaceAndLastValue)
{
   // 3 stands for the small object and 40 for the large one; the two have to stay on either side
   // of the size at which the index comes in.
   for (const int members : {3, 40}) {
      SCOPED_TRACE(std::to_string(members) + " members");
      std::string text = "{\"dup\":0";
      JSON::Builder builder;
      builder.startChild(nullptr);
      builder.add("dup", 0);
      for (int i = 1; i < members; ++i) {
         const std::string name = "m" + std::to_string(i);
         text += ",\"" + name + "\":" + std::to_string(i);
         builder.add(name.c_str(), i);
      }
      // With 3 members the text is dup 0, m1 1, m2 2, then dup again: 3 children remain, dup first
      // with the later object as its value, and m2 last.
      text += ",\"dup\":{\"last\":true}}";
      builder.add("dup", parse("{\"last\":true}"));
      builder.endChild();
      // The parser meets the repeat in the text and the builder gets it as a second add; both
      // roots have to come out alike.
      for (const auto& root : {parse(text), JSON::parse(builder.getOutput())}) {
         ASSERT_TRUE(root);
         EXPECT_EQ(root->getNumChildren(), unsigned(members));
         EXPECT_STREQ(root->getName(0).c_str(), "dup");
         EXPECT_TRUE(root->getChild(0)->getBool("last", false));
         EXPECT_STREQ(root->getName(members - 1).c_str(), ("m" + std::to_string(members - 1)).c_str());
      }
   }
}

// A hostile server's reply may be one object of many members: reading it, walking it by
// index and building it again take time in proportion to its size (before, each step
// searched the members from the start, for minutes).
TEST(JSON, AFlatObjectOfManyMembersIsReadWalkedAndRebuilt)
{
   // Large enough for a search from the start to show: for each of 300000 names it would pass
   // 150000 others on average, some 45 billion steps.
   constexpr int kMembers = 300000;
   std::string text = "{";
   for (int i = 0; i < kMembers; ++i)
      text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
   text += "}";
   const auto root = parse(text);
   ASSERT_TRUE(root);
   ASSERT_EQ(root->getNumChildren(), unsigned(kMembers));
   JSON::Builder builder;
   builder.startChild(nullptr);
   for (int i = 0; i < kMembers; ++i)
      builder.add(root->getName(i).c_str(), root->getChild(i));
   builder.endChild();
   const auto rebuilt = JSON::parse(builder.getOutput());
   ASSERT_TRUE(rebuilt);
   EXPECT_EQ(rebuilt->toText(), root->toText());
   EXPECT_EQ(rebuilt->getInt("k299999"), 299999);
}

// The reader takes exactly the texts the library takes, with the same values: each text is
// parsed by both and, where both take it, written out the same.
TEST(JSON, ReadsWhatTheLibraryReadsAndNothingElse)
{
   // No expected answers stand beside the texts: the library decides for each whether it is JSON,
   // so a new text needs no mark. Texts with a zero byte are built with a length, or they would
   // end at that byte.
   const std::string texts[] = {
      // values and blanks
      "0", "-0", "-0.0", " \t\r\n[ 1 , 2 ]\n", "true", "false", "null", "\"\"", "[]", "{}", "[[],{}]",
      std::string("{}\0after", 8), std::string("1\0", 2), std::string("[1,\0]", 5),
      "{\"a\":{\"b\":[{\"c\":null}]}}",
      // numbers: signed and unsigned edges, fractions, exponents, beyond a double
      "9223372036854775807", "9223372036854775808", "-9223372036854775808", "-9223372036854775809",
      "18446744073709551615", "18446744073709551616", "1.5", "-2.25e-3", "1E400", "-1e400", "1e-400", "4.9e-324",
      "0.1", "123456789012345678901234567890", "1e5", "1E+2", "2.5e0",
      // numbers the grammar refuses
      "01", "-", "+1", "1.", ".5", "1e", "1e+", "0x10", "- 1", "1.e5", "NaN", "Infinity", "--1", "[1,]", "[,1]",
      // literals
      "tru", "truex", "nul", "nulll", "True", "[true false]",
      // texts: escapes, surrogates, control characters, UTF-8
      "\"a\\\"b\\\\c\\/d\\b\\f\\n\\r\\t\"", "\"\\u00e9\\u20AC\\u0000x\"", "\"\\ud83d\\ude00\"",
      "\"\\ud83d\"", "\"\\ude00\"", "\"\\ud83d\\u0041\"", "\"\\ud83dx\"", "\"\\u12\"", "\"\\u12g4\"", "\"\\x\"",
      "\"tab\there\"", std::string("\"nul\0in\"", 8), "\"\x7F\"", "\"\xC3\xA9\"", "\"\xE2\x82\xAC\"",
      "\"\xF0\x9F\x98\x80\"", "\"\xC0\xAF\"", "\"\xC3\"", "\"\xE0\x80\xAF\"", "\"\xED\xA0\x80\"",
      "\"\xF4\x90\x80\x80\"", "\"\xF5\x80\x80\x80\"", "\"\xFF\"", "\"unterminated", "\"\\",
      // byte-order mark, trailing and missing parts
      "\xEF\xBB\xBF{\"a\":1}", "\xEF\xBB{}", "{\"a\":1} x", "{\"a\" 1}", "{\"a\":}", "{a:1}", "{\"a\":1,}",
      "{,\"a\":1}", "[1 2]", "{\"a\":1 \"b\":2}", "[1]]", "[[1]", "{\"a\":1}}", " ", "[\"a\"\n",
      // repeated names
      "{\"a\":1,\"b\":2,\"a\":3}", "{\"a\":{\"x\":1},\"a\":[2],\"b\":0,\"a\":\"last\"}",
      "{\"\":1,\"\":2}", "{\"k\\u0041\":1,\"kA\":2}"};
   for (const std::string& text : texts) {
      SCOPED_TRACE(text);
      const bool accepted = nlohmann::ordered_json::accept(text);
      testing::internal::CaptureStdout();
      const auto element = parse(text);
      const std::string log = testing::internal::GetCapturedStdout();
      ASSERT_EQ(bool(element), accepted);
      if (!accepted) {
         EXPECT_NE(log.find("JSON::parse"), std::string::npos) << "the library's reason is logged";
         continue;
      }
      EXPECT_EQ(log, "");
      // The library's ordered document also keeps a repeated name in its first place with its
      // last value.
      const LightweightString<char> written = element->toText();
      // The library writes without indentation here, and replaces bytes that are not UTF-8 instead
      // of throwing, so a bad byte would show as a difference and not as an exception.
      EXPECT_EQ(std::string(written.c_str(), written.size()),
                nlohmann::ordered_json::parse(text).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
   }
}

// Numbers read with the library's types and conversions.
TEST(JSON, NumbersKeepTheLibrarysTypesAndValues)
{
   // Whole numbers without an exponent are held as 64-bit integers, signed or unsigned, while they
   // fit; the rest become doubles. 18446744073709551615 is the largest that fits, and one more is
   // a double.
   const auto root = parse(R"({"big":18446744073709551615,"min":-9223372036854775808,"over":18446744073709551616,)"
                           R"("frac":-2.75,"exp":1e3,"zero":-0,"text":"5"})");
   ASSERT_TRUE(root);
   EXPECT_EQ(root->getInt("big"), std::numeric_limits<int64_t>::max()) << "an unsigned beyond int64 is clamped";
   EXPECT_EQ(root->getDouble("big"), 18446744073709551615.0);
   EXPECT_EQ(root->getInt("min"), std::numeric_limits<int64_t>::min());
   EXPECT_EQ(root->getDouble("over"), 18446744073709551616.0) << "beyond 64 bits: a double";
   EXPECT_EQ(root->getInt("frac"), -2) << "cut towards zero";
   EXPECT_EQ(root->getInt("exp"), 1000);
   // With 7 as the default, a 0 shows that the member was read.
   EXPECT_EQ(root->getInt("zero", 7), 0);
   EXPECT_EQ(root->getInt("text", 7), 7);
   EXPECT_TRUE(root->hasNum("exp"));
   EXPECT_FALSE(root->hasNum("text"));
   // Writing keeps the type: 1e3 was read as a double and comes out as 1000.0, while -0 comes out
   // as the integer 0, without its sign.
   EXPECT_EQ(std::string(root->toText().c_str()),
             R"({"big":18446744073709551615,"min":-9223372036854775808,"over":1.8446744073709552e+19,)"
             R"("frac":-2.75,"exp":1000.0,"zero":0,"text":"5"})");
}

TEST(JSONBuilder, WritesNestedObjectsAndArraysInOrder)
{
   JSON::Builder builder;
   // The root has no parent to name it in, so this name is dropped and the output starts with the
   // bare object.
   builder.startChild("ignored");
   builder.add("b", 1);
   builder.add("a", L"wide \u00e9");
   builder.startArray("list");
   // Elements of an array have no name, so null is passed for it here and for the object and
   // number that follow.
   builder.add(nullptr, true);
   builder.startChild(nullptr);
   builder.add("x", int64_t(-5));
   builder.endChild();
   builder.add(nullptr, 2.5);
   builder.endArray();
   builder.addNull("none");
   builder.add("quote", "say \"hi\"\n");
   builder.add("copy", parse(R"({"k": [1]})"));
   builder.endChild();
   EXPECT_TRUE(builder.getOutput() ==
               L"{\"b\":1,\"a\":\"wide \u00e9\",\"list\":[true,{\"x\":-5},2.5],\"none\":null,"
               L"\"quote\":\"say \\\"hi\\\"\\n\",\"copy\":{\"k\":[1]}}");
   const auto back = JSON::parse(builder.getOutput());
   ASSERT_TRUE(back) << "the output parses";
   EXPECT_STREQ(back->getName(0).c_str(), "b");
}

TEST(JSONBuilder, AMemberKeepsItsTextAroundACharacterUTF8CannotHold)
{
   // Put together one character at a time because a universal character name in a literal may not
   // stand for a lone surrogate such as 0xD800; the closing 0 ends the string.
   const wchar_t unpaired[] = {L'p', L'-', wchar_t(0xD800), L'.', L'p', L'n', L'g', 0};
   JSON::Builder builder;
   builder.startChild(nullptr);
   builder.add("name", unpaired);
   builder.add("after", L"kept");
   builder.endChild();
   const auto back = JSON::parse(builder.getOutput());
   ASSERT_TRUE(back);
   EXPECT_STREQ(back->getString("name").c_str(), "p-\xEF\xBF\xBD.png") << "the character becomes U+FFFD; the rest stays";
   EXPECT_STREQ(back->getString("after").c_str(), "kept");
}

TEST(JSONBuilder, MisuseIsABrokenInvariant)
{
   {
      JSON::Builder builder;
      EXPECT_THROW(builder.endChild(), Zb::Exception::RuntimeError) << "nothing open";
      EXPECT_THROW(builder.add("a", 1), Zb::Exception::RuntimeError) << "no container";
   }
   {
      JSON::Builder builder;
      builder.startArray(nullptr);
      EXPECT_THROW(builder.endChild(), Zb::Exception::RuntimeError) << "an array is not an object";
      EXPECT_THROW(builder.getOutput(), Zb::Exception::RuntimeError) << "still open";
      // The refused calls above left the builder as it was: the array can still be closed, and a
      // second root refused after that does not spoil the finished text.
      builder.endArray();
      EXPECT_THROW(builder.startChild(nullptr), Zb::Exception::RuntimeError) << "a second root";
      EXPECT_TRUE(builder.getOutput() == L"[]");
   }
   EXPECT_TRUE(JSON::Builder().getOutput().empty()) << "an empty builder writes nothing";
}
