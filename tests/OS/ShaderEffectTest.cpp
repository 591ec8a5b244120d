// Shader effects on parsed effect files: the file format, technique and pass choice, "Script"
// render targets, parameters and annotations, and input bindings. No GPU work happens here:
// bindings use stand-in textures and nothing is drawn.

#include "OS/GraphicPrimitives.h"
#include "OS/Mac/OpenGLShaderEffect.h"
#include "OS/iGraphicPrimitivesRenderer.h"
#include "OS/iHostImage.h"
#include "OS/iShaderEffect.h"
#include "support/Files.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Validation refuses a pass without a fragment program, so this is the least state that lets a
// test pass count. Tests that only need a pass to exist share it.
const char* const passThrough = "FragmentProgram = <<< void main() { gl_FragColor = vec4(1.0); } >>>;";

// Builds one pass as effect text. Empty annotations leave out the angle brackets altogether:
// pass("P") gives "pass P { ... }", while pass("P", "float Script = 1;") gives "pass P < float
// Script = 1; > { ... }".
std::string pass(const std::string& name, const std::string& annotations = "")
{
   return "pass " + name + (annotations.empty() ? "" : " < " + annotations + " >") + " { " + passThrough + " }\n";
}

// Gives each test its own runtime context and keeps the most recently loaded effect. A test may
// call load() repeatedly; each call replaces effect_, so handles taken from the earlier effect
// should not be used afterwards.
class ShaderEffectTest : public testing::Test
{
protected:
   void SetUp() override { context_ = cgCreateContext(); }
   void TearDown() override
   {
      // The effect was made in this context and refers to objects inside it, so the fixture lets
      // go of it before the context is destroyed.
      effect_.reset();
      cgDestroyContext(context_);
   }

   // Loads text as an effect file; the effect is kept by the fixture.
   ShaderCompileResult load(const std::string& text, const std::vector<iShaderEffect::CompilerDefinition>& defs = {})
   {
      // Each call writes to the same file, so the last text wins. The listing test looks for this
      // file name in the error message, so the two have to change together.
      const std::string path = ZbTest::writeFile(ZbTest::homeFile("effect.fx"), text);
      ShaderCompileResult result = OpenGLShaderEffect::load(context_, CG_PROFILE_GLSLF, path.c_str(), defs);
      // Kept as the concrete class because the tests inspect passes, samplers and bound textures.
      // Tests check result.effect before they use effect_, as a failed load leaves nothing to look
      // at.
      effect_ = Zb::dynamicCast<OpenGLShaderEffect>(result.effect);
      return result;
   }

   // Asks the runtime for the name through the current technique's handle, so an effect must have
   // been loaded.
   std::string techniqueName() const { return cgGetTechniqueName(effect_->getCurrentTechnique()); }

   CGcontext context_ = nullptr;
   Zb::Ptr<OpenGLShaderEffect> effect_;
};

// A texture as GPU images present one, without a GPU.
class FakeTexture : public iOpenGLImage
{
public:
   // Only the id matters to the binding tests, which compare it with what the effect and the
   // runtime report. The other answers are fixed but agree with each other: eRGBA8 is four
   // channels of 8 bits, hence 32 bits per pixel.
   explicit FakeTexture(uint32_t id) : id_(id) {}
   int getLocation() const override { return eGPU; }
   XY<int> getSize() const override { return XY<int>(4, 4); }
   int getBitsPerPixel() const override { return 32; }
   // No pixels stand behind the id, so a renderer, a compatible image and a pixel lock all come
   // back null.
   Zb::Ptr<iGraphicPrimitivesRenderer> getPrimitivesRenderer(bool) override { return {}; }
   Zb::Ptr<iImageBase> createCompatibleImage(const XY<int>&) override { return {}; }
   eFormat getFormat() const override { return eRGBA8; }
   Zb::Ptr<iPixelGuard> lock() override { return {}; }
   uint32_t getTextureID() const override { return id_; }

private:
   uint32_t id_;
};

