// The effect runtime: creation and its messages, parameters by name and handle, techniques,
// and what Begin, BeginPass and End do to the device's states.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "runtime/win32/win32_internal.h"
#include "tests/d3dx9/effect_test_util.h"
#include "tests/support/allocation_counter.h"

namespace ember::test {
namespace {

// The program's parameter values.
const float kNoiseScale[3] = {0.5f, 0.5f, 0.5f};
// The flame effect file gives noiseAnim, flameColor and noiseFreq initializers, and these arrays
// hold the values the fixture expects to read back from them; kNoiseScale, kFlameScale and
// kFlameTrans are the values the program sets.
const float kNoiseAnim[3] = {0.4f, -1.9f, 0.8f};
const float kFlameColor[4] = {0.4f, 0.3f, 0.3f, 1.0f};
const float kFlameScale[3] = {0.25f, -0.18f, 0.22f};
const float kFlameTrans[3] = {0.0f, -0.1f, 0.0f};

// Each test gets a freshly loaded flame effect on the fixture's device, so parameter changes made
// by one test never reach another.
class FlameEffectTest : public EffectTest {
 protected:
  // Base setup runs first, because Load needs the device it creates; status starts as E_FAIL so a
  // Load that leaves it untouched cannot pass as success.
  void SetUp() override {
    EffectTest::SetUp();
    HRESULT status = E_FAIL;
    std::string errors;
    effect_ = Load(WindowsPath(FlameEffectPath()), &status, &errors);
    // The errors text is streamed into the assertion, so a compile failure shows the effect
    // compiler's own message.
    ASSERT_EQ(status, D3D_OK) << errors;
    ASSERT_NE(effect_, nullptr);
  }
  // The effect must be back at zero references here; a texture, handle or device call that kept an
  // extra reference on it makes this check fail.
  void TearDown() override {
    if (effect_) {
      EXPECT_EQ(effect_->Release(), 0u);
    }
    EffectTest::TearDown();
  }

  // Reads count floats, count * 4 bytes, through GetValue and compares each one exactly; got has
  // room for four, so count may be at most 4, which covers a float4 such as flameColor.
  void ExpectFloats(const char* name, const float* expected, UINT count) {
    float got[4] = {};
    ASSERT_EQ(effect_->GetValue(name, got, count * 4), D3D_OK) << name;
    for (UINT i = 0; i < count; ++i) EXPECT_EQ(got[i], expected[i]) << name << "[" << i << "]";
  }

