// The plain effect: the picture as it is. The technique "Blend" draws it with its alpha
// scaled by Opacity, to be blended over what is drawn already (source alpha, one minus
// source alpha): overlays fading in and out over the video.

float Opacity < string UIName = "Opacity"; float2 Range = {0, 1}; > = 1;

texture Input;

sampler2D InputSampler = sampler_state
{
   Texture = <Input>;
   MinFilter = Linear;
   MagFilter = Linear;
};

technique Blend
{
   pass Blend
   {
      // The picture arrives as the first source: texture coordinates of unit 1.
      FragmentProgram = <<<
void main()
{
   vec4 colour = texture2D(InputSampler, gl_TexCoord[1].xy);
   gl_FragColor = vec4(colour.rgb, colour.a * Opacity);
}
>>>;
   }
}
