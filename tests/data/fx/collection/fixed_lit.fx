// Lights, material and matrices set by the effect: a model drawn without shaders.
float4x4 World;
float4x4 View;
float4x4 Projection;
float3 LightPos = {0, 5, -5};
float4 LightColor = {1, 0.9, 0.8, 1};
float4 MaterialColor = {0.8, 0.8, 0.8, 1};
texture ModelTexture;

technique PointLit
{
    pass P0
    {
        WorldTransform[0] = <World>; ViewTransform = <View>; ProjectionTransform = <Projection>;
        Lighting = true; Ambient = 0x00202020; SpecularEnable = true;
        LightEnable[0] = true; LightType[0] = Point; LightPosition[0] = <LightPos>;
        LightDiffuse[0] = <LightColor>; LightSpecular[0] = {1, 1, 1, 1};
        LightRange[0] = 100; LightAttenuation0[0] = 1; LightAttenuation1[0] = 0.05;
        MaterialDiffuse = <MaterialColor>; MaterialAmbient = {1, 1, 1, 1};
        MaterialSpecular = {0.5, 0.5, 0.5, 1}; MaterialPower = 16;
        Texture[0] = <ModelTexture>;
        ColorOp[0] = Modulate; ColorArg1[0] = Texture; ColorArg2[0] = Diffuse;
    }
}

technique Spot
{
    pass P0
    {
        WorldTransform[0] = <World>; ViewTransform = <View>; ProjectionTransform = <Projection>;
        Lighting = true; NormalizeNormals = true;
        LightEnable[0] = true; LightType[0] = Spot; LightPosition[0] = <LightPos>;
        LightDirection[0] = {0, -0.7, 0.7}; LightDiffuse[0] = <LightColor>;
        LightRange[0] = 50; LightAttenuation0[0] = 1; LightTheta[0] = 0.4; LightPhi[0] = 0.8;
        LightFalloff[0] = 1;
        LightEnable[1] = false;
        MaterialDiffuse = <MaterialColor>;
        DiffuseMaterialSource = Material;
    }
}

technique SunAndVertexColours
{
    pass P0
    {
        WorldTransform[0] = <World>; ViewTransform = <View>; ProjectionTransform = <Projection>;
        Lighting = true; ColorVertex = true; DiffuseMaterialSource = Color1;
        AmbientMaterialSource = Color1;
        LightEnable[0] = true; LightType[0] = Directional; LightDirection[0] = {0.5, -1, 0.5};
        LightDiffuse[0] = {1, 1, 1, 1}; LightAmbient[0] = {0.1, 0.1, 0.1, 1};
        ColorOp[0] = SelectArg1; ColorArg1[0] = Diffuse;
        ColorOp[1] = Disable;
    }
}
