// Shader effects compiled and run on the GPU (Mesa's software renderer): values reaching the
// programs, inputs sampled with their texture coordinates, multi-pass rendering through
// render-target textures, compiler definitions, and the text effect the application ships.

#include "OS/Mac/GPUImage.h"
#include "OS/Mac/GPURenderer.h"
#include "OS/Mac/OpenGLShaderEffect.h"
#include "OS/Mac/OpenGLTextureCache.h"
#include "OS/Mac/OpenGLUtils.h"
#include "OS/iHostImage.h"
#include "OS/iMediaServices.h"
#include "OS/iOperatingSystem.h"
#include "OS/iUtils.h"
#include "support/Files.h"
#include "support/Text.h"

#include "OpenGLTestHelpers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ZbGLTest::paint;
using ZbGLTest::pixelAt;

// The tests share one path: compile turns effect text into an effect, render or renderPass draws
// with it, and pixel copies the result to host memory to read one colour.
class ShaderEffectRenderTest : public testing::Test
{
protected:
   void SetUp() override { OpenGLUtils::instance(); }

   Zb::Ptr<OpenGLShaderEffect> compile(const std::string& text,
                                       const std::vector<iShaderEffect::CompilerDefinition>& defs = {})
   {
      const std::string path = ZbTest::writeFile(ZbTest::homeFile("render.fx"), text);
      ShaderCompileResult r = OS()->mediaServices()->compileFXFile(ZbTest::wide(path), defs);
      // A non-empty listing fails the test without stopping it, so callers still check the
      // returned pointer before using it.
      EXPECT_TRUE(r.listing.empty()) << r.listing.c_str();
      return Zb::dynamicCast<OpenGLShaderEffect>(r.effect);
   }

   // The pixel at (x, y), OpenGL's y from the bottom row, as 0xAARRGGBB.
   static uint32_t pixel(const Zb::Ptr<iGPUImage>& image, int x, int y)
   {
      Zb::Ptr<iHostImage> host = OpenGLUtils::copyToHost(Zb::dynamicCast<GPUImage>(image));
      return pixelAt(host->lock(), x, y);
   }
};

// Channels within one step of each other.
::testing::AssertionResult near(uint32_t actual, uint32_t expected)
{
   // Compares the four 8-bit channels one by one, as ints so that a difference may be negative.
   // The tolerance allows for rounding: 0.5 of 255 is 127.5, and both 0x7F and 0x80 pass against
   // 0x80.
   for (int shift = 0; shift < 32; shift += 8) {
      const int a = int(actual >> shift & 0xFF), e = int(expected >> shift & 0xFF);
      if (std::abs(a - e) > 1)
         return ::testing::AssertionFailure() << std::hex << "0x" << actual << " is not 0x" << expected;
   }
   return ::testing::AssertionSuccess();
}

TEST_F(ShaderEffectRenderTest, ParameterValuesReachTheProgram)
{
   const Zb::Ptr<OpenGLShaderEffect> effect =
      compile("float4 Colour = {0, 0, 0, 1};\nfloat Level = 0;\n"
              "technique Fill { pass P { FragmentProgram = <<< void main() { gl_FragColor = vec4(Colour.rgb, Level); } >>>; } }");
   ASSERT_TRUE(effect);
   // The values set here replace defaults that would give 0x00000000. Alpha comes from Level, not
   // from the colour, so 0xFFFF0080 shows both: FF for Level 1.0, then FF, 00 and 80 for 1, 0 and
   // 0.5.
   EXPECT_TRUE(effect->setColour(LightweightString<char>("Colour"), NormalisedRGB(1, 0, 0.5f, 1)));
   EXPECT_TRUE(effect->setFloat(LightweightString<char>("Level"), 1.0f));
   const Zb::Ptr<iGPUImage> image = effect->render(XY<int>(8, 8), {}, iGPUImage::eRGBA8);
   ASSERT_TRUE(image);
   EXPECT_TRUE(near(pixel(image, 3, 3), 0xFFFF0080));
   EXPECT_TRUE(near(pixel(image, 7, 7), 0xFFFF0080));
}

// Copies its input using coordinate set 1, the one that a source's texCoords feed. Two tests share
// it, one with a source and one without.
const char* const copyEffect = "texture Input;\nsampler2D S = sampler_state { Texture = <Input>; };\n"
                               "technique Copy { pass P { FragmentProgram = <<< void main() {"
                               " gl_FragColor = texture2D(S, gl_TexCoord[1].xy); } >>>; } }";

