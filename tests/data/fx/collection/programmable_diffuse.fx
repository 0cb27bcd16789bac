// A textured, lit model: the most common shape of a shaded pass.
float4x4 WorldViewProj : WORLDVIEWPROJECTION;
float4x4 World : WORLD;
float3 LightDir = {0.0f, -1.0f, 0.5f};
float4 Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
texture DiffuseMap;
sampler DiffuseSampler = sampler_state {
    Texture = <DiffuseMap>; MinFilter = Linear; MagFilter = Linear; MipFilter = Linear;
};

struct VS_OUT { float4 pos : POSITION; float2 uv : TEXCOORD0; float4 color : COLOR0; };

VS_OUT LitVS(float4 pos : POSITION, float3 normal : NORMAL, float2 uv : TEXCOORD0)
{
    VS_OUT o;
    o.pos = mul(pos, WorldViewProj);
    float3 n = normalize(mul(normal, (float3x3)World));
    o.color = Diffuse * saturate(dot(n, -normalize(LightDir)));
    o.uv = uv;
    return o;
}

float4 TexturedPS(float2 uv : TEXCOORD0, float4 color : COLOR0) : COLOR0
{
    return tex2D(DiffuseSampler, uv) * color;
}

float4 ColorPS(float4 color : COLOR0) : COLOR0 { return color; }

technique Textured
{
    pass P0
    {
        VertexShader = compile vs_2_0 LitVS();
        PixelShader = compile ps_2_0 TexturedPS();
    }
}

// Fog as older content writes it: the vertex shader's distance in FOG.
float4x4 WorldView : WORLDVIEW;
void FogVS(float4 pos : POSITION, float3 normal : NORMAL, float2 uv : TEXCOORD0,
           out VS_OUT o, out float fog : FOG)
{
    o = LitVS(pos, normal, uv);
    fog = saturate((200 - mul(pos, WorldView).z) / 180);
}

technique TexturedFog
{
    pass P0
    {
        FogEnable = true; FogColor = 0xFF8090A0;
        VertexShader = compile vs_2_0 FogVS();
        PixelShader = compile ps_2_0 TexturedPS();
    }
}

technique Untextured
{
    pass P0
    {
        VertexShader = compile vs_2_0 LitVS();
        PixelShader = compile ps_2_0 ColorPS();
    }
}
