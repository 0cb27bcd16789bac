// Two texture stages, as level geometry with light maps is drawn without shaders.
texture BaseMap;
texture LightMap;
texture DetailMap;

technique LightMapped
{
    pass P0
    {
        Lighting = false;
        Texture[0] = <BaseMap>;
        ColorOp[0] = SelectArg1; ColorArg1[0] = Texture;
        AlphaOp[0] = SelectArg1; AlphaArg1[0] = Texture;
        Texture[1] = <LightMap>; TexCoordIndex[1] = 1;
        ColorOp[1] = Modulate2x; ColorArg1[1] = Texture; ColorArg2[1] = Current;
        AlphaOp[1] = SelectArg1; AlphaArg1[1] = Current;
        ColorOp[2] = Disable; AlphaOp[2] = Disable;
        MinFilter[0] = Linear; MagFilter[0] = Linear; MipFilter[0] = Linear;
        MinFilter[1] = Linear; MagFilter[1] = Linear;
    }
}

technique Detailed
{
    pass P0
    {
        Texture[0] = <BaseMap>;
        ColorOp[0] = Modulate; ColorArg1[0] = Texture; ColorArg2[0] = Diffuse;
        Texture[1] = <DetailMap>; TexCoordIndex[1] = 0;
        TextureTransformFlags[1] = Count2;
        ColorOp[1] = AddSigned; ColorArg1[1] = Texture; ColorArg2[1] = Current;
        AddressU[1] = Wrap; AddressV[1] = Wrap;
    }
}

technique Decal
{
    pass P0
    {
        Texture[0] = <BaseMap>;
        ColorOp[0] = BlendTextureAlpha; ColorArg1[0] = Texture; ColorArg2[0] = Diffuse;
        AlphaOp[0] = SelectArg1; AlphaArg1[0] = Diffuse;
    }
}
