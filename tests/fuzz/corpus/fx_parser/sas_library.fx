// A shader library's style: SAS annotations through macros, strings side by side,
// comments on directive lines, shader model 1 beside model 2.
#ifndef SAS_FXH // include guard
#define SAS_FXH
#define LIGHT_COORDS "World" /* as the host names it */
#define UI(name) string UIName = name;
#endif // SAS_FXH

float Script : STANDARDSGLOBAL < string ScriptClass = "object";
    string ScriptOrder = "standard" ; string ScriptOutput = ("color"); > = 0.8;
string Description = "Two-sided lighting, "
                     "model 1 and model 2.";
float3 lightDir : Direction < UI("Light") string Space = (LIGHT_COORDS);
    string Object = (("Directional" "Light")); > = {0.577, -0.577, 0.577};
float4x4 wvp : WorldViewProjection;

float4 LitVS(float3 p : POSITION) : POSITION { return mul(float4(p, 1), wvp); }
float4 LitPS() : COLOR0 { return float4(saturate(lightDir), 1); }

#if 1 // both techniques
technique Model1 < string Script = "Pass=p0;"; > {
    pass p0 < string Script = "Draw=geometry;" ; > {
        VertexShader = compile vs_1_1 LitVS(); PixelShader = compile ps_1_4 LitPS(); } }
technique Model2 < string Script = "Pass=" "p0;"; > {
    pass p0 { VertexShader = compile vs_2_0 LitVS(); PixelShader = compile ps_2_0 LitPS(); } }
#endif /* both
          techniques */
