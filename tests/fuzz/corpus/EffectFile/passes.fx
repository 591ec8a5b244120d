// line and /* block */ comments
float Strength < string UIName = "Strength"; float2 Range = {0, 1}; > = 0.5;
float4 FaceColour1 = {1, 1, 1, 1};
int Steps = 3;
bool Invert = false;
string Label = "text";
texture Input < string Resource = "input.png"; >;
texture Blurred : RENDERCOLORTARGET;
sampler2D InputSampler = sampler_state { Texture = <Input>; MinFilter = Linear; };
code <<< vec4 helper(vec4 c) { return c; } >>>;
technique Blur < string Group = "x"; >
{
   pass Horizontal < string Script = "RenderColorTarget0 = Blurred;"; >
   {
      VertexProgram = <<< void main() { gl_Position = ftransform(); } >>>;
      FragmentProgram = <<< void main() { gl_FragColor = texture2D(InputSampler, gl_TexCoord[1].xy); } >>>;
   }
}
