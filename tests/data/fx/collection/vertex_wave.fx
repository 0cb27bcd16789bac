// Vertex shaders that move the geometry and leave the colouring to the texture stages.
float4x4 WorldViewProj;
float Time;
float4 WaterColor = {0.2, 0.4, 0.8, 0.75};
texture WaterTexture;

struct VS_OUT { float4 pos : POSITION; float4 diffuse : COLOR0; float2 uv : TEXCOORD0; };

VS_OUT WaveVS(float4 pos : POSITION, float2 uv : TEXCOORD0)
{
    VS_OUT o;
    pos.y += 0.1 * sin(pos.x * 4 + Time);
    o.pos = mul(pos, WorldViewProj);
    o.diffuse = WaterColor;
    o.uv = uv + float2(Time * 0.05, 0);
    return o;
}

technique Water
{
    pass P0
    {
        AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
        Texture[0] = <WaterTexture>;
        ColorOp[0] = Modulate; ColorArg1[0] = Texture; ColorArg2[0] = Diffuse;
        AlphaOp[0] = SelectArg2; AlphaArg2[0] = Diffuse;
        VertexShader = compile vs_2_0 WaveVS();
        PixelShader = null;
    }
}

technique WaterVs11
{
    pass P0
    {
        Texture[0] = <WaterTexture>;
        VertexShader = compile vs_1_1 WaveVS();
    }
}

// The same water, fogged by the distance the vertex shader writes.
float4x4 WorldView;
void FoggedWaveVS(float4 pos : POSITION, float2 uv : TEXCOORD0, out VS_OUT o, out float fog : FOG)
{
    o = WaveVS(pos, uv);
    fog = saturate((100 - mul(pos, WorldView).z) / 90);
}

technique FoggedWater
{
    pass P0
    {
        FogEnable = true; FogColor = 0xFF506070;
        Texture[0] = <WaterTexture>;
        VertexShader = compile vs_2_0 FoggedWaveVS();
    }
}
