// Terrain and sky drawn without shaders, fogged by the pipeline.
float4x4 World;
float4x4 View;
float4x4 Projection;
float FogNear = 20;
float FogFar = 200;
texture Grass;

technique LinearVertexFog
{
    pass P0
    {
        WorldTransform[0] = <World>; ViewTransform = <View>; ProjectionTransform = <Projection>;
        Lighting = false;
        FogEnable = true; FogVertexMode = Linear; FogTableMode = None;
        FogStart = <FogNear>; FogEnd = <FogFar>; FogColor = 0xFF8090A0;
        Texture[0] = <Grass>;
        ColorOp[0] = Modulate; ColorArg1[0] = Texture; ColorArg2[0] = Diffuse;
    }
}

technique ExpTableFog
{
    pass P0
    {
        WorldTransform[0] = <World>; ViewTransform = <View>; ProjectionTransform = <Projection>;
        FogEnable = true; FogTableMode = Exp; FogDensity = 0.01; FogColor = 0xFF404040;
        Texture[0] = <Grass>;
    }
}

technique Exp2TableFog
{
    pass P0
    {
        WorldTransform[0] = <World>; ViewTransform = <View>; ProjectionTransform = <Projection>;
        FogEnable = true; FogTableMode = Exp2; FogDensity = 0.02; FogColor = 0xFFFFFFFF;
        RangeFogEnable = false;
    }
}
