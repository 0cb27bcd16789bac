// A bloom chain: bright pass, two blurs, combine; each pass a screen quad.
texture SceneTex;
texture BloomTex;
sampler Scene = sampler_state { Texture = <SceneTex>; AddressU = Clamp; AddressV = Clamp; };
sampler Bloom = sampler_state { Texture = <BloomTex>; AddressU = Clamp; AddressV = Clamp;
                                MinFilter = Linear; MagFilter = Linear; };
float Threshold = 0.25;
float2 TexelSize = {1.0 / 512.0, 1.0 / 512.0};
static const float Weights[5] = {0.06, 0.24, 0.4, 0.24, 0.06};

float4 BrightPS(float2 uv : TEXCOORD0) : COLOR0
{
    float4 c = tex2D(Scene, uv);
    return saturate((c - Threshold) / (1 - Threshold));
}

float4 Blur(float2 uv, float2 step)
{
    float4 sum = 0;
    for (int i = 0; i < 5; i++) sum += tex2D(Bloom, uv + (i - 2) * step) * Weights[i];
    return sum;
}

float4 BlurXPS(float2 uv : TEXCOORD0) : COLOR0 { return Blur(uv, float2(TexelSize.x, 0)); }
float4 BlurYPS(float2 uv : TEXCOORD0) : COLOR0 { return Blur(uv, float2(0, TexelSize.y)); }

float4 CombinePS(float2 uv : TEXCOORD0) : COLOR0
{
    return tex2D(Scene, uv) + tex2D(Bloom, uv);
}

technique Bloom
{
    pass Bright { ZEnable = false; PixelShader = compile ps_2_0 BrightPS(); }
    pass BlurX { ZEnable = false; PixelShader = compile ps_2_0 BlurXPS(); }
    pass BlurY { ZEnable = false; PixelShader = compile ps_2_0 BlurYPS(); }
    pass Combine { ZEnable = false; PixelShader = compile ps_2_0 CombinePS(); }
}

float4 SepiaPS(float2 uv : TEXCOORD0) : COLOR0
{
    float g = dot(tex2D(Scene, uv).rgb, float3(0.3, 0.59, 0.11));
    return float4(g * float3(1.07, 0.74, 0.43), 1);
}

technique Sepia
{
    pass P0 { PixelShader = compile ps_2_0 SepiaPS(); }
}
