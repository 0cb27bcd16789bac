// Shaders written in assembly, as older samples ship them.
float4x4 matWVP;
float4 materialColor = {1, 0.5, 0.25, 1};
texture tex0;
sampler samp0 = sampler_state { Texture = <tex0>; };

technique AsmModulate
{
    pass P0
    {
        VertexShaderConstant4[0] = <matWVP>;
        VertexShaderConstant1[4] = <materialColor>;
        VertexShader = asm {
            vs_1_1
            dcl_position v0
            dcl_texcoord v1
            m4x4 oPos, v0, c0
            mov oD0, c4
            mov oT0, v1
        };
        Sampler[0] = <samp0>;
        PixelShader = asm {
            ps_1_1
            tex t0
            mul r0, t0, v0
        };
    }
}
