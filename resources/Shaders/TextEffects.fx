// Effects for drawing text. The font draws a text as a white-on-black mask; the technique
// "ClearTypeBlend" turns it into text of the colour FaceColour1 whose coverage is the mask,
// to be blended over what is drawn already (source alpha, one minus source alpha).

float4 FaceColour1 < string UIName = "Text colour"; > = {1, 1, 1, 1};

texture Input;

sampler2D InputSampler = sampler_state
{
   Texture = <Input>;
   MinFilter = Linear;
   MagFilter = Linear;
};

technique ClearTypeBlend
{
   pass Blend
   {
      // The mask arrives as the first source: texture coordinates of unit 1.
      FragmentProgram = <<<
void main()
{
   vec4 mask = texture2D(InputSampler, gl_TexCoord[1].xy);
   float coverage = max(mask.r, max(mask.g, mask.b));
   gl_FragColor = vec4(FaceColour1.rgb, FaceColour1.a * coverage);
}
>>>;
   }
}
