#pragma once

// The effect-file format of our shader runtime, and its parser.
//
// An effect file declares parameters, textures, samplers, shared GLSL code and techniques
// made of passes, in a syntax close to CgFX; the programs of the passes are GLSL 1.20.
//
//   // line and /* block */ comments
//   float Strength < string UIName = "Strength"; float2 Range = {0, 1}; > = 0.5;
//   float4 FaceColour1 = {1, 1, 1, 1};
//   int Steps = 3;
//   bool Invert = false;
//   string Label = "text";
//   texture Input < string Resource = "input.png"; >;
//   texture Blurred : RENDERCOLORTARGET;
//   sampler2D InputSampler = sampler_state { Texture = <Input>; MinFilter = Linear; };
//   sampler3D Lut = sampler_state { Texture = <LutTexture>; };
//   code <<< vec4 helper(vec4 c) { return c; } >>>;
//   technique Blur < string Group = "x"; >
//   {
//      pass Horizontal < string Script = "RenderColorTarget0 = Blurred;"; >
//      {
//         VertexProgram = <<< void main() { gl_Position = ftransform(); } >>>;
//         FragmentProgram = <<< void main() { gl_FragColor = texture2D(InputSampler, gl_TexCoord[1].xy); } >>>;
//      }
//   }
//
// Declarations: TYPE NAME [: SEMANTIC] [< annotations >] [= value];  with TYPE one of float,
// float2, float3, float4, int, bool, string, texture (also texture2D, texture3D), sampler2D,
// sampler3D. Values are numbers, "strings", true/false, or lists in braces. A sampler's value
// is sampler_state { STATE = value; ... }: "Texture" names a texture declared before it
// (<Name> or Name), the others take a name or a number. Annotations are TYPE NAME = value;
// entries of the scalar types. Names may repeat; lookups find the first.
//
// Programs: text between <<< and >>>. Each pass has a FragmentProgram and may have a
// VertexProgram; without one, the vertex program passes positions, colours and texture
// coordinates 0 to 7 through. Every program is compiled as "#version 120", then a #define for
// each compiler definition, then uniforms for the effect's parameters (float → float, floatN →
// vecN, int → int, bool → bool; strings and textures have none) and samplers (sampler2D,
// sampler3D) under their own names, then the code blocks in file order, then the program.

#include <string>
#include <vector>

namespace CgFile {

enum class Kind
{
   Float,
   Float2,
   Float3,
   Float4,
   Int,
   Bool,
   String,
   Texture,
   Sampler2D,
   Sampler3D
};

// The number of values a parameter or annotation of the kind holds (0 for the others).
int valueCount(Kind kind);

// A value as written: numbers (true and false as 1 and 0) or a string.
struct Value
{
   std::vector<float> numbers;
   std::string text;
   bool isString = false;
};

struct Annotation
{
   Kind kind = Kind::Float;
   std::string name;
   Value value;
   int line = 0;
};

struct StateAssignment
{
   std::string state;    // as written, e.g. "Texture"
   std::string name;     // a named value: the texture, "Linear", ...
   float number = 0.0f;  // a numeric value
   bool isNumber = false;
};

struct Parameter
{
   Kind kind = Kind::Float;
   std::string name;
   std::string semantic;
   std::vector<Annotation> annotations;
   Value value;           // the initial value; empty when none is written
   std::vector<StateAssignment> states; // samplers only
   int line = 0;
};

struct Pass
{
   std::string name;
   std::vector<Annotation> annotations;
   std::string vertexProgram;
   std::string fragmentProgram;
   bool hasFragmentProgram = false;
   int line = 0;
};

struct Technique
{
   std::string name;
   std::vector<Annotation> annotations;
   std::vector<Pass> passes;
   int line = 0;
};

struct Effect
{
   std::vector<Parameter> parameters;
   std::vector<Technique> techniques;
   std::vector<std::string> code;
};

struct ParseResult
{
   bool ok = false;
   Effect effect;
   // On failure: "FILE(LINE) : error: MESSAGE".
   std::string listing;
};

// fileName only names the file in the listing.
ParseResult parse(const std::string& text, const std::string& fileName);

} // namespace CgFile
