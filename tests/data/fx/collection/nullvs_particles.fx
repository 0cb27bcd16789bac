// Additive particles: the application transforms them; the pixel shader fades them.
texture ParticleTexture;
sampler ParticleSampler = sampler_state { Texture = <ParticleTexture>; MinFilter = Linear;
                                          MagFilter = Linear; };
float Fade = 1.0;

float4 ParticlePS(float4 color : COLOR0, float2 uv : TEXCOORD0) : COLOR0
{
    return tex2D(ParticleSampler, uv) * color * Fade;
}

technique Additive
{
    pass P0
    {
        AlphaBlendEnable = true; SrcBlend = One; DestBlend = One; ZWriteEnable = false;
        VertexShader = null;
        PixelShader = compile ps_2_0 ParticlePS();
    }
}

technique AlphaBlended
{
    pass P0
    {
        AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
        AlphaTestEnable = true; AlphaRef = 8; AlphaFunc = Greater;
        VertexShader = null;
        PixelShader = compile ps_1_4 ParticlePS();
    }
}