// A smart pointer owns the new image from the start and is then turned into the resource type that
// a source carries. Tests pass different ids wherever they must tell which texture was chosen.
Zb::Ptr<iGPUResource> texture(uint32_t id)
{
   return Zb::Ptr<iGPUResource>(Zb::Ptr<iOpenGLImage>(new FakeTexture(id)));
}

TEST_F(ShaderEffectTest, CompileErrorGivesNullEffectWithListing)
{
   // The failure message goes to standard output while the compiler's listing comes back in the
   // result, so both are checked. The capture ends before the first expectation, because the test
   // framework prints its own failures to the same stream.
   testing::internal::CaptureStdout();
   const ShaderCompileResult r = load("float A = ;");
   const std::string out = testing::internal::GetCapturedStdout();
   EXPECT_FALSE(r.effect);
   // The 1 in parentheses is the line of the error; the whole text is a single line.
   EXPECT_NE(std::string(r.listing.c_str()).find("effect.fx(1) : error:"), std::string::npos) << r.listing.c_str();
   EXPECT_NE(out.find("Failed to load shader : "), std::string::npos) << out;
}

TEST_F(ShaderEffectTest, MissingFileAndMissingContextLoadNothing)
{
   testing::internal::CaptureStdout();
   const ShaderCompileResult missing = OpenGLShaderEffect::load(context_, CG_PROFILE_GLSLF, "/nonexistent/x.fx", {});
   // The message is thrown away; this call is needed to end the capture.
   testing::internal::GetCapturedStdout();
   EXPECT_FALSE(missing.effect);
   const ShaderCompileResult noContext = OpenGLShaderEffect::load(nullptr, CG_PROFILE_GLSLF, "/nonexistent/x.fx", {});
   EXPECT_FALSE(noContext.effect);
   // Without a context the listing stays empty, so a caller can't count on a listing to detect
   // failure and has to look at the effect.
   EXPECT_TRUE(noContext.listing.empty());
}

TEST_F(ShaderEffectTest, FileWithoutValidTechniqueGivesNullEffect)
{
   // A pass without fragment program and a technique without passes both fail validation.
   testing::internal::CaptureStdout();
   const ShaderCompileResult r = load("technique A { pass P { VertexProgram = <<< void main() {} >>>; } }\n"
                                      "technique B { }\n");
   const std::string out = testing::internal::GetCapturedStdout();
   EXPECT_FALSE(r.effect);
   EXPECT_NE(out.find(") : no valid techniques"), std::string::npos) << out;
}

TEST_F(ShaderEffectTest, FirstValidTechniqueIsCurrentAndSetTechniqueChoosesOthers)
{
   // The pass counts tell the techniques apart where names can't. Broken has no passes and is left
   // out, so the valid ones are 0: First with one pass, 1: Second with two, 2: the other First
   // with three.
   ASSERT_TRUE(load("technique Broken { }\n"
                    "technique First { " + pass("A") + " }\n"
                    "technique Second { " + pass("A") + pass("B") + " }\n"
                    "technique First { " + pass("A") + pass("B") + pass("C") + " }\n")
                  .effect);
   EXPECT_EQ(effect_->getTechniques().size(), 3u) << "valid techniques only";
   EXPECT_EQ(techniqueName(), "First");
   EXPECT_EQ(effect_->getPasses().size(), 1u);

   EXPECT_TRUE(effect_->setTechnique(LightweightString<char>("Second")));
   EXPECT_EQ(effect_->getPasses().size(), 2u) << "passes follow the technique";
   EXPECT_TRUE(effect_->setTechnique(LightweightString<char>("First")));
   EXPECT_EQ(effect_->getPasses().size(), 1u) << "of equal names the first is kept";

   // Broken is in the file but not among the valid techniques, so its name is refused like an
   // unknown one. Index 5 is refused because only 0 to 2 exist.
   EXPECT_FALSE(effect_->setTechnique(LightweightString<char>("Broken")));
   EXPECT_FALSE(effect_->setTechnique(5u));
   EXPECT_EQ(techniqueName(), "First") << "a refused choice keeps the current technique";
   // An index reaches the later First, which its name can't, since the name finds the earlier one.
   // Three passes prove which of them was chosen.
   EXPECT_TRUE(effect_->setTechnique(2u));
   EXPECT_EQ(effect_->getPasses().size(), 3u);
}

