// The effect-file format of the shader runtime: declarations, techniques and passes, and
// the errors of malformed files.

#include "platform/Cg/CgEffectParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(EffectFileFormat, ParsesDeclarationsTechniquesAndPasses)
{
   const CgFile::ParseResult r = CgFile::parse(R"(
      // a comment
      float Strength < string UIName = "Strength"; float2 Range = {0, 1}; bool Shown = true; > = 0.5;
      float4 Colour = {1, 0.5, 0.25, 1};
      texture Input < string Resource = "in.png"; >;
      texture Target : RENDERCOLORTARGET;
      /* block
         comment */
      sampler2D S = sampler_state { Texture = <Input>; MinFilter = Linear; WrapS = 3; };
      code <<< float twice(float x) { return 2.0 * x; } >>>;
      technique T < string Group = "g"; >
      {
         pass P0 < string Script = "RenderColorTarget0 = Target;"; >
         {
            VertexProgram = <<< void main() { gl_Position = ftransform(); } >>>;
            FragmentProgram = <<< void main() { gl_FragColor = vec4(twice(Strength)); } >>>;
         }
         pass { FragmentProgram = <<< void main() {} >>>; }
      }
   )",
                                                "f.fx");
   ASSERT_TRUE(r.ok) << r.listing;
   const CgFile::Effect& e = r.effect;
   // The five are Strength, Colour, Input, Target and S; the code block and the technique are kept
   // in lists of their own.
   ASSERT_EQ(e.parameters.size(), 5u);
   EXPECT_EQ(e.parameters[0].name, "Strength");
   EXPECT_EQ(e.parameters[0].value.numbers, std::vector<float>{0.5f});
   ASSERT_EQ(e.parameters[0].annotations.size(), 3u);
   EXPECT_EQ(e.parameters[0].annotations[1].value.numbers, (std::vector<float>{0, 1}));
   // A bool has no kind of its own here: true is read as the number 1.
   EXPECT_EQ(e.parameters[0].annotations[2].value.numbers, std::vector<float>{1});
   EXPECT_EQ(e.parameters[1].value.numbers, (std::vector<float>{1, 0.5f, 0.25f, 1}));
   EXPECT_EQ(e.parameters[2].annotations[0].value.text, "in.png");
   EXPECT_EQ(e.parameters[3].semantic, "RENDERCOLORTARGET");
   ASSERT_EQ(e.parameters[4].states.size(), 3u);
   // For a texture state, name holds the texture between the angle brackets, not the keyword on
   // the left; WrapS = 3 is the state checked as a plain number.
   EXPECT_EQ(e.parameters[4].states[0].name, "Input");
   EXPECT_TRUE(e.parameters[4].states[2].isNumber);
   ASSERT_EQ(e.code.size(), 1u);
   ASSERT_EQ(e.techniques.size(), 1u);
   ASSERT_EQ(e.techniques[0].passes.size(), 2u);
   // The semicolon inside the quotes belongs to the text and does not end the annotation.
   EXPECT_EQ(e.techniques[0].passes[0].annotations[0].value.text, "RenderColorTarget0 = Target;");
   // Braces and semicolons between <<< and >>> belong to the program, so they do not close the
   // pass.
   EXPECT_FALSE(e.techniques[0].passes[0].vertexProgram.empty());
   EXPECT_TRUE(e.techniques[0].passes[1].hasFragmentProgram);
   EXPECT_TRUE(e.techniques[0].passes[1].name.empty());
}

TEST(EffectFileFormat, ErrorsNameFileLineAndCause)
{
   const struct
   {
      const char* text;
      const char* listing;
   } cases[] = {
      {"float A = 1;\nfloat4 B = {1, 2};", "e.fx(2) : error: expected 4 values, found 2"},
      {"\n\nvector3 C;", "e.fx(3) : error: unknown type 'vector3'"},
      {"float A = 1", "e.fx(1) : error: expected ';', found end of file"},
      {"texture T;\nsampler2D S = sampler_state { Texture = <Missing>; };", "e.fx(2) : error: unknown texture 'Missing'"},
      {"technique T { pass P { FragmentProgram = <<< void main() {} ; } }", "e.fx(1) : error: program not closed"},
      {"string S = 3;", "e.fx(1) : error: a string value is needed"},
      {"technique T { pass P { PixelProgram = <<< >>>; } }", "e.fx(1) : error: unknown pass state 'PixelProgram'"},
      {"/* open", "e.fx(1) : error: comment not closed"},
   };
   for (const auto& c : cases) {
      const CgFile::ParseResult r = CgFile::parse(c.text, "e.fx");
      EXPECT_FALSE(r.ok) << c.text;
      // rfind from position 0 tries only the start of the listing, so this tests for a prefix: the
      // listing may go on after the expected text, but its first error must be this one.
      EXPECT_EQ(r.listing.rfind(c.listing, 0), 0u) << "listing: " << r.listing;
   }
}