TEST_F(ShaderEffectRenderTest, InputsAreSampledAtTheirTextureCoordinates)
{
   const Zb::Ptr<OpenGLShaderEffect> effect = compile(copyEffect);
   ASSERT_TRUE(effect);
   // Green, with its lowest quarter blue.
   const Zb::Ptr<GPUImage> source(new GPUImage(XY<int>(16, 16), iGPUImage::eRGBA8));
   paint(source, 0, 1, 0, 4, 0, 0, 1);

   // texCoords is left at its default, which covers the whole input: row 12 shows green and row 1
   // falls in the blue rows 0 to 3.
   std::vector<iShaderEffect::Source> sources = {{LightweightString<char>("Input"), Zb::Ptr<iGPUResource>(source)}};
   Zb::Ptr<iGPUImage> image = effect->render(XY<int>(16, 16), sources, iGPUImage::eRGBA8);
   EXPECT_TRUE(near(pixel(image, 8, 12), 0xFF00FF00));
   EXPECT_TRUE(near(pixel(image, 8, 1), 0xFF0000FF)) << "the whole input, the right way up";

   // Every corner at one point of the blue band: the whole result is blue.
   for (XY<float>& t : sources[0].texCoords)
      t = XY<float>(0.5f, 0.1f);
   // A height of 0.1 in 16 rows is 1.6, inside the blue band, so row 12 turns from green to blue
   // although the source image is unchanged.
   image = effect->render(XY<int>(16, 16), sources, iGPUImage::eRGBA8);
   EXPECT_TRUE(near(pixel(image, 8, 12), 0xFF0000FF));
   EXPECT_TRUE(effect->getBoundTextures().empty()) << "render unbinds at its end";
}

TEST_F(ShaderEffectRenderTest, InputWithoutSourceSamplesBlack)
{
   const Zb::Ptr<OpenGLShaderEffect> effect = compile(copyEffect);
   ASSERT_TRUE(effect);
   const Zb::Ptr<iGPUImage> image = effect->render(XY<int>(8, 8), {}, iGPUImage::eRGBA8);
   // The mask drops alpha, so the check covers red, green and blue alone.
   EXPECT_EQ(pixel(image, 4, 4) & 0xFFFFFF, 0u) << "the black texture's colour";
}

TEST_F(ShaderEffectRenderTest, ThreePassesChainThroughRenderTargets)
{
   // Pass A writes Base to First, B adds green and writes to Second, and C has no script, so it
   // draws to the image given to render. B and C each sample the pass before, so a broken link
   // would lose red or green from the result. The lower-case rendercolortarget0 shows that the
   // script's name matches in either case.
   const Zb::Ptr<OpenGLShaderEffect> effect = compile(R"(
      float4 Base = {0.2, 0, 0, 1};
      texture First : RENDERCOLORTARGET;
      texture Second : RENDERCOLORTARGET;
      sampler2D FirstS = sampler_state { Texture = <First>; };
      sampler2D SecondS = sampler_state { Texture = <Second>; };
      technique Chain
      {
         pass A < string Script = "RenderColorTarget0 = First;"; >
         { FragmentProgram = <<< void main() { gl_FragColor = Base; } >>>; }
         pass B < string Script = "rendercolortarget0 = Second;"; >
         { FragmentProgram = <<< void main() { gl_FragColor = texture2D(FirstS, gl_TexCoord[0].xy) + vec4(0.0, 0.4, 0.0, 0.0); } >>>; }
         pass C
         { FragmentProgram = <<< void main() { gl_FragColor = texture2D(SecondS, gl_TexCoord[1].xy) + vec4(0.0, 0.0, 0.6, 0.0); } >>>; }
      }
   )");
   ASSERT_TRUE(effect);
   ASSERT_EQ(effect->getPasses().size(), 3u);
   const Zb::Ptr<GPUImage> target(new GPUImage(XY<int>(32, 16), iGPUImage::eRGBA8));
   effect->render(Zb::Ptr<iGPUImage>(target), {});
   // 0.2, 0.4 and 0.6 of 255.
   EXPECT_TRUE(near(pixel(target, 0, 0), 0xFF336699));
   // Opposite corners together check that the result reaches across the whole 32 by 16 image.
   EXPECT_TRUE(near(pixel(target, 31, 15), 0xFF336699));
}