TEST_F(ShaderEffectTest, ScriptAnnotationsChooseRenderTargetsOrDropPasses)
{
   // The statement keyword matches in any letter case, but the target name must match exactly, and
   // an unknown target drops the pass. Text not in the form "keyword = name", such as one without
   // spaces around the equals sign, names no target and keeps the pass. Only a string annotation
   // called Script counts, wherever it stands in the list.
   const struct
   {
      const char* annotation;
      int expected; // -1 dropped, 0 no target, 1 target A
   } cases[] = {
      {"", 0},
      {"string Script = \"RENDERCOLORTARGET0 = A;\";", 1},
      {"string Script = \"rendercolortarget0 = A;\";", 1},
      {"string Script = \"RenderColorTarget0 = Missing;\";", -1},
      {"string Script = \"RenderColorTarget0 = a;\";", -1}, // target names are exact
      {"string Script = \"RenderColorTarget0=A;\";", 0},
      {"string Script = \"Draw = Buffer;\";", 0},
      {"string Script = \"RenderColorTarget0 = \";", 0},
      {"float Script = 1;", 0},
      {"string Other = \"RenderColorTarget0 = A;\"; string Script = \"RenderColorTarget0 = A;\";", 1},
   };
   for (const auto& c : cases) {
      // The pass Last carries no annotation, so one usable pass remains when P is dropped. The
      // load then still succeeds and passes.back() below has something to return.
      const std::string text = "texture A : RENDERCOLORTARGET;\ntexture In;\n"
                               "technique T { " + pass("P", c.annotation) + pass("Last") + " }";
      ASSERT_TRUE(load(text).effect) << c.annotation;
      const auto& passes = effect_->getPasses();
      ASSERT_EQ(passes.size(), c.expected < 0 ? 1u : 2u) << c.annotation;
      if (c.expected >= 0) {
         EXPECT_STREQ(cgGetPassName(passes[0].first), "P");
         // Targets are compared as parameter handles, so A is looked up in the very effect that
         // owns the current technique. For an expected value of 0 the handle must be null.
         EXPECT_EQ(passes[0].second, c.expected == 1 ? cgGetNamedEffectParameter(cgGetTechniqueEffect(effect_->getCurrentTechnique()), "A") : nullptr)
            << c.annotation;
      }
      EXPECT_EQ(passes.back().second, nullptr);
   }
}

// Several tests below count on the order and number of these declarations, so an added line
// changes their expected lists and indices. The odd entries are deliberate cases: Gain is declared
// twice, S2 sets its texture twice, Loose sets none, and only a 3-D sampler reads Lut.
const char* const parameterFile = R"(
   float Gain < string UIName = "Gain"; float UIMin = 0.25; float2 Range = {0, 2}; bool Visible = true; > = 0.5;
   float Gain = 7;
   float4 Tint = {1, 0.5, 0.25, 1};
   int Steps = 3;
   bool Invert = false;
   string Label = "label";
   float2 Offset = {1, 2};
   texture In1 < string Resource = "first.png"; >;
   texture Scratch : RENDERCOLORTARGET;
   texture In2;
   texture Lut;
   sampler2D S1 = sampler_state { Texture = <In1>; };
   sampler2D S2 = sampler_state { Texture = <In2>; MinFilter = Linear; Texture = <In1>; };
   sampler3D L = sampler_state { Texture = <Lut>; };
   sampler2D Loose = sampler_state { MinFilter = Linear; };
   technique T { pass P { FragmentProgram = <<< void main() { gl_FragColor = Tint * Gain; } >>>; } }
)";

