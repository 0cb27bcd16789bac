// A pixel shader in assembly over the fixed-function vertex stage.
texture Base;
sampler BaseSampler = sampler_state { Texture = <Base>; };

technique ModulateDiffuse
{
    pass P0
    {
        Sampler[0] = <BaseSampler>;
        PixelShader = asm {
            ps_1_1
            tex t0
            mul r0, t0, v0
        };
    }
}
