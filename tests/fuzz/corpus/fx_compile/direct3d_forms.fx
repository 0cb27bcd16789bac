// Forms Direct3D's compiler takes that glslang needs rewritten: a static computed by the
// file's functions, a flat initializer list, a constructor assigned to, a parameter written
// by the shader, a centroid semantic and a matrix vertex input.
float4x4 ViewProjection;
float4 AmbientColor : AMBIENT = { 0.2, 0.2, 0.2, 1 };
float1 Fade = 0.5;

float3 ToLinear(float3 c) { return pow(c, 2.2); }
static const float3 kTint = ToLinear(float3(0.9, 0.6, 0.3)), kBase = 0.1;
static const float4 kWeights[2] = { 0.25, 0.25, 0.25, 0.25,
                                    0.5, 0.5, 0, 0 };

struct VOut { float4 position : POSITION; float4 uv : TEXCOORD0; };

VOut MainVS(float4 p : POSITION, float4x4 world : TEXCOORD1)
{
    VOut o;
    o.position = mul(mul(p, transpose(world)), ViewProjection);
    o.uv = p;
    return o;
}

float4 MainPS(float4 uv : TEXCOORD0_centroid) : COLOR0
{
    static float3 glow = ToLinear(uv.xyz) * Fade;
    float2 dx, dy;
    float4(dx, dy) = ddx(uv);
    AmbientColor.rgb *= kTint + kBase;
    return AmbientColor * dot(kWeights[1], float4(dx, dy)) + float4(glow, 0);
}

technique Forms
{
    pass P0
    {
        VertexShader = compile vs_3_0 MainVS();
        PixelShader = compile ps_3_0 MainPS();
    }
}