TEST_F(ShaderEffectTest, ParametersAreListedWithTheirTypes)
{
   ASSERT_TRUE(load(parameterFile).effect);
   // Listed in the order of declaration. A float4 is taken for a colour, while a float2 and a 3-D
   // sampler have no type of their own and are listed as unknown.
   const struct
   {
      const char* name;
      iShaderParam::eType type;
   } expected[] = {{"Gain", iShaderParam::eFloat},  {"Gain", iShaderParam::eFloat},    {"Tint", iShaderParam::eColour},
                   {"Steps", iShaderParam::eInt},   {"Invert", iShaderParam::eBool},  {"Label", iShaderParam::eString},
                   {"Offset", iShaderParam::eUnknown}, {"L", iShaderParam::eUnknown}};
   // The file declares 15 names; without its four textures and three 2-D samplers, 8 are left.
   ASSERT_EQ(effect_->getNumParams(), std::size(expected)) << "textures and 2-D samplers are not parameters";
   for (unsigned i = 0; i < std::size(expected); ++i) {
      EXPECT_EQ(effect_->getParam(i)->getID(), expected[i].name);
      EXPECT_EQ(effect_->getParam(i)->getType(), expected[i].type) << expected[i].name;
   }
   EXPECT_FALSE(effect_->getParam(std::size(expected)));
   // Compares the objects themselves, so looking up by name and by index must give the same
   // parameter and not two equal ones.
   EXPECT_EQ(effect_->getParam("Gain"), effect_->getParam(0u)) << "of equal names the first is kept";
   EXPECT_FALSE(effect_->getParam("In1"));
   // The cast makes this a lookup by name with a null pointer, which finds nothing.
   EXPECT_FALSE(effect_->getParam(static_cast<const char*>(nullptr)));
}

TEST_F(ShaderEffectTest, ValuesAreSetByNameAndReadBack)
{
   ASSERT_TRUE(load(parameterFile).effect);
   // 0.5 comes from the first Gain; the second starts at 7, so reading that one by mistake would
   // show here.
   EXPECT_FLOAT_EQ(effect_->getParam("Gain")->getFloatValue(), 0.5f) << "initial value";
   // The type of the argument picks the setter: a float here, an int for Steps and a colour for
   // Tint.
   EXPECT_TRUE(effect_->setValue(LightweightString<char>("Gain"), 1.5f));
   EXPECT_FLOAT_EQ(effect_->getParam("Gain")->getFloatValue(), 1.5f);
   EXPECT_TRUE(effect_->setValue(LightweightString<char>("Steps"), 9));
   EXPECT_EQ(effect_->getParam("Steps")->getIntValue(), 9);
   EXPECT_TRUE(effect_->getParam("Invert")->setBoolValue(true));
   EXPECT_TRUE(effect_->getParam("Invert")->getBoolValue());
   const NormalisedRGB colour(0.1f, 0.2f, 0.3f, 0.4f);
   EXPECT_TRUE(effect_->setValue(LightweightString<char>("Tint"), colour));
   EXPECT_EQ(effect_->getParam("Tint")->getColourValue(), colour);

   EXPECT_FALSE(effect_->setValue(LightweightString<char>("Missing"), 1.0f)) << "no such parameter";
   // Label and L do exist, so these two refusals come from the kind of the parameter and not from
   // its name.
   EXPECT_FALSE(effect_->setColour(LightweightString<char>("Label"), colour)) << "the runtime refuses a colour for a string";
   EXPECT_FALSE(effect_->setInt(LightweightString<char>("L"), 1)) << "nor a value for a sampler";
}

