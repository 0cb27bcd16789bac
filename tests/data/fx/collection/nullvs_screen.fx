// Screen passes that say outright that the vertices come transformed.
texture Source;
sampler SourceSampler = sampler_state { Texture = <Source>; MinFilter = Point; MagFilter = Point; };
float4 Tint = {1, 1, 1, 1};

float4 CopyPS(float2 uv : TEXCOORD0) : COLOR { return tex2D(SourceSampler, uv) * Tint; }

float4 DownsamplePS(float2 uv0 : TEXCOORD0, float2 uv1 : TEXCOORD1,
                    float2 uv2 : TEXCOORD2, float2 uv3 : TEXCOORD3) : COLOR
{
    return 0.25 * (tex2D(SourceSampler, uv0) + tex2D(SourceSampler, uv1) +
                   tex2D(SourceSampler, uv2) + tex2D(SourceSampler, uv3));
}

technique Copy
{
    pass P0
    {
        CullMode = None; ZEnable = false; ZWriteEnable = false;
        VertexShader = null;
        PixelShader = compile ps_2_0 CopyPS();
    }
}

technique Downsample
{
    pass P0
    {
        CullMode = None; ZEnable = false;
        VertexShader = NULL;
        PixelShader = compile ps_2_0 DownsamplePS();
    }
}