  ID3DXEffect* effect_ = nullptr;
};

// Initial values come from the initializers in the effect file, read before anything is set.
TEST_F(FlameEffectTest, StartsWithTheFilesInitialValues) {
  float value = 0.0f;
  ASSERT_EQ(effect_->GetFloat("noiseFreq", &value), D3D_OK);
  EXPECT_EQ(value, 0.3f);
  ExpectFloats("noiseAnim", kNoiseAnim, 3);
  ExpectFloats("flameColor", kFlameColor, 4);
  // No initializer: zero.
  ASSERT_EQ(effect_->GetFloat("ticks", &value), D3D_OK);
  EXPECT_EQ(value, 0.0f);
}

// Sets every parameter the flame program uses (seven floats and vectors, two textures, ticks and
// two matrices), then reads each back by name to show it landed in that parameter and no other.
TEST_F(FlameEffectTest, TakesTheThirteenProgramParametersByName) {
  // Other values first, so that reading back the program's tells a set from the initializer.
  const float zeros[4] = {};
  for (const char* name : {"noiseScale", "noiseAnim", "flameScale", "flameTrans"})
    ASSERT_EQ(effect_->SetValue(name, zeros, 12), D3D_OK) << name;
  ASSERT_EQ(effect_->SetValue("flameColor", zeros, 16), D3D_OK);
  // Confirms the zeros actually replaced the initializer before the program's values are written
  // over them.
  ExpectFloats("noiseAnim", zeros, 3);

  EXPECT_EQ(effect_->SetFloat("noiseFreq", 0.3f), D3D_OK);
  EXPECT_EQ(effect_->SetFloat("noiseStrength", 0.5f), D3D_OK);
  EXPECT_EQ(effect_->SetFloat("timeScale", 0.5f), D3D_OK);
  EXPECT_EQ(effect_->SetValue("noiseScale", kNoiseScale, 12), D3D_OK);
  EXPECT_EQ(effect_->SetValue("noiseAnim", kNoiseAnim, 12), D3D_OK);
  EXPECT_EQ(effect_->SetValue("flameColor", kFlameColor, 16), D3D_OK);
  EXPECT_EQ(effect_->SetValue("flameScale", kFlameScale, 12), D3D_OK);
  EXPECT_EQ(effect_->SetValue("flameTrans", kFlameTrans, 12), D3D_OK);
  TestVolumeTexture* noise =
      TestVolumeTexture::Create(&Internal(), 2, 2, 2, std::vector<uint8_t>(8, 0x80));
  ASSERT_NE(noise, nullptr);
  // Builds a 2x2 texture from four 32-bit texels for the flame slot.
  IDirect3DTexture9* flame = MakeTexture(2, 2, std::vector<uint32_t>(4, 0xFFFF8000u));
  ASSERT_NE(flame, nullptr);
  EXPECT_EQ(effect_->SetTexture("noiseTexture", noise), D3D_OK);
  EXPECT_EQ(effect_->SetTexture("flameTexture", flame), D3D_OK);
  D3DXMATRIX wvp, world;
  D3DXMatrixPerspectiveFovLH(&wvp, D3DX_PI / 4, 4.0f / 3.0f, 1.0f, 1000.0f);
  D3DXMatrixTranslation(&world, 1.0f, 2.0f, 3.0f);
  EXPECT_EQ(effect_->SetFloat("ticks", 1234.5f), D3D_OK);
  EXPECT_EQ(effect_->SetMatrix("wvp", &wvp), D3D_OK);
  EXPECT_EQ(effect_->SetMatrix("world", &world), D3D_OK);

  const float noiseFreq[1] = {0.3f}, half[1] = {0.5f}, ticks[1] = {1234.5f};
  ExpectFloats("noiseFreq", noiseFreq, 1);
  ExpectFloats("noiseStrength", half, 1);
  ExpectFloats("timeScale", half, 1);
  ExpectFloats("noiseScale", kNoiseScale, 3);
  ExpectFloats("noiseAnim", kNoiseAnim, 3);
  ExpectFloats("flameColor", kFlameColor, 4);
  ExpectFloats("flameScale", kFlameScale, 3);
  ExpectFloats("flameTrans", kFlameTrans, 3);
  ExpectFloats("ticks", ticks, 1);
  D3DXMATRIX got;
  ASSERT_EQ(effect_->GetMatrix("wvp", &got), D3D_OK);
  // Matrices are compared bit for bit with memcmp, so any transpose or reordering inside the
  // effect shows up as a mismatch.
  EXPECT_EQ(std::memcmp(&got, &wvp, sizeof got), 0);
  ASSERT_EQ(effect_->GetMatrix("world", &got), D3D_OK);
  EXPECT_EQ(std::memcmp(&got, &world, sizeof got), 0);
  IDirect3DBaseTexture9* texture = nullptr;
  ASSERT_EQ(effect_->GetTexture("noiseTexture", &texture), D3D_OK);
  // GetTexture adds a reference to the texture it returns, so each returned pointer is released
  // once it has been compared.
  EXPECT_EQ(texture, static_cast<IDirect3DBaseTexture9*>(noise));
  texture->Release();
  ASSERT_EQ(effect_->GetTexture("flameTexture", &texture), D3D_OK);
  EXPECT_EQ(texture, static_cast<IDirect3DBaseTexture9*>(flame));
  texture->Release();

  // The effect holds a reference to each texture, and lets go of it for another or for null.
  EXPECT_EQ(flame->AddRef(), 3u);
  flame->Release();
  EXPECT_EQ(effect_->SetTexture("flameTexture", nullptr), D3D_OK);
  // Once the effect has let go of flame, the test's reference is the last one, so this Release
  // destroys the texture.
  EXPECT_EQ(flame->Release(), 0u);
  // noise is still bound in the effect, so one reference survives here; the effect's Release in
  // TearDown drops it.
  EXPECT_EQ(noise->Release(), 1u);
}

// Every refused call returns D3DERR_INVALIDCALL, whether the name is unknown, the handle is null,
// the type does not match or the size does not match.
TEST_F(FlameEffectTest, UnknownNamesWrongKindsAndWrongSizesAreInvalidCalls) {
  float value = 0.0f;
  float four[4] = {1, 2, 3, 4};
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  // Name lookup is case-sensitive: "noisefreq" differs from the parameter noiseFreq only by the
  // case of one letter.
  EXPECT_EQ(effect_->SetFloat("noisefreq", 1.0f), D3DERR_INVALIDCALL);
  EXPECT_EQ(effect_->GetFloat("nothing", &value), D3DERR_INVALIDCALL);
  EXPECT_EQ(effect_->SetValue("nothing", four, 4), D3DERR_INVALIDCALL);
  EXPECT_EQ(effect_->SetMatrix("nothing", &m), D3DERR_INVALIDCALL);
  EXPECT_EQ(effect_->SetTexture("nothing", nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(effect_->SetFloat(nullptr, 1.0f), D3DERR_INVALIDCALL);
  // An unknown name gives a null handle, not an error code.
  EXPECT_EQ(effect_->GetParameterByName(nullptr, "nothing"), nullptr);

  // Bigger than the parameter: refused, and the value stays.
  EXPECT_EQ(effect_->SetValue("noiseScale", four, 16), D3DERR_INVALIDCALL);
  ExpectFloats("noiseScale", kNoiseScale, 3);
  // noiseFreq is a scalar of 4 bytes, so 8 bytes is too many.
  EXPECT_EQ(effect_->SetValue("noiseFreq", four, 8), D3DERR_INVALIDCALL);
  // Reading is stricter than writing: a 12-byte destination for the 16-byte flameColor is refused,
  // while the next test accepts an 8-byte write into a 12-byte parameter.
  EXPECT_EQ(effect_->GetValue("flameColor", four, 12), D3DERR_INVALIDCALL);
  // A null source pointer is refused even when the size is right.
  EXPECT_EQ(effect_->SetValue("noiseScale", nullptr, 12), D3DERR_INVALIDCALL);

  // The wrong kind of parameter for the call.
  EXPECT_EQ(effect_->SetMatrix("noiseFreq", &m), D3DERR_INVALIDCALL);
  EXPECT_EQ(effect_->SetTexture("noiseFreq", nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(effect_->SetFloat("noiseTexture", 1.0f), D3DERR_INVALIDCALL);
  // A sampler is not a numeric parameter, so SetFloat refuses it just as it refuses a texture.
  EXPECT_EQ(effect_->SetFloat("noiseSampler", 1.0f), D3DERR_INVALIDCALL);
  // Textures can only be set through SetTexture; a raw byte copy into one is refused.
  EXPECT_EQ(effect_->SetValue("flameTexture", four, 4), D3DERR_INVALIDCALL);
  // A technique is no parameter.
  EXPECT_EQ(effect_->SetFloat(effect_->GetTechniqueByName("Flame"), 1.0f), D3DERR_INVALIDCALL);
}

// Writes that are shorter than the parameter fill its leading components and leave the rest as
// they were.
TEST_F(FlameEffectTest, SmallerValuesAndScalarsSetTheFirstComponents) {
  const float two[2] = {7.0f, 8.0f};
  // 8 bytes cover x and y of the float3; z keeps the 0.8 it got from the initializer.
  ASSERT_EQ(effect_->SetValue("noiseAnim", two, 8), D3D_OK);
  const float partly[3] = {7.0f, 8.0f, 0.8f};
  ExpectFloats("noiseAnim", partly, 3);
  // SetFloat on a float3 sets its first component.
  ASSERT_EQ(effect_->SetFloat("noiseScale", 2.0f), D3D_OK);
  const float first[3] = {2.0f, 0.5f, 0.5f};
  ExpectFloats("noiseScale", first, 3);
  float value = 0.0f;
  ASSERT_EQ(effect_->GetFloat("flameColor", &value), D3D_OK);
  // GetFloat on a float4 returns its first component, which is 0.4 from kFlameColor.
  EXPECT_EQ(value, 0.4f);

  // Writes x, y and z of the float3 and drops w.
  const D3DXVECTOR4 v(1.0f, 2.0f, 3.0f, 4.0f);
  ASSERT_EQ(effect_->SetVector("flameScale", &v), D3D_OK);
  const float xyz[3] = {1.0f, 2.0f, 3.0f};
  ExpectFloats("flameScale", xyz, 3);
  D3DXVECTOR4 got(9, 9, 9, 9);
  ASSERT_EQ(effect_->GetVector("flameScale", &got), D3D_OK);
  // got started as all 9s, so a 0 here shows GetVector zero-fills the components a float3 does not
  // have.
  EXPECT_EQ(got.w, 0.0f);
  EXPECT_EQ(got.z, 3.0f);
  // SetVector on the scalar ticks keeps only x, so ticks reads back as 1.
  ASSERT_EQ(effect_->SetVector("ticks", &v), D3D_OK);
  ASSERT_EQ(effect_->GetFloat("ticks", &value), D3D_OK);
  EXPECT_EQ(value, 1.0f);

  // Int and bool calls convert to the parameter's float.
  ASSERT_EQ(effect_->SetInt("timeScale", 3), D3D_OK);
  ASSERT_EQ(effect_->GetFloat("timeScale", &value), D3D_OK);
  EXPECT_EQ(value, 3.0f);
  ASSERT_EQ(effect_->SetBool("timeScale", TRUE), D3D_OK);
  int integer = 0;
  ASSERT_EQ(effect_->GetInt("timeScale", &integer), D3D_OK);
  // TRUE is stored as the float 1.0, and GetInt converts it back to 1.
  EXPECT_EQ(integer, 1);
}

// A handle from GetParameterByName can be used in place of the name, in either direction, and both
// address the same storage.
TEST_F(FlameEffectTest, HandlesAndNamesAddressTheSameParameter) {
  D3DXHANDLE handle = effect_->GetParameterByName(nullptr, "ticks");
  ASSERT_NE(handle, nullptr);
  // Distinct parameters get distinct handles.
  EXPECT_NE(handle, effect_->GetParameterByName(nullptr, "wvp"));
  // A handle is no copy of the name.
  EXPECT_NE(std::string(handle), "ticks");
  ASSERT_EQ(effect_->SetFloat(handle, 42.0f), D3D_OK);
  float value = 0.0f;
  ASSERT_EQ(effect_->GetFloat("ticks", &value), D3D_OK);
  EXPECT_EQ(value, 42.0f);
  ASSERT_EQ(effect_->SetFloat("ticks", 43.0f), D3D_OK);
  ASSERT_EQ(effect_->GetFloat(handle, &value), D3D_OK);
  EXPECT_EQ(value, 43.0f);
}

// The flame file has a single technique, so FindNextValidTechnique returns it first and returns
// null after it.
TEST_F(FlameEffectTest, TheOnlyTechniqueIsFoundAndSet) {
  D3DXHANDLE technique = nullptr;
  // A null start handle means the search begins at the first technique.
  ASSERT_EQ(effect_->FindNextValidTechnique(nullptr, &technique), D3D_OK);
  ASSERT_NE(technique, nullptr);
  EXPECT_EQ(technique, effect_->GetTechniqueByName("Flame"));
  EXPECT_EQ(effect_->ValidateTechnique(technique), D3D_OK);
  EXPECT_EQ(effect_->SetTechnique(technique), D3D_OK);
  EXPECT_EQ(effect_->GetCurrentTechnique(), technique);
  D3DXHANDLE after = technique;
  // after is preset to a non-null value, so the null read back shows the call really wrote "no
  // more techniques".
  EXPECT_EQ(effect_->FindNextValidTechnique(technique, &after), D3D_OK);
  EXPECT_EQ(after, nullptr);
  UINT passes = 0;
  ASSERT_EQ(effect_->Begin(&passes, 0), D3D_OK);
  // The single technique has one pass.
  EXPECT_EQ(passes, 1u);
  EXPECT_EQ(effect_->End(), D3D_OK);
  // GetDevice refuses a null out pointer; on success it returns the fixture's device with a
  // reference added, which the test releases.
  EXPECT_EQ(effect_->GetDevice(nullptr), D3DERR_INVALIDCALL);
  IDirect3DDevice9* device = nullptr;
  ASSERT_EQ(effect_->GetDevice(&device), D3D_OK);
  EXPECT_EQ(device, device_);
  device->Release();
}

// Before Begin, the device gets values that differ both from the pass's and from the device
// defaults, so the checks after End can tell a restore apart from a reset to defaults.
TEST_F(FlameEffectTest, PassSetsItsStatesOnTheDeviceAndEndPutsThemBack) {
  ASSERT_EQ(device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW), D3D_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA), D3D_OK);
  ASSERT_EQ(device_->SetSamplerState(1, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR), D3D_OK);
  IDirect3DTexture9* before = MakeTexture(1, 1, {0xFF000000u});
  IDirect3DTexture9* flame = MakeTexture(1, 1, {0xFFFFFFFFu});
  ASSERT_EQ(device_->SetTexture(1, before), D3D_OK);
  ASSERT_EQ(effect_->SetTexture("flameTexture", flame), D3D_OK);

  // Each lambda starts from 0xDEAD, so a Get call that fails to write is caught by the value check
  // as well as by its return code.
  auto render = [&](D3DRENDERSTATETYPE state) {
    DWORD value = 0xDEAD;
    EXPECT_EQ(device_->GetRenderState(state, &value), D3D_OK);
    return value;
  };
  auto sampler = [&](DWORD stage, D3DSAMPLERSTATETYPE type) {
    DWORD value = 0xDEAD;
    EXPECT_EQ(device_->GetSamplerState(stage, type, &value), D3D_OK);
    return value;
  };
  // GetTexture adds a reference; the lambda drops it at once and returns the pointer only for
  // comparison.
  auto stageTexture = [&](DWORD stage) {
    IDirect3DBaseTexture9* texture = nullptr;
    EXPECT_EQ(device_->GetTexture(stage, &texture), D3D_OK);
    if (texture) texture->Release();
    return texture;
  };

  UINT passes = 0;
  // Flags 0 means Begin saves the device state that the passes will change, and End restores it.
  ASSERT_EQ(effect_->Begin(&passes, 0), D3D_OK);
  ASSERT_EQ(effect_->BeginPass(0), D3D_OK);
  // These five values come from the Flame pass's render states, replacing what the test set
  // earlier and the device defaults.
  EXPECT_EQ(render(D3DRS_ALPHABLENDENABLE), DWORD(TRUE));
  EXPECT_EQ(render(D3DRS_SRCBLEND), DWORD(D3DBLEND_ONE));
  EXPECT_EQ(render(D3DRS_DESTBLEND), DWORD(D3DBLEND_INVSRCALPHA));
  EXPECT_EQ(render(D3DRS_ZWRITEENABLE), DWORD(FALSE));
  EXPECT_EQ(render(D3DRS_CULLMODE), DWORD(D3DCULL_NONE));
  // The pixel shader reads noiseSampler first (stage 0), then flameSampler (stage 1).
  EXPECT_EQ(sampler(0, D3DSAMP_MINFILTER), DWORD(D3DTEXF_LINEAR));
  EXPECT_EQ(sampler(0, D3DSAMP_ADDRESSW), DWORD(D3DTADDRESS_WRAP));
  EXPECT_EQ(sampler(1, D3DSAMP_ADDRESSU), DWORD(D3DTADDRESS_CLAMP));
  EXPECT_EQ(sampler(1, D3DSAMP_MAGFILTER), DWORD(D3DTEXF_LINEAR));
  EXPECT_EQ(sampler(1, D3DSAMP_MIPFILTER), DWORD(D3DTEXF_NONE));
  // flameTexture was set on the effect, so the pass binds it to stage 1 in place of before.
  EXPECT_EQ(stageTexture(1), static_cast<IDirect3DBaseTexture9*>(flame));
  EXPECT_EQ(stageTexture(0), nullptr);  // noiseTexture was never set
  ASSERT_EQ(effect_->EndPass(), D3D_OK);
  ASSERT_EQ(effect_->End(), D3D_OK);

  // Every state the pass changed is back: CW and SRCALPHA as the test set them, and the device
  // defaults (alpha blend off, DESTBLEND ZERO, z writes on) for the rest.
  EXPECT_EQ(render(D3DRS_ALPHABLENDENABLE), DWORD(FALSE));
  EXPECT_EQ(render(D3DRS_SRCBLEND), DWORD(D3DBLEND_SRCALPHA));
  EXPECT_EQ(render(D3DRS_DESTBLEND), DWORD(D3DBLEND_ZERO));
  EXPECT_EQ(render(D3DRS_ZWRITEENABLE), DWORD(TRUE));
  EXPECT_EQ(render(D3DRS_CULLMODE), DWORD(D3DCULL_CW));
  EXPECT_EQ(sampler(1, D3DSAMP_ADDRESSU), DWORD(D3DTADDRESS_MIRROR));
  // Stage 0's minification filter goes back to POINT, its value before the pass set LINEAR.
  EXPECT_EQ(sampler(0, D3DSAMP_MINFILTER), DWORD(D3DTEXF_POINT));
  // The texture that was on stage 1 before Begin is bound again.
  EXPECT_EQ(stageTexture(1), static_cast<IDirect3DBaseTexture9*>(before));

  // Without saving, the pass's states stay.
  ASSERT_EQ(effect_->Begin(&passes, D3DXFX_DONOTSAVESTATE), D3D_OK);
  ASSERT_EQ(effect_->BeginPass(0), D3D_OK);
  ASSERT_EQ(effect_->EndPass(), D3D_OK);
  ASSERT_EQ(effect_->End(), D3D_OK);
  EXPECT_EQ(render(D3DRS_CULLMODE), DWORD(D3DCULL_NONE));
  EXPECT_EQ(stageTexture(1), static_cast<IDirect3DBaseTexture9*>(flame));

  // Both holders of flame, the device's stage 1 and the effect, let go before it is released, so
  // its count reaches zero; before was unbound when the second pass replaced it on stage 1, so the
  // test holds its last reference.
  ASSERT_EQ(device_->SetTexture(1, nullptr), D3D_OK);
  effect_->SetTexture("flameTexture", nullptr);
  EXPECT_EQ(flame->Release(), 0u);
  EXPECT_EQ(before->Release(), 0u);
}

// The call order is Begin, BeginPass, optional CommitChanges, EndPass, End; any call out of that
// order is refused.
TEST_F(FlameEffectTest, PassCallsOutOfOrderAreInvalidCalls) {
  EXPECT_EQ(effect_->BeginPass(0), D3DERR_INVALIDCALL);
  EXPECT_EQ(effect_->EndPass(), D3DERR_INVALIDCALL);
  EXPECT_EQ(effect_->End(), D3DERR_INVALIDCALL);
  // CommitChanges is only accepted inside an open pass.
  EXPECT_EQ(effect_->CommitChanges(), D3DERR_INVALIDCALL);
  UINT passes = 0;
  ASSERT_EQ(effect_->Begin(&passes, 0), D3D_OK);
  // A second Begin while one is open is refused, and the current technique cannot change until
  // End.
  EXPECT_EQ(effect_->Begin(&passes, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(effect_->SetTechnique("Flame"), D3DERR_INVALIDCALL);
  // Pass indices run from 0 to passes - 1, and Begin reported one pass, so index 1 is out of
  // range.
  EXPECT_EQ(effect_->BeginPass(1), D3DERR_INVALIDCALL);
  ASSERT_EQ(effect_->BeginPass(0), D3D_OK);
  EXPECT_EQ(effect_->BeginPass(0), D3DERR_INVALIDCALL);
  EXPECT_EQ(effect_->CommitChanges(), D3D_OK);
  EXPECT_EQ(effect_->EndPass(), D3D_OK);
  EXPECT_EQ(effect_->EndPass(), D3DERR_INVALIDCALL);
  EXPECT_EQ(effect_->End(), D3D_OK);
}

// UniformUploads is an internal counter of constant blocks written to the device, used here to
// show that unchanged values are never written again.
TEST_F(FlameEffectTest, UniformsUploadOnlyWhenAValueChanged) {
  d3dx::Effect& effect = Internal(effect_);
  UINT passes = 0;
  // Runs one full Begin/BeginPass/EndPass/End cycle and returns how many uploads that cycle made.
  auto pass = [&]() {
    const unsigned long before = effect.UniformUploads();
    EXPECT_EQ(effect_->Begin(&passes, 0), D3D_OK);
    EXPECT_EQ(effect_->BeginPass(0), D3D_OK);
    EXPECT_EQ(effect_->EndPass(), D3D_OK);
    EXPECT_EQ(effect_->End(), D3D_OK);
    return effect.UniformUploads() - before;
  };
  // Both stages read parameters: one block each.
  EXPECT_EQ(pass(), 2u);
  // Nothing changed since the last pass, so nothing is uploaded.
  EXPECT_EQ(pass(), 0u);
  ASSERT_EQ(effect_->SetFloat("ticks", 1.0f), D3D_OK);
  // Changing ticks dirties both blocks, since both stages read parameters.
  EXPECT_EQ(pass(), 2u);
  // The same value again changes nothing.
  ASSERT_EQ(effect_->SetFloat("ticks", 1.0f), D3D_OK);
  const float scale[3] = {0.5f, 0.5f, 0.5f};
  // kNoiseScale already holds these values, so writing them again leaves no block dirty.
  ASSERT_EQ(effect_->SetValue("noiseScale", scale, 12), D3D_OK);
  EXPECT_EQ(pass(), 0u);
  // Textures are no uniforms.
  ASSERT_EQ(effect_->SetTexture("flameTexture", nullptr), D3D_OK);
  // A texture change dirties no uniform block, because textures are bound to samplers instead.
  EXPECT_EQ(pass(), 0u);
  D3DXMATRIX m;
  D3DXMatrixScaling(&m, 2.0f, 2.0f, 2.0f);
  ASSERT_EQ(effect_->SetMatrix("wvp", &m), D3D_OK);
  ASSERT_EQ(effect_->SetMatrix("world", &m), D3D_OK);
  EXPECT_EQ(pass(), 2u);

  // Inside a pass, a change reaches the buffers at CommitChanges.
  ASSERT_EQ(effect_->Begin(&passes, 0), D3D_OK);
  ASSERT_EQ(effect_->BeginPass(0), D3D_OK);
  const unsigned long before = effect.UniformUploads();
  ASSERT_EQ(effect_->SetFloat("ticks", 2.0f), D3D_OK);
  EXPECT_EQ(effect.UniformUploads(), before);
  ASSERT_EQ(effect_->CommitChanges(), D3D_OK);
  EXPECT_EQ(effect.UniformUploads(), before + 2);
  ASSERT_EQ(effect_->CommitChanges(), D3D_OK);
  EXPECT_EQ(effect.UniformUploads(), before + 2);
  ASSERT_EQ(effect_->EndPass(), D3D_OK);
  ASSERT_EQ(effect_->End(), D3D_OK);
}

// Runs 100 frames of the kind a game would render and expects no heap allocation in any of them,
// while every frame still uploads.
TEST_F(FlameEffectTest, FramesAllocateNothing) {
  D3DXMATRIX wvp, world;
  D3DXMatrixPerspectiveFovLH(&wvp, D3DX_PI / 4, 4.0f / 3.0f, 1.0f, 1000.0f);
  D3DXMatrixIdentity(&world);
  IDirect3DTexture9* flame = MakeTexture(1, 1, {0xFFFFFFFFu});
  ASSERT_EQ(effect_->SetTexture("flameTexture", flame), D3D_OK);
  // Each frame changes ticks and wvp's _41, so both blocks differ from the previous frame and must
  // be uploaded.
  auto frame = [&](int i) {
    effect_->SetFloat("ticks", float(i) * 0.016f);
    wvp._41 = float(i);
    effect_->SetMatrix("wvp", &wvp);
    effect_->SetMatrix("world", &world);
    UINT passes = 0;
    // If Begin fails, the frame is abandoned without BeginPass or End, because End would be out of
    // order.
    if (FAILED(effect_->Begin(&passes, 0))) return;
    for (UINT p = 0; p < passes; ++p) {
      effect_->BeginPass(p);
      effect_->EndPass();
    }
    effect_->End();
  };
  // Frame 0 runs outside the counter, so allocations made on first use are not counted.
  frame(0);
  // The baseline is taken after frame 0, so the 100 counted frames are measured on their own.
  const unsigned long uploads = Internal(effect_).UniformUploads();
  {
    // The frames run inside the counter's scope, and the test expects it to report none.
    AllocationCounter counter;
    for (int i = 1; i <= 100; ++i) frame(i);
    EXPECT_EQ(counter.Count(), 0u);
  }
  // 100 frames times 2 blocks gives 200 uploads, one per block per frame.
  EXPECT_EQ(Internal(effect_).UniformUploads(), uploads + 200);
  effect_->SetTexture("flameTexture", nullptr);
  flame->Release();
}

// Two techniques, the second of two passes.
const char* const kTwoTechniques =
    "float4 tint = {1, 0, 0, 1};\n"
    "float4 MainVS(float3 p : POSITION) : POSITION { return float4(p, 1); }\n"
    "float4 MainPS() : COLOR0 { return tint; }\n"
    "technique First { pass A { ZEnable = false;\n"
    "    VertexShader = compile vs_3_0 MainVS(); PixelShader = compile ps_3_0 MainPS(); } }\n"
    "technique Second {\n"
    "  pass A { FogEnable = true; CullMode = CW;\n"
    "    VertexShader = compile vs_3_0 MainVS(); PixelShader = compile ps_3_0 MainPS(); }\n"
    "  pass B { CullMode = None; StencilEnable = true;\n"
    "    VertexShader = compile vs_3_0 MainVS(); PixelShader = compile ps_3_0 MainPS(); }\n"
    "}\n";

// A debug-output sink that appends each message to the std::string passed as context; the caller
// must pass a std::string* that outlives the sink's registration.
void CollectDebugOutput(const char* text, void* context) {
  *static_cast<std::string*>(context) += text;
}

// Techniques are enumerated in file order, each one reports its own pass count, and a pass state
// the runtime cannot apply is reported once, at load time.
TEST_F(EffectTest, TechniquesAreFoundInOrderAndEachGivesItsPassCount) {
  std::string debug;
  // The sink is installed before Load, because the unsupported-state message is written when the
  // effect is created.
  win32::SetDebugOutputSink(CollectDebugOutput, &debug);
  const std::string path = WriteEffect("techniques.fx", kTwoTechniques);
  std::string errors;
  ID3DXEffect* effect = Load(path, nullptr, &errors);
  ASSERT_NE(effect, nullptr) << errors;

  // Each out pointer is preset before FindNextValidTechnique, so every result read afterwards is
  // one the call actually wrote.
  D3DXHANDLE first = nullptr, second = nullptr, none = first;
  ASSERT_EQ(effect->FindNextValidTechnique(nullptr, &first), D3D_OK);
  ASSERT_EQ(effect->FindNextValidTechnique(first, &second), D3D_OK);
  ASSERT_EQ(effect->FindNextValidTechnique(second, &none), D3D_OK);
  EXPECT_EQ(first, effect->GetTechniqueByName("First"));
  EXPECT_EQ(second, effect->GetTechniqueByName("Second"));
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(effect->GetTechniqueByName("Third"), nullptr);
  // A null out pointer is refused.
  EXPECT_EQ(effect->FindNextValidTechnique(nullptr, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(effect->SetTechnique("Third"), D3DERR_INVALIDCALL);
  // A parameter handle is not a technique handle, so SetTechnique refuses it.
  EXPECT_EQ(effect->SetTechnique(effect->GetParameterByName(nullptr, "tint")), D3DERR_INVALIDCALL);
  // The refused SetTechnique calls left the current technique as the first one, which creation
  // chose.
  EXPECT_EQ(effect->GetCurrentTechnique(), first);

  UINT passes = 0;
  ASSERT_EQ(effect->SetTechnique(second), D3D_OK);
  ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
  EXPECT_EQ(passes, 2u);
  DWORD cull = 0, stencil = 0;
  ASSERT_EQ(effect->BeginPass(0), D3D_OK);
  device_->GetRenderState(D3DRS_CULLMODE, &cull);
  EXPECT_EQ(cull, DWORD(D3DCULL_CW));
  ASSERT_EQ(effect->EndPass(), D3D_OK);
  ASSERT_EQ(effect->BeginPass(1), D3D_OK);
  device_->GetRenderState(D3DRS_CULLMODE, &cull);
  device_->GetRenderState(D3DRS_STENCILENABLE, &stencil);
  EXPECT_EQ(cull, DWORD(D3DCULL_NONE));
  EXPECT_EQ(stencil, DWORD(TRUE));
  ASSERT_EQ(effect->EndPass(), D3D_OK);
  ASSERT_EQ(effect->End(), D3D_OK);
  // End restores what either pass changed.
  device_->GetRenderState(D3DRS_CULLMODE, &cull);
  device_->GetRenderState(D3DRS_STENCILENABLE, &stencil);
  // CCW is the device's own default cull mode; End restores it after pass A set CW and pass B set
  // None.
  EXPECT_EQ(cull, DWORD(D3DCULL_CCW));
  // Stencil, turned on by pass B only, is restored to off as well.
  EXPECT_EQ(stencil, DWORD(FALSE));

  ASSERT_EQ(effect->SetTechnique("First"), D3D_OK);
  ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
  EXPECT_EQ(passes, 1u);
  ASSERT_EQ(effect->End(), D3D_OK);

  // The state this runtime does not know is reported once, when the effect is made, with the
  // technique and pass that set it.
  const std::string report =
      std::string("D3DX: ") + path +
      "(7,12): technique 'Second', pass 'A': the pass state 'FogEnable' is not honoured; skipped\n";
  // (7,12) is the line and 1-based column where FogEnable starts in kTwoTechniques. Comparing the
  // whole string also shows the message was written exactly once.
  EXPECT_EQ(debug, report);
  // The sink is cleared before debug goes out of scope, so nothing writes into a destroyed string.
  win32::SetDebugOutputSink(nullptr, nullptr);
  EXPECT_EQ(effect->Release(), 0u);
}

// A technique that programs the pixel stage only first, a Direct3D 10 one, one that skins with a
// matrix input on BLENDWEIGHT (four usage indices, where the runtime has a place for one), then one
// that runs.
const char* const kMixedTechniques =
    "float4 MainVS(float3 p : POSITION) : POSITION { return float4(p, 1); }\n"
    "float4 MainPS() : COLOR0 { return float4(1, 1, 1, 1); }\n"
    "float4 SkinVS(float4 p : POSITION, float4x4 bone : BLENDWEIGHT) : POSITION\n"
    "{ return mul(p, bone); }\n"
    "technique PixelOnly { pass P0 { PixelShader = compile ps_3_0 MainPS(); } }\n"
    "technique10 Newer { pass P0 { SetVertexShader(CompileShader(vs_4_0, MainVS())); } }\n"
    "technique Skinned { pass P0 {\n"
    "    VertexShader = compile vs_3_0 SkinVS(); PixelShader = compile ps_3_0 MainPS(); } }\n"
    "technique Shaded { pass P0 {\n"
    "    VertexShader = compile vs_3_0 MainVS(); PixelShader = compile ps_3_0 MainPS(); } }\n"
    "technique Model1 { pass P0 {\n"
    "    VertexShader = compile vs_1_1 MainVS(); PixelShader = compile ps_1_4 MainPS(); } }\n";

// Loading succeeds as long as at least one technique can run; the ones that cannot are refused
// with a reason, and creation makes the first runnable one current.
TEST_F(EffectTest, TechniquesThatCannotRunAreSkippedAndTheOthersRun) {
  std::string debug;
  win32::SetDebugOutputSink(CollectDebugOutput, &debug);
  const std::string path = WriteEffect("mixed.fx", kMixedTechniques);
  std::string errors;
  ID3DXEffect* effect = Load(path, nullptr, &errors);
  // The sink is cleared before any assertion can leave the test, so a failed ASSERT never leaves
  // it pointing at the local debug string.
  win32::SetDebugOutputSink(nullptr, nullptr);
  ASSERT_NE(effect, nullptr) << errors;

  const D3DXHANDLE fixed = effect->GetTechniqueByName("PixelOnly");
  const D3DXHANDLE shaded = effect->GetTechniqueByName("Shaded");
  ASSERT_NE(fixed, nullptr);
  ASSERT_NE(shaded, nullptr);
  // The technique10 block is not registered as a technique at all, so its name finds nothing.
  EXPECT_EQ(effect->GetTechniqueByName("Newer"), nullptr);  // Direct3D 10's, left out
  D3DXHANDLE found = nullptr;
  ASSERT_EQ(effect->FindNextValidTechnique(nullptr, &found), D3D_OK);
  // PixelOnly and Skinned cannot run and Newer was left out, so the first valid technique is
  // Shaded, the fourth in the file.
  EXPECT_EQ(found, shaded);
  EXPECT_EQ(effect->GetCurrentTechnique(), shaded);
  // A technique that cannot run keeps its handle but fails validation with E_FAIL.
  EXPECT_EQ(effect->ValidateTechnique(fixed), E_FAIL);
  EXPECT_EQ(effect->ValidateTechnique(shaded), D3D_OK);
  // Shader model 1 compiles as 2_0, as D3DX's compiler does with backwards compatibility.
  EXPECT_EQ(effect->ValidateTechnique(effect->GetTechniqueByName("Model1")), D3D_OK);
  UINT passes = 0;
  ASSERT_EQ(effect->SetTechnique(fixed), D3D_OK);
  // SetTechnique accepts an invalid technique, but Begin on it is refused.
  EXPECT_EQ(effect->Begin(&passes, 0), D3DERR_INVALIDCALL);
  ASSERT_EQ(effect->SetTechnique(shaded), D3D_OK);
  ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
  EXPECT_EQ(passes, 1u);
  ASSERT_EQ(effect->End(), D3D_OK);
  // The reason is said once, naming the technique and the pass.
  EXPECT_NE(debug.find("D3DX: technique 'PixelOnly' cannot run and is skipped: "),
            std::string::npos)
      << debug;
  // Direct3D 9 pairs the fixed-function vertex stage with pixel shader models 1 and 2 only.
  EXPECT_NE(debug.find("pass 'P0' pairs a shader model 3 pixel shader with the fixed-function"),
            std::string::npos)
      << debug;
  // Skinned fails because a float4x4 input on BLENDWEIGHT takes usage indices 0 to 3, and index 1
  // is the first the runtime cannot serve.
  EXPECT_EQ(effect->ValidateTechnique(effect->GetTechniqueByName("Skinned")), E_FAIL);
  EXPECT_NE(debug.find("mixed.fx(7,"), std::string::npos) << debug;
  EXPECT_NE(debug.find("the vertex input BLENDWEIGHT1 of the matrix on BLENDWEIGHT has no vertex "
                       "declaration usage to read"),
            std::string::npos)
      << debug;
  EXPECT_EQ(effect->Release(), 0u);

  // With no technique that can run, the effect is not made, and the reason is the message.
  const std::string onlyPixel =
      WriteEffect("pixel.fx",
                  "float4 MainPS() : COLOR0 { return float4(1, 1, 1, 1); }\n"
                  "technique PixelOnly { pass P0 { PixelShader = compile ps_3_0 MainPS(); } }\n");
  HRESULT status = S_OK;
  // When no technique can run, creation fails and the reason lands in the errors text.
  EXPECT_EQ(Load(onlyPixel, &status, &errors), nullptr);
  EXPECT_TRUE(FAILED(status));
  EXPECT_NE(errors.find("pairs a shader model 3 pixel shader"), std::string::npos) << errors;

  // A technique without shaders runs on the fixed-function pipeline, and is valid.
  ID3DXEffect* fixedOnly =
      Load(WriteEffect("fixed.fx", "technique Fixed { pass P0 { Lighting = true; } }\n"), &status,
           &errors);
  // Lighting = true is a fixed-function state, and with no shaders the pass runs on the
  // fixed-function pipeline, so this technique is valid.
  ASSERT_NE(fixedOnly, nullptr) << errors;
  ASSERT_EQ(fixedOnly->FindNextValidTechnique(nullptr, &found), D3D_OK);
  EXPECT_EQ(found, fixedOnly->GetTechniqueByName("Fixed"));
  EXPECT_EQ(fixedOnly->ValidateTechnique(found), D3D_OK);
  EXPECT_EQ(fixedOnly->Release(), 0u);
}

// Pass and sampler states may be written as references to parameters (<name> or (name)) or as
// constant expressions; each is read again whenever the pass is applied.
TEST_F(EffectTest, StatesReadFromParametersFollowTheirValues) {
  const std::string path =
      WriteEffect("following.fx",
                  "int alphaRef = 32;\n"
                  "float bias = 0.5;\n"
                  "int filter = 1;\n"
                  "texture image;\n"
                  "sampler2D s = sampler_state { Texture = <image>; MinFilter = <filter>; };\n"
                  "float4 MainVS(float3 p : POSITION) : POSITION { return float4(p, 1); }\n"
                  "float4 MainPS() : COLOR0 { return tex2D(s, float2(0.5, 0.5)); }\n"
                  "VertexShader shared = compile vs_3_0 MainVS();\n"
                  "technique T { pass P {\n"
                  "  AlphaRef = <alphaRef>; DepthBias = (bias); AlphaTestEnable = 1 < 2;\n"
                  "  VertexShader = (shared); PixelShader = compile ps_3_0 MainPS(); } }\n");
  std::string errors;
  ID3DXEffect* effect = Load(path, nullptr, &errors);
  ASSERT_NE(effect, nullptr) << errors;
  auto renderState = [this](D3DRENDERSTATETYPE type) {
    DWORD value = 0;
    device_->GetRenderState(type, &value);
    return value;
  };
  auto asFloat = [](DWORD bits) {
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  };
  UINT passes = 0;
  // The value set before Begin is what BeginPass applies, not the initializer's 32.
  ASSERT_EQ(effect->SetInt("alphaRef", 64), D3D_OK);
  ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
  ASSERT_EQ(effect->BeginPass(0), D3D_OK);
  EXPECT_EQ(renderState(D3DRS_ALPHAREF), 64u);
  // D3DRS_DEPTHBIAS holds the raw bits of a float, so asFloat reinterprets the DWORD instead of
  // converting it.
  EXPECT_EQ(asFloat(renderState(D3DRS_DEPTHBIAS)), 0.5f);
  // The expression 1 < 2 evaluates to 1.
  EXPECT_EQ(renderState(D3DRS_ALPHATESTENABLE), 1u);
  DWORD minFilter = 0;
  device_->GetSamplerState(0, D3DSAMP_MINFILTER, &minFilter);
  // filter's initializer 1 is D3DTEXF_POINT, applied to sampler s on stage 0.
  EXPECT_EQ(minFilter, DWORD(D3DTEXF_POINT));
  // Inside the pass a change reaches the device at CommitChanges, as D3DX does it.
  ASSERT_EQ(effect->SetInt("alphaRef", 100), D3D_OK);
  ASSERT_EQ(effect->SetFloat("bias", 0.25f), D3D_OK);
  ASSERT_EQ(effect->SetInt("filter", D3DTEXF_LINEAR), D3D_OK);
  // Until CommitChanges, the device keeps the value applied by BeginPass.
  EXPECT_EQ(renderState(D3DRS_ALPHAREF), 64u);
  ASSERT_EQ(effect->CommitChanges(), D3D_OK);
  EXPECT_EQ(renderState(D3DRS_ALPHAREF), 100u);
  EXPECT_EQ(asFloat(renderState(D3DRS_DEPTHBIAS)), 0.25f);
  device_->GetSamplerState(0, D3DSAMP_MINFILTER, &minFilter);
  // The sampler state follows its parameter too: filter is now LINEAR.
  EXPECT_EQ(minFilter, DWORD(D3DTEXF_LINEAR));
  ASSERT_EQ(effect->EndPass(), D3D_OK);
  ASSERT_EQ(effect->End(), D3D_OK);
  EXPECT_EQ(renderState(D3DRS_ALPHAREF), 0u);  // End puts the device's own value back
  EXPECT_EQ(effect->Release(), 0u);
}

// A pass whose vertex and pixel shaders are both chosen by indexing shader arrays with a parameter
// is refused; with only one chosen that way, the pass is accepted.
TEST_F(EffectTest, BothShadersPickedByParametersMakeTheTechniqueInvalid) {
  std::string debug;
  win32::SetDebugOutputSink(CollectDebugOutput, &debug);
  const std::string path = WriteEffect(
      "picked.fx",
      "int bones;\n"
      "float4 MainVS(float3 p : POSITION, uniform int n) : POSITION { return float4(p, n); }\n"
      "float4 MainPS(uniform float v) : COLOR0 { return v; }\n"
      "VertexShader skinned[2] = { compile vs_3_0 MainVS(1), compile vs_3_0 MainVS(2) };\n"
      "PixelShader tints[2] = { compile ps_3_0 MainPS(0), compile ps_3_0 MainPS(1) };\n"
      "technique Both { pass P {\n"
      "  VertexShader = (skinned[bones]); PixelShader = (tints[bones]); } }\n"
      "technique One { pass P {\n"
      "  VertexShader = (skinned[bones]); PixelShader = (tints[1]); } }\n");
  std::string errors;
  ID3DXEffect* effect = Load(path, nullptr, &errors);
  win32::SetDebugOutputSink(nullptr, nullptr);
  ASSERT_NE(effect, nullptr) << errors;
  // Both fails validation, and creation makes One, the next valid technique, current.
  EXPECT_EQ(effect->ValidateTechnique(effect->GetTechniqueByName("Both")), E_FAIL);
  EXPECT_EQ(effect->GetCurrentTechnique(), effect->GetTechniqueByName("One"));
  EXPECT_NE(debug.find("pass 'P': both shaders are picked by parameters, which is not supported"),
            std::string::npos)
      << debug;
  EXPECT_EQ(effect->Release(), 0u);
}

TEST_F(EffectTest, ThePreprocessorRunsFirstWithDefinesAndIncludes) {
  // The array size comes from a macro of an included file, the pixel shader from a macro the
  // caller defines, and only one of two alternative techniques is there.
  const std::string included = WriteEffect("shared.fxh", "#define LIGHTS 3\n");
  // Only the bare file name goes into the #include, so it resolves against the including effect's
  // own folder.
  const std::string name = included.substr(included.find_last_of('/') + 1);
  const std::string path = WriteEffect(
      "preprocessed.fx",
      "#include \"" + name +
          "\"\n"
          "float4 lights[LIGHTS];\n"
          "float4 MainVS(float3 p : POSITION) : POSITION { return float4(p, 1); }\n"
          "float4 MainPS() : COLOR0 { return lights[LIGHTS - 1] * BRIGHTNESS; }\n"
          "#ifdef SIMPLE\n"
          "technique Simple { pass P {\n"
          "#else\n"
          "technique Full { pass P {\n"
          "#endif\n"
          "  VertexShader = compile vs_3_0 MainVS(); PixelShader = compile ps_3_0 MainPS(); } }\n");
  // The macro list ends with a null entry; SIMPLE is defined as empty, which is enough for #ifdef.
  const D3DXMACRO defines[] = {{"BRIGHTNESS", "0.5"}, {"SIMPLE", ""}, {nullptr, nullptr}};
  ID3DXEffect* effect = nullptr;
  ID3DXBuffer* errors = nullptr;
  ASSERT_EQ(D3DXCreateEffectFromFileA(device_, path.c_str(), defines, nullptr, 0, nullptr, &effect,
                                      &errors),
            D3D_OK)
      << BufferText(errors);
  // Only the #ifdef SIMPLE branch survives, so Simple exists and Full does not.
  EXPECT_NE(effect->GetTechniqueByName("Simple"), nullptr);
  EXPECT_EQ(effect->GetTechniqueByName("Full"), nullptr);
  // Three float4 elements take 48 bytes; a fourth is past the array.
  const float values[16] = {};
  // lights[LIGHTS] is three float4s from the included #define: 3 × 16 = 48 bytes fit, while 64
  // would need a fourth element.
  EXPECT_EQ(effect->SetValue("lights", values, 48), D3D_OK);
  EXPECT_EQ(effect->SetValue("lights", values, 64), D3DERR_INVALIDCALL);
  EXPECT_EQ(effect->Release(), 0u);

  // Without the caller's macro the shader does not compile, and a missing include says so.
  HRESULT status = S_OK;
  std::string message;
  // Loaded without the defines, BRIGHTNESS is undefined, so the pixel shader fails to compile and
  // the message names it.
  EXPECT_EQ(Load(path, &status, &message), nullptr);
  EXPECT_NE(message.find("BRIGHTNESS"), std::string::npos) << message;
  // A nested #include is read from beside the file that names it.
  const std::string folder = TempPath("includes");
  // An EEXIST error is accepted, so a folder left behind by an earlier run does not fail the test.
  ASSERT_TRUE(mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST);
  const std::string inner = folder + "/inner.fxh", outer = folder + "/outer.fxh";
  // inner.fxh defines B, which MainVS in nested.fx needs.
  ASSERT_TRUE(WriteBytes(inner, {'#', 'd', 'e', 'f', 'i', 'n', 'e', ' ', 'B', ' ', '2', '\n'}));
  const std::string outerText = "#include \"inner.fxh\"\n";
  ASSERT_TRUE(WriteBytes(outer, std::vector<uint8_t>(outerText.begin(), outerText.end())));
  const std::string nested = WriteEffect(
      "nested.fx", "#include \"" + folder.substr(folder.find_last_of('/') + 1) +
                       "/outer.fxh\"\n"
                       "float4 MainVS(float3 p : POSITION) : POSITION { return float4(p, B); }\n"
                       "float4 MainPS() : COLOR0 { return 1; }\n"
                       "technique T { pass P { VertexShader = compile vs_3_0 MainVS();\n"
                       "  PixelShader = compile ps_3_0 MainPS(); } }\n");
  // nested.fx names includes/outer.fxh, and outer.fxh names inner.fxh with no folder; loading
  // succeeds only if that name is resolved against outer.fxh's folder.
  ID3DXEffect* withNested = Load(nested, &status, &message);
  // The files are removed before the assertion, so a failed load still cleans up.
  std::remove(inner.c_str());
  std::remove(outer.c_str());
  rmdir(folder.c_str());
  ASSERT_NE(withNested, nullptr) << message;
  EXPECT_EQ(withNested->Release(), 0u);
  // The message names the include it could not find.
  const std::string broken = WriteEffect("broken_include.fx", "#include \"nowhere.fxh\"\n");
  EXPECT_EQ(Load(broken, &status, &message), nullptr);
  EXPECT_NE(message.find("cannot #include \"nowhere.fxh\""), std::string::npos) << message;
}

// Serves one file from memory and counts what it is asked for.
class MemoryInclude : public ID3DXInclude {
 public:
  // Hands out the same text for every include it is asked for and records each requested name, in
  // request order, in asked.
  explicit MemoryInclude(std::string text) : text_(std::move(text)) {}
  // The returned pointer stays valid because text_ lives as long as the handler, so Close has
  // nothing to free.
  HRESULT Open(D3DXINCLUDE_TYPE, LPCSTR fileName, LPCVOID, LPCVOID* data, UINT* bytes) override {
    asked.push_back(fileName);
    *data = text_.data();
    *bytes = UINT(text_.size());
    return S_OK;
  }
  HRESULT Close(LPCVOID) override { return S_OK; }
  std::vector<std::string> asked;

 private:
  std::string text_;
};

// Include names as written on Windows, with backslashes, mixed case and paths from the pack's top
// folder, must resolve against a case-sensitive file system.
TEST_F(EffectTest, IncludesAreFoundAsWindowsFindsThem) {
  // An effect pack as it ships for Windows: names in any case, backslashes, and a library that
  // names its files from its top folder. Each file gives a macro the shaders need.
  const std::string pack = TempPath("pack");
  // Parents are listed before their children so mkdir succeeds in order; removal walks the list
  // backwards.
  const std::vector<std::string> folders = {pack, pack + "/include", pack + "/Shader",
                                            pack + "/Effects", pack + "/Effects/Water"};
  for (const std::string& folder : folders)
    ASSERT_TRUE(mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) << folder;
  // The language of such libraries comes along: bracketed macro strings, strings side by side,
  // comments on directive lines.
  const char* const kShaders =
      "float3 lightDir : Direction < string Space = (LIGHT_COORDS); > = {0, 0, 1};\n"
      "string Script = \"Technique=T;\"\n"
      "                \"Pass=P;\";\n"
      "float4 MainVS(float3 p : POSITION) : POSITION { return float4(p * QUAD, B); }\n"
      "float4 MainPS() : COLOR0 { return float4(lightDir, 1); }\n"
      "technique T { pass P { VertexShader = compile vs_3_0 MainVS();\n"
      "  PixelShader = compile ps_3_0 MainPS(); } }\n";
  // Each include is spelled differently from the name on disk (Quad.FXH for Quad.fxh, shader for
  // Shader, LIGHTING for Lighting), so every lookup needs case-insensitive matching.
  const std::vector<std::pair<std::string, std::string>> files = {
      // From inside include/, a name written from the top folder: found beside the effect.
      {"include/Lighting.fxh",
       "#include <include\\Quad.FXH>\n#include \"..\\shader\\common.fxh\"\n"},
      {"include/Quad.fxh", "#define QUAD 0.5\n"},
      {"Shader/Common.fxh",
       "#ifndef COMMON_FXH // once\n#define COMMON_FXH\n#define B 2 /* w */\n"
       "#define LIGHT_COORDS \"World\" // as SAS names it\n#endif /* COMMON_FXH */\n"},
      {"Main.fx", "#include \"Include\\LIGHTING.fxh\"\n" + std::string(kShaders)},
      {"Effects/Water/Water.fx",
       "#include \"../../shader/Common.fxh\"\n#include \"..\\..\\include\\quad.fxh\"\n" +
           std::string(kShaders)},
  };
  // Structured bindings unpack each pair into the relative path and the file text.
  for (const auto& [name, text] : files)
    ASSERT_TRUE(WriteBytes(pack + "/" + name, std::vector<uint8_t>(text.begin(), text.end())));
  std::string message;
  // The second name differs in case from Effects/Water/Water.fx on disk, so the effect file itself
  // is also found case-insensitively.
  for (const char* effectName : {"Main.fx", "effects/water/WATER.FX"}) {
    ID3DXEffect* effect = Load(WindowsPath(pack + "/" + effectName), nullptr, &message);
    EXPECT_NE(effect, nullptr) << effectName << ": " << message;
    if (effect) {
      EXPECT_EQ(effect->Release(), 0u);
    }
  }
  // A name found nowhere says so.
  ASSERT_TRUE(WriteBytes(pack + "/include/Quad.fxh", {'#', 'i', 'n', 'c', 'l', 'u', 'd', 'e', ' ',
                                                      '"', 'n', 'o', '.', 'h', '"', '\n'}));
  EXPECT_EQ(Load(pack + "/Main.fx", nullptr, &message), nullptr);
  EXPECT_NE(message.find("cannot #include \"no.h\": no such file"), std::string::npos) << message;
  // The caller's include handler, when there is one, reads every include.
  MemoryInclude handler("#define QUAD 1\n#define B 1\n#define LIGHT_COORDS \"View\"\n");
  ID3DXEffect* effect = nullptr;
  ID3DXBuffer* errors = nullptr;
  EXPECT_EQ(D3DXCreateEffectFromFileA(device_, (pack + "/Main.fx").c_str(), nullptr, &handler, 0,
                                      nullptr, &effect, &errors),
            D3D_OK)
      << BufferText(errors);
  // The handler's one text already defines every macro and includes nothing further, so only
  // Main.fx's single include is requested, passed exactly as written with its backslash and case.
  EXPECT_EQ(handler.asked, std::vector<std::string>({"Include\\LIGHTING.fxh"}));
  if (effect) {
    EXPECT_EQ(effect->Release(), 0u);
  }
  if (errors) errors->Release();
  // Files go first, then the folders from deepest to top, since rmdir only removes an empty
  // folder.
  for (const auto& file : files) std::remove((pack + "/" + file.first).c_str());
  for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) rmdir(folder->c_str());
}

// A compile error reports the file path, the line and column, and the failing source line quoted
// after a marker.
TEST_F(EffectTest, ASyntaxErrorNamesTheFileAndTheLine) {
  const std::string path = WriteEffect("broken.fx",
                                       "float4 tint;\n"
                                       "float4 MainVS(float3 p : POSITION) : POSITION\n"
                                       "{\n"
                                       "    return float4(p, 1);\n"
                                       "}\n"
                                       "float4 MainPS() : COLOR0 {\n"
                                       "    return tint * ;\n"
                                       "}\n"
                                       "technique T { pass P {\n"
                                       "    VertexShader = compile vs_3_0 MainVS();\n"
                                       "    PixelShader = compile ps_3_0 MainPS(); } }\n");
  HRESULT status = D3D_OK;
  std::string errors;
  // effect starts as a non-null value, so the following check proves that the failing call set it
  // to null.
  ID3DXEffect* effect = reinterpret_cast<ID3DXEffect*>(this);
  ID3DXBuffer* buffer = nullptr;
  status = D3DXCreateEffectFromFileA(device_, path.c_str(), nullptr, nullptr, 0, nullptr, &effect,
                                     &buffer);
  EXPECT_EQ(status, E_FAIL);
  EXPECT_EQ(effect, nullptr);
  ASSERT_NE(buffer, nullptr);
  errors = BufferText(buffer);
  // The buffer holds the message text plus one terminating zero byte.
  EXPECT_EQ(buffer->GetBufferSize(), errors.size() + 1);
  buffer->Release();
  EXPECT_EQ(errors.rfind(path + "(7,", 0), 0u) << errors;
  EXPECT_NE(errors.find("> 7 |     return tint * ;\n"), std::string::npos) << errors;
}

// Errors in the effect framework syntax, not only in shader code, are reported with the line and a
// quoted excerpt.
TEST_F(EffectTest, AFrameworkErrorShowsTheLinesAroundIt) {
  const std::string path =
      WriteEffect("pass.fx",
                  "float4 MainVS(float3 p : POSITION) : POSITION { return float4(p, 1); }\n"
                  "float4 MainPS() : COLOR0 { return 1; }\n"
                  "technique T {\n"
                  "  pass P { CullMode = ;\n"
                  "    VertexShader = compile vs_3_0 MainVS(); }\n"
                  "}\n");
  HRESULT status = D3D_OK;
  std::string errors;
  EXPECT_EQ(Load(path, &status, &errors), nullptr);
  EXPECT_EQ(status, E_FAIL);
  EXPECT_EQ(errors.rfind(path + "(4,23): error: ", 0), 0u) << errors;
  EXPECT_NE(errors.find("> 4 |   pass P { CullMode = ;\n"), std::string::npos) << errors;
}

TEST_F(EffectTest, AMissingFileFailsWithAMessage) {
  const std::string path = TempPath("missing.fx");
  HRESULT status = D3D_OK;
  std::string errors;
  // WindowsPath is used both to load and to build the expected message, so the message repeats the
  // path as the caller wrote it.
  EXPECT_EQ(Load(WindowsPath(path), &status, &errors), nullptr);
  EXPECT_EQ(status, D3DXERR_INVALIDDATA);
  EXPECT_EQ(errors, WindowsPath(path) + ": cannot read the file");

  // No error buffer asked for: the status alone.
  ID3DXEffect* effect = nullptr;
  // With no error buffer asked for, the failure is reported through the status alone, and effect
  // is still set to null.
  EXPECT_EQ(D3DXCreateEffectFromFileA(device_, path.c_str(), nullptr, nullptr, 0, nullptr, &effect,
                                      nullptr),
            D3DXERR_INVALIDDATA);
  EXPECT_EQ(effect, nullptr);
  // A null file name, a null device and a null out pointer are each refused before any read is
  // tried.
  EXPECT_EQ(
      D3DXCreateEffectFromFileA(device_, nullptr, nullptr, nullptr, 0, nullptr, &effect, nullptr),
      D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXCreateEffectFromFileA(nullptr, path.c_str(), nullptr, nullptr, 0, nullptr, &effect,
                                      nullptr),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXCreateEffectFromFileA(device_, path.c_str(), nullptr, nullptr, 0, nullptr, nullptr,
                                      nullptr),
            D3DERR_INVALIDCALL);
}

TEST_F(EffectTest, ATooLargeFileIsRefusedBeforeParsing) {
  // (4u << 20) + 1 = 4194305 bytes, one byte over the 4194304 the message names as the limit.
  const std::string path = WriteEffect("large.fx", std::string((4u << 20) + 1, ' '));
  HRESULT status = D3D_OK;
  std::string errors;
  EXPECT_EQ(Load(path, &status, &errors), nullptr);
  EXPECT_EQ(status, D3DXERR_INVALIDDATA);
  EXPECT_EQ(errors, path + ": the file is larger than 4194304 bytes");
}

// An effect keeps a reference to its device, and its program is bound only between BeginPass and
// End; releasing the effect in mid-pass unbinds it.
TEST_F(EffectTest, EffectsHoldTheirDeviceUntilReleased) {
  ID3DXEffect* effect = Load(FlameEffectPath());
  ASSERT_NE(effect, nullptr);
  // The device's count rises to three while the effect exists.
  EXPECT_EQ(device_->AddRef(), 3u);  // the test's, the effect's and this one
  device_->Release();

  // A pass makes its program the device's; End puts back the one before (none), so no later
  // draw runs the effect's program, and none runs once the effect is gone.
  UINT passes = 0;
  ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
  ASSERT_EQ(effect->BeginPass(0), D3D_OK);
  // CurrentPass is internal state; the program of the open pass is what the device should now
  // report as current.
  const ember::d3d9::IEmberProgram* program = Internal(effect).CurrentPass()->program.Get();
  EXPECT_NE(program, nullptr);
  unsigned samplers = 0;
  EXPECT_EQ(Internal().GetProgram(&samplers), program);
  EXPECT_EQ(samplers, 3u);  // noiseSampler and flameSampler
  ASSERT_EQ(effect->EndPass(), D3D_OK);
  // EndPass leaves the program bound; only End restores the previous one.
  EXPECT_EQ(Internal().GetProgram(nullptr), program);
  ASSERT_EQ(effect->End(), D3D_OK);
  // The program before Begin was none, so End unbinds it and the sampler count reads 0.
  EXPECT_EQ(Internal().GetProgram(&samplers), nullptr);
  EXPECT_EQ(samplers, 0u);
  ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
  ASSERT_EQ(effect->BeginPass(0), D3D_OK);
  // Released in mid-pass, with no End: the release reaches zero and the device's program is
  // cleared.
  EXPECT_EQ(effect->Release(), 0u);  // released mid-pass
  EXPECT_EQ(Internal().GetProgram(nullptr), nullptr);
  // Two references remain, the test's and this AddRef, showing the effect gave back its own.
  EXPECT_EQ(device_->AddRef(), 2u);
  device_->Release();
}

// D3DXCreateBuffer allocates exactly the requested size, zero-filled, and refuses a null out
// pointer.
TEST(BufferTest, BuffersAreZeroFilledAndSized) {
  ID3DXBuffer* buffer = nullptr;
  ASSERT_EQ(D3DXCreateBuffer(6, &buffer), D3D_OK);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer->GetBufferSize(), 6u);
  const char zeros[6] = {};
  EXPECT_EQ(std::memcmp(buffer->GetBufferPointer(), zeros, 6), 0);
  EXPECT_EQ(buffer->Release(), 0u);
  EXPECT_EQ(D3DXCreateBuffer(6, nullptr), D3DERR_INVALIDCALL);
}

}  // namespace
}  // namespace ember::test