TEST_F(ShaderEffectTest, AnnotationsAnswerOnlyForTheirKind)
{
   ASSERT_TRUE(load(parameterFile).effect);
   const Zb::Ptr<iShaderParam> gain = effect_->getParam("Gain");
   EXPECT_EQ(gain->getAnnotationStringValue("UIName"), "Gain");
   // UIMin exists but is a float. Asking for the wrong kind gives the same empty answer as asking
   // for a missing name.
   EXPECT_TRUE(gain->getAnnotationStringValue("UIMin").empty());
   EXPECT_FLOAT_EQ(gain->getAnnotationFloatValue("UIMin"), 0.25f);
   // Zero may therefore mean a missing annotation, one of another shape, or a real zero.
   // hasAnnotation() with the expected type tells these apart.
   EXPECT_EQ(gain->getAnnotationFloatValue("Range"), 0.0f) << "two floats are not one value";
   EXPECT_EQ(gain->getAnnotationFloatValue("Missing"), 0.0f);
   EXPECT_TRUE(gain->getAnnotationBoolValue("Visible"));
   EXPECT_TRUE(gain->hasAnnotation("UIMin", iShaderParam::eFloat));
   EXPECT_FALSE(gain->hasAnnotation("Range", iShaderParam::eFloat)) << "a float2 is not a float";
   EXPECT_TRUE(gain->hasAnnotation("UIName", iShaderParam::eString));
   EXPECT_TRUE(gain->hasAnnotation("Visible", iShaderParam::eBool));
   EXPECT_FALSE(gain->hasAnnotation("Visible", iShaderParam::eInt));
   EXPECT_FALSE(gain->hasAnnotation("Missing", iShaderParam::eBool));
}

TEST_F(ShaderEffectTest, InputsAreTexturesThatAreNotRenderTargets)
{
   ASSERT_TRUE(load(parameterFile).effect);
   // Of the four textures Scratch is a render target, which leaves In1, In2 and Lut. Lut counts
   // although no 2-D sampler reads it.
   ASSERT_EQ(effect_->getNumInputs(), 3u);
   EXPECT_EQ(effect_->getInput(0).name, "In1");
   EXPECT_EQ(effect_->getInput(0).resource, "first.png");
   EXPECT_EQ(effect_->getInput(1).name, "In2");
   EXPECT_TRUE(effect_->getInput(1).resource.empty());
   // Index 3 is one past the end and gives an input with an empty name.
   EXPECT_TRUE(effect_->getInput(3).name.empty());
   ASSERT_EQ(effect_->getRenderTargets().size(), 1u);
   EXPECT_EQ(effect_->getRenderTargets()[0].name, "Scratch");

   const auto& samplers = effect_->getSamplers();
   // Samplers follow the order of declaration: 0 is S1, 1 is S2, 2 is L and 3 is Loose. S2 names
   // In2 first and In1 last, so In1 is its texture.
   ASSERT_EQ(samplers.size(), 4u) << "2-D and 3-D samplers";
   EXPECT_STREQ(cgGetParameterName(samplers[1].texture), "In1") << "the last texture state counts";
   EXPECT_STREQ(cgGetParameterName(samplers[2].texture), "Lut");
   EXPECT_EQ(samplers[3].texture, nullptr);

   // Nothing has been bound yet; the sources already carry the input names after loading.
   ASSERT_EQ(effect_->getSources().size(), 3u) << "one source per input, ready to bind";
   EXPECT_EQ(effect_->getSources()[2].name, "Lut");
}

TEST_F(ShaderEffectTest, MoreSourcesThanInputsBindByNameAndAreCopiedInOrder)
{
   ASSERT_TRUE(load("texture In;\nsampler2D S = sampler_state { Texture = <In>; };\n"
                    "technique T { " + pass("P") + " }")
                  .effect);
   // The matching source stands second on purpose: binding by position would pick texture 11,
   // binding by name picks 22.
   std::vector<iShaderEffect::Source> sources = {{LightweightString<char>("Other"), texture(11)},
                                                 {LightweightString<char>("In"), texture(22)}};
   // Marks one corner of the second source, to show that texture coordinates are copied along with
   // the resource.
   sources[1].texCoords[3] = XY<float>(0.5f, 0.5f);
   effect_->bindTextures(sources);

   ASSERT_EQ(effect_->getBoundTextures().size(), 1u);
   EXPECT_EQ(effect_->getBoundTextures().front().second, 22u) << "only the source named after the input";
   // The runtime's own record has to agree with the effect's list of bound textures.
   EXPECT_EQ(cgGLGetTextureParameter(effect_->getSamplers()[0].sampler), 22u);
   // Both sources are copied, including Other, which matches no input and was not bound.
   ASSERT_EQ(effect_->getSources().size(), 2u);
   EXPECT_EQ(effect_->getSources()[0].resource, sources[0].resource);
   EXPECT_EQ(effect_->getSources()[1].resource, sources[1].resource);
   EXPECT_EQ(effect_->getSources()[1].texCoords[3], XY<float>(0.5f, 0.5f));

   effect_->unbindTextures();
   EXPECT_TRUE(effect_->getBoundTextures().empty());
   // Unbinding keeps the entries in the list but clears their resources, so the effect no longer
   // holds the textures.
   EXPECT_FALSE(effect_->getSources()[0].resource) << "the effect lets go of the sources";
}

