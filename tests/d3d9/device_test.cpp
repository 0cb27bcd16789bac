#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "runtime/d3d9/gl_backend.h"
#include "tests/support/device_test.h"

namespace {

using ember::test::DeviceTest;

TEST_F(DeviceTest, ClearedBackBufferReadsBackWithTheTopLeftOrigin) {
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0),
            D3D_OK);
  D3DRECT topLeft{0, 0, 10, 5};
  ASSERT_EQ(device_->Clear(1, &topLeft, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
  EXPECT_EQ(BackBufferPixel(0, 0), 0xFFFF0000u);
  EXPECT_EQ(BackBufferPixel(9, 4), 0xFFFF0000u);
  EXPECT_EQ(BackBufferPixel(10, 0), 0xFF0000FFu);
  EXPECT_EQ(BackBufferPixel(0, 5), 0xFF0000FFu);
  EXPECT_EQ(BackBufferPixel(1023, 767), 0xFF0000FFu);
}

TEST_F(DeviceTest, PresentKeepsTheBackBufferAndAdvancesTheFrame) {
  Start(1024, 768, D3DSWAPEFFECT_COPY);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0);
  int before = host_.PresentCount();
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_EQ(host_.PresentCount(), before + 1);
  EXPECT_EQ(BackBufferPixel(500, 400), 0xFF102030u);  // the copy swap effect
}

// What the window shows at a present, 0xAARRGGBB, top row first, as a screen would read it.
std::vector<uint32_t> ShownInWindow(int width, int height) {
  std::vector<uint32_t> rows(size_t(width) * height), shown(rows.size());
  GLint readFramebuffer = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // R, G, B, A bytes, as every GL reads them.
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFramebuffer));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint32_t rgba = rows[size_t(height - 1 - y) * width + x];
      shown[size_t(y) * width + x] =
          (rgba & 0xFF00FF00u) | (rgba & 0xFFu) << 16 | (rgba >> 16 & 0xFFu);
    }
  return shown;
}