TEST_F(ShaderEffectRenderTest, PassBeyondTheTechniqueDrawsNothing)
{
   const Zb::Ptr<OpenGLShaderEffect> effect =
      compile("technique T { pass P { FragmentProgram = <<< void main() { gl_FragColor = vec4(1.0); } >>>; } }");
   ASSERT_TRUE(effect);
   const Zb::Ptr<GPUImage> target(new GPUImage(XY<int>(8, 8), iGPUImage::eRGBA8));
   // Blue all over, so that a pass drawn by mistake would show as the program's white.
   paint(target, 0, 0, 1);
   {
      const Zb::Ptr<GPURenderer> renderer(new GPURenderer(target.get(), GPURenderer::eBottomUp));
      // The technique has one pass, index 0, so 1 is the first index past the end and 600 lies far
      // beyond it. Both calls must return without drawing.
      effect->renderPass(1, Zb::Rectangle<float>(0, 0, 8, 8), {});
      effect->renderPass(600, Zb::Rectangle<float>(0, 0, 8, 8), {});
   }
   EXPECT_EQ(pixel(target, 4, 4), 0xFF0000FFu);
}

TEST_F(ShaderEffectRenderTest, CompilerDefinitionsReachThePrograms)
{
   // LEVEL comes from the list passed here, while OSX is not in it and must be defined by the
   // compile itself. The expected pixel holds 0.5 as 80 in red and OSX as FF in green, so OSX has
   // to stand for a number, not an empty definition.
   const Zb::Ptr<OpenGLShaderEffect> effect =
      compile("technique T { pass P { FragmentProgram = <<< void main() { gl_FragColor = vec4(LEVEL, float(OSX), 0.0, 1.0); } >>>; } }",
              {{LightweightString<char>("LEVEL"), LightweightString<char>("0.5")}});
   ASSERT_TRUE(effect);
   EXPECT_TRUE(near(pixel(effect->render(XY<int>(4, 4), {}, iGPUImage::eRGBA8), 1, 1), 0xFF80FF00));
}

TEST_F(ShaderEffectRenderTest, TechniqueWhoseProgramDoesNotCompileIsNotValid)
{
   // Bad uses an undeclared name and is dropped, while Good stays and becomes the current
   // technique. compile also expects an empty listing, so the lost technique must not be reported
   // there.
   const Zb::Ptr<OpenGLShaderEffect> effect =
      compile("technique Bad { pass P { FragmentProgram = <<< void main() { gl_FragColor = undefinedThing; } >>>; } }\n"
              "technique Good { pass P { FragmentProgram = <<< void main() { gl_FragColor = vec4(1.0); } >>>; } }");
   ASSERT_TRUE(effect);
   EXPECT_EQ(effect->getTechniques().size(), 1u);
   EXPECT_STREQ(cgGetTechniqueName(effect->getCurrentTechnique()), "Good");

   testing::internal::CaptureStdout();
   const std::string path =
      ZbTest::writeFile(ZbTest::homeFile("bad.fx"), "technique Bad { pass P { FragmentProgram = <<< void main() { x } >>>; } }");
   // With its single technique invalid, the whole compile gives no effect and says so on stdout,
   // which is captured from before the call.
   const ShaderCompileResult r = OS()->mediaServices()->compileFXFile(ZbTest::wide(path), {});
   EXPECT_NE(testing::internal::GetCapturedStdout().find("no valid techniques"), std::string::npos);
   EXPECT_FALSE(r.effect);
}

TEST_F(ShaderEffectRenderTest, TextEffectColoursTheMask)
{
   const std::string path = std::string(ZB_TEST_RESOURCES) + "/Shaders/TextEffects.fx";
   const ShaderCompileResult r = OS()->mediaServices()->compileFXFile(ZbTest::wide(path), {});
   const Zb::Ptr<OpenGLShaderEffect> effect = Zb::dynamicCast<OpenGLShaderEffect>(r.effect);
   ASSERT_TRUE(effect) << r.listing.c_str();
   ASSERT_TRUE(effect->setTechnique(LightweightString<char>("ClearTypeBlend")));
   ASSERT_EQ(effect->getNumInputs(), 1u);
   EXPECT_EQ(effect->getInput(0).name, "Input");
   ASSERT_TRUE(effect->setColour(LightweightString<char>("FaceColour1"), NormalisedRGB(1, 0, 0, 1)));

   // A white mask whose lowest rows are black (no text there).
   const Zb::Ptr<GPUImage> mask(new GPUImage(XY<int>(16, 16), iGPUImage::eRGBA8));
   paint(mask, 1, 1, 1, 4, 0, 0, 0);
   const Zb::Ptr<iGPUImage> image = effect->render(
      XY<int>(16, 16), {{LightweightString<char>("Input"), Zb::Ptr<iGPUResource>(mask)}}, iGPUImage::eRGBA8);
   EXPECT_TRUE(near(pixel(image, 8, 12), 0xFFFF0000)) << "text: the colour, opaque";
   // The mask goes into alpha alone: red stays FF where alpha is 00, so the colour is not
   // multiplied by the mask.
   EXPECT_TRUE(near(pixel(image, 8, 1), 0x00FF0000)) << "no text: transparent";
}

} // namespace