TEST_F(ShaderEffectTest, RepeatedDrawsWithoutUnbindKeepOneBindingPerSampler)
{
   // Text drawing binds the effect's input for every text and unbinds only at the end.
   ASSERT_TRUE(load("texture Input;\nsampler2D A = sampler_state { Texture = <Input>; };\n"
                    "sampler2D B = sampler_state { Texture = <Input>; };\n"
                    "technique T { " + pass("P") + " }")
                  .effect);
   // Two samplers read the one input, so a list that only grew would hold 50 * 2 = 100 entries
   // after this loop. Each bind has to replace the entry of its sampler.
   for (uint32_t id = 1; id <= 50; ++id)
      effect_->bindTextures({{LightweightString<char>("Input"), texture(id)}});
   ASSERT_EQ(effect_->getBoundTextures().size(), 2u) << "both samplers, once each";
   EXPECT_EQ(effect_->getBoundTextures().front().second, 50u) << "the latest texture";
}

TEST_F(ShaderEffectTest, PassWithoutRenderTargetBindsNoSampler)
{
   // A sampler without texture state must not take the image of a pass that names no
   // render target.
   ASSERT_TRUE(load("sampler2D Loose = sampler_state { MinFilter = Linear; };\n"
                    "technique T { " + pass("P") + " }")
                  .effect);
   // A pass without a target has a null target handle, and Loose has a null texture handle. A bare
   // comparison of the two would match and bind texture 5 here.
   effect_->bindTexture(OpenGLShaderEffect::InputEx(nullptr), texture(5));
   EXPECT_TRUE(effect_->getBoundTextures().empty());
   EXPECT_EQ(cgGLGetTextureParameter(effect_->getSamplers()[0].sampler), 0u);
}

TEST_F(ShaderEffectTest, SetupShaderSelectsTheTechniqueAndAppliesValuesInOrder)
{
   // A comes first and is current after loading, so ending on B shows that setupShader() switched
   // the technique.
   ASSERT_TRUE(load("float Gain = 0;\ntechnique A { " + pass("P") + " }\ntechnique B { " + pass("P") + " }").effect);
   ShaderTechnique technique(Zb::Ptr<iShaderEffectBase>(effect_), LightweightString<char>("B"));
   technique.setShaderParamValue(LightweightString<char>("Gain"), 2.0f);
   technique.setShaderParamValue(LightweightString<char>("Gain"), 3.0f);
   technique.setupShader();
   EXPECT_EQ(techniqueName(), "B");
   EXPECT_FLOAT_EQ(effect_->getParam("Gain")->getFloatValue(), 3.0f) << "the later value wins";

   // Runs on the same effect, which the first technique left at B; falling back to the first
   // technique would show as A.
   ShaderTechnique unnamed(Zb::Ptr<iShaderEffectBase>(effect_), LightweightString<char>(""));
   unnamed.setupShader();
   EXPECT_EQ(techniqueName(), "B") << "no name keeps the technique";
   ShaderTechnique empty;
   empty.setupShader(); // no effect: nothing to do
}

} // namespace
