// Skinning in the vertex shader, lit there; the fixed-function stages modulate the texture.
float4x3 Bones[26];
float4x4 ViewProj;
float3 LightDirection = {0, 0, 1};
texture SkinTexture;

struct VS_OUT { float4 pos : POSITION; float4 color : COLOR0; float2 uv : TEXCOORD0; };

VS_OUT SkinVS(float4 pos : POSITION, float3 normal : NORMAL, float4 weights : BLENDWEIGHT,
              float4 indices : BLENDINDICES, float2 uv : TEXCOORD0)
{
    VS_OUT o;
    float3 p = 0, n = 0;
    for (int i = 0; i < 2; i++) {
        p += mul(pos, Bones[indices[i]]) * weights[i];
        n += mul(normal, (float3x3)Bones[indices[i]]) * weights[i];
    }
    o.pos = mul(float4(p, 1), ViewProj);
    o.color = saturate(dot(normalize(n), -LightDirection)) + 0.2;
    o.uv = uv;
    return o;
}

technique Skinned
{
    pass P0
    {
        Texture[0] = <SkinTexture>;
        MinFilter[0] = Linear; MagFilter[0] = Linear;
        ColorOp[0] = Modulate2x; ColorArg1[0] = Texture; ColorArg2[0] = Diffuse;
        VertexShader = compile vs_2_0 SkinVS();
        PixelShader = NULL;
    }
}
