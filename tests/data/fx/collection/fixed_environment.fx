// Coordinates generated from the camera: a chrome cube map, and a projected spot texture.
float4x4 World;
float4x4 View;
float4x4 Projection;
float4x4 ProjectorMatrix;
textureCUBE EnvironmentMap;
texture Spotlight;

technique Chrome
{
    pass P0
    {
        WorldTransform[0] = <World>; ViewTransform = <View>; ProjectionTransform = <Projection>;
        Lighting = false;
        Texture[0] = <EnvironmentMap>;
        TexCoordIndex[0] = CameraSpaceReflectionVector;
        TextureTransformFlags[0] = Count3;
        ColorOp[0] = SelectArg1; ColorArg1[0] = Texture;
    }
}

technique ProjectedSpot
{
    pass P0
    {
        WorldTransform[0] = <World>; ViewTransform = <View>; ProjectionTransform = <Projection>;
        Texture[0] = <Spotlight>;
        TexCoordIndex[0] = CameraSpacePosition;
        TextureTransform[0] = <ProjectorMatrix>;
        TextureTransformFlags[0] = Count4 | Projected;
        AddressU[0] = Border; AddressV[0] = Border; BorderColor[0] = 0;
        ColorOp[0] = Modulate; ColorArg1[0] = Texture; ColorArg2[0] = Diffuse;
    }
}
