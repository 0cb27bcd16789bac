// Sprite batch effects: the batch draws its own quads, the effect only colours them.
sampler TextureSampler : register(s0);

float4 GrayscalePS(float4 color : COLOR0, float2 texCoord : TEXCOORD0) : COLOR0
{
    float4 c = tex2D(TextureSampler, texCoord) * color;
    c.rgb = dot(c.rgb, float3(0.3, 0.59, 0.11));
    return c;
}

float Time;
float4 PulsePS(float4 color : COLOR0, float2 texCoord : TEXCOORD0) : COLOR0
{
    return tex2D(TextureSampler, texCoord) * color * (0.75 + 0.25 * sin(Time));
}

technique Grayscale
{
    pass Pass1 { PixelShader = compile ps_2_0 GrayscalePS(); }
}

technique Pulse
{
    pass Pass1
    {
        AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
        PixelShader = compile ps_2_0 PulsePS();
    }
}
