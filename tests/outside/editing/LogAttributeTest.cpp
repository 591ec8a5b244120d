/*
 * Tests how LogAttribute definitions are written to and read from JSON. One test saves two
 * definitions to a temporary file and loads them again; the other parses short texts, many of them
 * broken or with values of the wrong kind, and checks what is kept. Both use describe(), which
 * flattens an attribute to one line so that a whole definition can be compared as text.
 */
#include "outside/editing/LogAttribute.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The fields are parted by bars; the 4 or dash near the end tells whether log type 4 applies, and
// each allowed value follows as [value,thumbnail,extra].
std::string describe(const LogAttribute& a)
{
   // Narrowing goes character by character and keeps one byte of each, so the round-trip test also
   // compares names and allowed values directly.
   std::wstring name(a.getDisplayName().getString().c_str());
   std::string out = std::string(name.begin(), name.end()) + "|" + a.getInternalName().c_str() + "|" +
                     std::to_string(int32_t(a.getType())) + "|" + std::to_string(a.getFieldType()) + "|" +
                     std::to_string(a.getFlags()) + "|" + std::to_string(a.getWidth()) + "|" +
                     std::to_string(a.getSetting()) + "|" + (a.isApplicableTo(4) ? "4" : "-") + "|";
   for (const LogAttribute::ListItem& v : a.getAllowedValues()) {
      std::wstring value(v.value.c_str()), image(v.thumbnail.c_str());
      out += "[" + std::string(value.begin(), value.end()) + "," + std::string(image.begin(), image.end()) + "," +
             v.extra.c_str() + "]";
   }
   return out;
}

} // namespace

TEST(LogAttribute, DefinitionsReadBackAsSaved)
{
   LogAttribute colour(UIString(L"Colour \u00e9"), "colour", 'W', 3, 120, LogAttribute::eType(10002));
   colour.setSetting(1055);
   colour.setApplicableTypes(8);
   colour.setAllowedValues({{L"Red", L"red.png", "r"}, {L"Gr\u00fcn", L"", "g"}});
   const LogAttribute note(UIString(L"Note"), "note", 'u', 1, 0, LogAttribute::eType(10003));
   const std::string path = ::testing::TempDir() + "definitions.json";
   std::wstring widePath(path.begin(), path.end());
   ASSERT_TRUE(LogAttribute::save(LightweightString<wchar_t>(widePath.c_str()), {colour, note}));

   const std::vector<LogAttribute> read = LogAttribute::load(LightweightString<wchar_t>(widePath.c_str()));
   ASSERT_EQ(read.size(), 2u);
   EXPECT_EQ(read[0].getDisplayName(), colour.getDisplayName());
   EXPECT_EQ(read[0].getAllowedValues(), colour.getAllowedValues());
   EXPECT_EQ(describe(read[0]), describe(colour));
   EXPECT_FALSE(read[0].isApplicableTo(4)) << "the word of log types is kept";
   EXPECT_EQ(describe(read[1]), describe(note));
   EXPECT_TRUE(read[1].isApplicableTo(4)) << "no word of log types: every type";
}

TEST(LogAttribute, OddDefinitionsReadAsTheirUsableParts)
{
   // The outer text must be a complete JSON array, or nothing is read; inside it, elements that
   // are not objects are skipped, nested arrays included. Numbers lose their fraction, so type 7.9
   // reads as 7, while flags of -1 come back as the unsigned 4294967295 and a width of 1e300 as 0.
   // In the allowed values, "image" fills the thumbnail and "id" the extra text, and an object
   // with no usable field still gives an empty entry, [,,].
   const struct
   {
      const char* text;
      std::vector<std::string> expected;
   } cases[] = {
      {"", {}},
      {"{\"name\":\"x\"}", {}},
      {"\"x\"", {}},
      {"[{\"name\":\"a\"", {}},
      {"[{\"name\":\"a\"}] trailing", {}},
      {"[]", {}},
      {"[1, \"x\", null, [{\"name\":\"nested\"}], {\"name\":\"a\",\"type\":7}]", {"a||7|0|0|0|0|4|"}},
      // A key given twice counts as its last value; a value of another kind as absent.
      {"[{\"name\":\"a\",\"name\":\"b\",\"type\":\"7\",\"field\":[1],\"flags\":{\"x\":1},\"width\":true}]", {"b||0|0|0|0|0|4|"}},
      {"[{\"name\":1,\"internal\":{\"name\":\"no\"},\"type\":7.9,\"setting\":-2,\"flags\":-1}]",
       {"||7|0|4294967295|0|-2|4|"}},
      {"[{\"name\":\"a\",\"width\":1e300,\"logtypes\":-1.5}]", {"a||0|0|0|0|0|4|"}},
      {"[{\"name\":\"a\",\"values\":[{\"value\":\"v\",\"image\":\"i\",\"id\":\"k\"},3,[\"w\"],{\"value\":2,\"extra\":{\"id\":\"no\"}}]}]",
       {"a||0|0|0|0|0|4|[v,i,k][,,]"}},
      {"[{\"name\":\"a\",\"values\":[{\"value\":\"v\"}],\"values\":\"none\"}]", {"a||0|0|0|0|0|4|"}},
      {"[{\"name\":\"a\",\"values\":[{\"value\":\"v\"}],\"values\":[{\"value\":\"w\"}]}]", {"a||0|0|0|0|0|4|[w,,]"}},
      {"[{\"logtypes\":8},{\"name\":\"b\"}]", {"||0|0|0|0|0|-|", "b||0|0|0|0|0|4|"}},
   };
   for (const auto& c : cases) {
      std::vector<std::string> got;
      for (const LogAttribute& attribute : LogAttribute::parse(c.text))
         got.push_back(describe(attribute));
      EXPECT_EQ(got, c.expected) << c.text;
   }
}