TEST_F(DeviceTest, TheWindowShowsTheFrameUprightWholeAndInItsShape) {
  // A frame whose corners differ: red top-left quarter, a green pixel at the bottom-right.
  Clear(0xFF0000FF);
  const D3DRECT topLeft = {0, 0, 512, 384}, lastPixel = {1023, 767, 1024, 768};
  ASSERT_EQ(device_->Clear(1, &topLeft, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device_->Clear(1, &lastPixel, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
  const std::vector<uint32_t> frame = ReadBackBuffer();
  std::vector<uint32_t> shown;
  int w = 0, h = 0;
  host_.SetPresentHook([&](int) { shown = ShownInWindow(w, h); });

  // The client area is the back buffer's size: every pixel as drawn.
  host_.DrawableSize(w, h);
  ASSERT_EQ(w, 1024);
  ASSERT_EQ(h, 768);
  ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  ASSERT_EQ(shown.size(), frame.size());
  int differing = 0;
  for (size_t i = 0; i < frame.size(); ++i) differing += (shown[i] ^ frame[i]) & 0xFFFFFF ? 1 : 0;
  EXPECT_EQ(differing, 0);

  // Resized by the program, the drawable follows the client area; a wider one shows the frame
  // scaled to its height between black bars.
  MoveWindow(window_, 20, 30, 1016, 639, TRUE);
  const ember::host::Rect client = host_.ClientRect();
  host_.DrawableSize(w, h);
  ASSERT_EQ(w, client.w);
  ASSERT_EQ(h, client.h);
  ASSERT_EQ(w, 1000);
  ASSERT_EQ(h, 600);
  ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  auto at = [&](int x, int y) { return shown[size_t(y) * w + x] & 0xFFFFFF; };
  for (int y : {0, 299, 599}) {
    EXPECT_EQ(at(0, y), 0u);
    EXPECT_EQ(at(99, y), 0u);
    EXPECT_EQ(at(900, y), 0u);
    EXPECT_EQ(at(999, y), 0u);
  }
  EXPECT_EQ(at(101, 1), 0xFF0000u);  // the frame's top-left quarter, at the window's top
  EXPECT_EQ(at(498, 298), 0xFF0000u);
  EXPECT_EQ(at(502, 1), 0x0000FFu);
  EXPECT_EQ(at(101, 302), 0x0000FFu);
  EXPECT_EQ(at(898, 598), 0x0000FFu);
}

TEST_F(DeviceTest, SceneBracketsAndArgumentsAreChecked) {
  EXPECT_EQ(device_->EndScene(), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->BeginScene(), D3D_OK);
  EXPECT_EQ(device_->BeginScene(), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->EndScene(), D3D_OK);
  EXPECT_EQ(device_->Clear(0, nullptr, 0, 0, 1.0f, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->Clear(1, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->SetRenderState(D3DRENDERSTATETYPE(0), 1), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->SetSamplerState(16, D3DSAMP_MINFILTER, 1), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->SetTransform(D3DTRANSFORMSTATETYPE(1), nullptr), D3DERR_INVALIDCALL);
  IDirect3DSurface9* s = nullptr;
  EXPECT_EQ(device_->GetBackBuffer(1, 0, D3DBACKBUFFER_TYPE_MONO, &s), D3DERR_INVALIDCALL);
}

TEST_F(DeviceTest, StatesAndTransformsReadBackWhatWasSet) {
  DWORD v = 0;
  device_->GetRenderState(D3DRS_CULLMODE, &v);
  EXPECT_EQ(v, DWORD(D3DCULL_CCW));  // the documented default
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device_->GetRenderState(D3DRS_CULLMODE, &v);
  EXPECT_EQ(v, DWORD(D3DCULL_NONE));
  device_->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
  device_->GetSamplerState(0, D3DSAMP_MIPFILTER, &v);
  EXPECT_EQ(v, DWORD(D3DTEXF_LINEAR));
  D3DMATRIX m{}, back{};
  m._11 = 2.0f;
  m._43 = 7.0f;
  device_->SetTransform(D3DTS_PROJECTION, &m);
  device_->GetTransform(D3DTS_PROJECTION, &back);
  EXPECT_EQ(back._11, 2.0f);
  EXPECT_EQ(back._43, 7.0f);
  device_->GetTransform(D3DTS_WORLD, &back);
  EXPECT_EQ(back._11, 1.0f);  // identity until set
}

TEST_F(DeviceTest, CapabilitiesAreThoseOfAGL33CoreContext) {
  CaptureDebugOutput();
  Start(1024, 768);
  D3DCAPS9 caps{};
  ASSERT_EQ(d3d_->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps), D3D_OK);
  EXPECT_TRUE(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
  EXPECT_TRUE(caps.StencilCaps & D3DSTENCILCAPS_TWOSIDED);
  EXPECT_EQ(caps.PixelShaderVersion, D3DPS_VERSION(3, 0));
  EXPECT_GE(caps.MaxTextureWidth, 2048u);
  D3DDEVICE_CREATION_PARAMETERS cp{};
  device_->GetCreationParameters(&cp);
  EXPECT_EQ(cp.DeviceType, D3DDEVTYPE_HAL);
  EXPECT_EQ(cp.hFocusWindow, window_);
  EXPECT_NE(DebugText().find("Direct3D9: HAL device, video driver"), std::string::npos);
  // The scripted host gives no screen pixels: the line says how screenshots are made instead.
  EXPECT_NE(DebugText().find(", screenshots composed from our own frames"), std::string::npos);
}

TEST_F(DeviceTest, ReferencesKeepTheDeviceAliveUntilTheLastRelease) {
  IDirect3DSurface9* back = nullptr;
  ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  IDirect3D9* d3d = nullptr;
  ASSERT_EQ(device_->GetDirect3D(&d3d), D3D_OK);
  EXPECT_EQ(d3d, d3d_);
  EXPECT_EQ(d3d->Release(), 2u);      // the fixture's and the device's
  EXPECT_EQ(device_->Release(), 1u);  // the back buffer still holds it
  D3DSURFACE_DESC desc{};
  EXPECT_EQ(back->GetDesc(&desc), D3D_OK);
  EXPECT_EQ(desc.Width, 1024u);
  EXPECT_EQ(back->Release(), 0u);
  device_ = nullptr;
}

TEST_F(DeviceTest, AnEventQueryTellsWhenTheWorkBeforeItIsDone) {
  EXPECT_EQ(device_->CreateQuery(D3DQUERYTYPE_EVENT, nullptr), D3D_OK);
  EXPECT_EQ(device_->CreateQuery(D3DQUERYTYPE_OCCLUSION, nullptr), D3DERR_NOTAVAILABLE);
  IDirect3DQuery9* timestamp = nullptr;
  EXPECT_EQ(device_->CreateQuery(D3DQUERYTYPE_TIMESTAMP, &timestamp), D3DERR_NOTAVAILABLE);
  EXPECT_EQ(timestamp, nullptr);

  IDirect3DQuery9* query = nullptr;
  ASSERT_EQ(device_->CreateQuery(D3DQUERYTYPE_EVENT, &query), D3D_OK);
  EXPECT_EQ(query->GetType(), D3DQUERYTYPE_EVENT);
  EXPECT_EQ(query->GetDataSize(), sizeof(BOOL));
  BOOL done = FALSE;
  EXPECT_EQ(query->GetData(&done, sizeof done, 0), S_OK);  // never issued: nothing to wait for
  EXPECT_EQ(query->Issue(D3DISSUE_BEGIN), D3DERR_INVALIDCALL);
  EXPECT_EQ(query->GetData(nullptr, sizeof done, 0), D3DERR_INVALIDCALL);

  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF405060, 1.0f, 0);
  ASSERT_EQ(query->Issue(D3DISSUE_END), D3D_OK);
  done = FALSE;
  HRESULT status = S_FALSE;
  // With the flush the result must come; a generous bound keeps a broken fence from hanging.
  for (int polls = 0; polls < 10000000 && status == S_FALSE; ++polls)
    status = query->GetData(&done, sizeof done, D3DGETDATA_FLUSH);
  EXPECT_EQ(status, S_OK);
  EXPECT_EQ(done, TRUE);
  EXPECT_EQ(query->GetData(nullptr, 0, 0), S_OK);  // polling without data

  IDirect3DDevice9* owner = nullptr;
  ASSERT_EQ(query->GetDevice(&owner), D3D_OK);
  EXPECT_EQ(owner, device_);
  owner->Release();
  EXPECT_EQ(query->Release(), 0u);
}

TEST_F(DeviceTest, CreationRefusesBadParameters) {
  D3DPRESENT_PARAMETERS pp{};
  pp.Windowed = TRUE;
  pp.SwapEffect = D3DSWAPEFFECT_COPY;
  IDirect3DDevice9* d = nullptr;
  EXPECT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, window_, 0, &pp, &d), D3DERR_INVALIDCALL);
  EXPECT_EQ(
      d3d_->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &d),
      D3DERR_INVALIDCALL);
  EXPECT_EQ(d, nullptr);
  EXPECT_EQ(Direct3DCreate9(31), nullptr);
}

// D3DX reaches the runtime's own side of the device by QueryInterface, as COM hands out any
// interface: the same object, one more reference on it, and nothing for an unknown IID.
TEST_F(DeviceTest, TheRuntimeInterfaceComesByQueryInterfaceWithAReference) {
  const ULONG before = device_->AddRef() - 1;
  device_->Release();
  void* runtime = nullptr;
  ASSERT_EQ(device_->QueryInterface(IID_IEmberDevice9, &runtime), S_OK);
  EXPECT_EQ(runtime, static_cast<ember::d3d9::IEmberDevice9*>(&Internal()));
  EXPECT_EQ(static_cast<ember::d3d9::IEmberDevice9*>(runtime)->Release(), before);
  EXPECT_EQ(ember::d3d9::EmberDevice(device_), runtime);
  EXPECT_EQ(device_->AddRef(), before + 1);  // EmberDevice keeps no reference
  device_->Release();
  const IID unknown = {0x0badf00d, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
  runtime = device_;
  EXPECT_EQ(device_->QueryInterface(unknown, &runtime), E_NOINTERFACE);
  EXPECT_EQ(runtime, nullptr);
}

// Every binding and setting of the GL backend calls GL for a new value and never for a
// repeat; Reset forgets them all, so each calls GL again.
TEST_F(DeviceTest, GLBackendSettersCompareFirstAndResetForgetsEveryOne) {
  ember::d3d9::GLBackend& gl = Internal().GL();
  const GLuint back = Internal().BackBufferTarget().framebuffer;
  const GLuint front = Internal().FrontBufferTarget().framebuffer;
  const std::function<void()> setters[] = {
      [&] { gl.BindFramebuffer(0); },
      [&] { gl.BindReadFramebuffer(back); },
      [&] { gl.BindDrawFramebuffer(front); },
      [&] { gl.Viewport(1, 2, 30, 40); },
      [&] { gl.DepthRange(0.25f, 0.75f); },
      [&] { gl.Scissor(true, 1, 2, 3, 4); },
      [&] { gl.ColorMask(0x7); },
      [&] { gl.DepthMask(false); },
      [&] { gl.StencilMask(0x0F); },
      [&] { gl.StencilTest(false); },
      [&] { gl.ClearColor(0.5f, 0.25f, 0.125f, 1.0f); },
      [&] { gl.ClearDepth(0.5f); },
      [&] { gl.ClearStencil(3); },
      [&] { gl.Blend(true); },
      [&] { gl.BlendFunc(GL_ONE, GL_ONE, GL_ZERO, GL_ONE); },
      [&] { gl.BlendEquation(GL_FUNC_SUBTRACT, GL_FUNC_ADD); },
      [&] { gl.BlendColor(0.5f, 0.5f, 0.5f, 0.5f); },
      [&] { gl.DepthTest(true); },
      [&] { gl.DepthFunc(GL_GREATER); },
      [&] { gl.Cull(GL_FRONT); },
      [&] { gl.PackRowLength(4); },
      [&] { gl.UnpackRowLength(4); },
      [&] { gl.UnpackImageHeight(4); },
      [&] { gl.UseProgram(0); },
      [&] { gl.BindVertexArray(0); },
      [&] { gl.BindBuffer(GL_ARRAY_BUFFER, 0); },
      [&] { gl.BindUniformBuffer(1, 0); },
      [&] { gl.BindTexture(3, GL_TEXTURE_2D, 0); },
      [&] { gl.BindSampler(3, 0); },
      [&] { gl.BindForWork(GL_TEXTURE_3D, 0); },
  };
  gl.Reset();
  for (int round = 0; round < 2; ++round) {
    for (size_t i = 0; i < std::size(setters); ++i) {
      const unsigned long before = gl.CallCount();
      setters[i]();
      EXPECT_GT(gl.CallCount(), before) << "setter " << i << ", round " << round;
      const unsigned long after = gl.CallCount();
      setters[i]();
      EXPECT_EQ(gl.CallCount(), after) << "setter " << i << ", round " << round;
    }
    gl.Reset();
  }
  // The device's own draws set their state again.
  Internal().States().MarkAllDirty();
}

}  // namespace

namespace {

// The watch that fails every device test on a GL error sees one and says what it was.
TEST_F(DeviceTest, AGLErrorIsCountedAndWritten) {
  CaptureDebugOutput();
  Start(1024, 768);
  const unsigned long before = ember::d3d9::GLErrorCount();
  glEnable(GLenum(0xFFFF));
  // A context without KHR_debug shows the error at the next Present.
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_EQ(ember::d3d9::GLErrorCount(), before + 1);
  EXPECT_NE(DebugText().find("Direct3D9: GL error: "), std::string::npos) << DebugText();
  glErrorsAtStart_ = ember::d3d9::GLErrorCount();  // this one was made on purpose
}

}  // namespace
