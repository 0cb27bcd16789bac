// Blended quads without shaders: sprites, text, an alpha-tested cut-out and a factor fade.
texture Image;

technique Sprite
{
    pass P0
    {
        CullMode = None; Lighting = false; ZEnable = false;
        AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
        Texture[0] = <Image>;
        ColorOp[0] = Modulate; ColorArg1[0] = Texture; ColorArg2[0] = Diffuse;
        AlphaOp[0] = Modulate; AlphaArg1[0] = Texture; AlphaArg2[0] = Diffuse;
        ColorOp[1] = Disable;
    }
}

technique CutOut
{
    pass P0
    {
        CullMode = None; Lighting = false;
        AlphaTestEnable = true; AlphaRef = 128; AlphaFunc = GreaterEqual;
        Texture[0] = <Image>;
        ColorOp[0] = SelectArg1; ColorArg1[0] = Texture;
        AlphaOp[0] = SelectArg1; AlphaArg1[0] = Texture;
    }
}

technique FactorFade
{
    pass P0
    {
        Lighting = false; TextureFactor = 0x80FFFFFF;
        AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
        Texture[0] = <Image>;
        ColorOp[0] = SelectArg1; ColorArg1[0] = Texture;
        AlphaOp[0] = Modulate; AlphaArg1[0] = Texture; AlphaArg2[0] = TFactor;
    }
}
