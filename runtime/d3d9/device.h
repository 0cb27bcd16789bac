// IDirect3DDevice9 over an OpenGL 3.3 core context: the back buffer is an offscreen framebuffer
// of the presentation size, and Present shows it in the window.
#pragma once

#include <vector>

#include "runtime/com/com_object.h"
#include "runtime/d3d9/d3d9.h"
#include "runtime/d3d9/ember_device9.h"
#include "runtime/d3d9/fixed_function_programs.h"
#include "runtime/d3d9/gl_backend.h"
#include "runtime/d3d9/render_target.h"
#include "runtime/d3d9/screen_quads.h"
#include "runtime/d3d9/state_mirror.h"
#include "runtime/d3d9/surface_upload.h"
#include "runtime/d3d9/texture_stages.h"
#include "runtime/d3d9/vertex_array_cache.h"

namespace ember::d3d9 {

class ShaderProgram;
class Surface;
class VertexDeclaration;
class VertexBuffer;
class IndexBuffer;

class Device : public com::ComObject<IDirect3DDevice9>, public IEmberDevice9 {
 public:
  // Creates the device on the current host window's GL context; null and a status on failure.
  static Device* Create(IDirect3D9* direct3D, D3DDEVTYPE type, HWND focusWindow, DWORD behaviour,
                        const D3DPRESENT_PARAMETERS& parameters, HRESULT& status);
  ~Device() override;

  // IUnknown, for both interfaces: IDirect3DDevice9 and the runtime's IEmberDevice9.
  HRESULT QueryInterface(REFIID riid, void** object) override;
  ULONG AddRef() override { return ComObject::AddRef(); }
  ULONG Release() override { return ComObject::Release(); }

  HRESULT GetDirect3D(IDirect3D9** direct3D) override;
  HRESULT GetDeviceCaps(D3DCAPS9* caps) override;
  HRESULT GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode) override;
  HRESULT GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* parameters) override;
  HRESULT GetBackBuffer(UINT swapChain, UINT backBuffer, D3DBACKBUFFER_TYPE type,
                        IDirect3DSurface9** surface) override;
  HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                  const RGNDATA* dirtyRegion) override;
  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                DWORD stencil) override;
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
  HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
  HRESULT GetViewport(D3DVIEWPORT9* viewport) override;
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
  HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
  HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override;
  HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                        D3DPOOL pool, IDirect3DTexture9** texture, HANDLE* sharedHandle) override;
  HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DSurface9** surface, HANDLE* sharedHandle) override;
  HRESULT UpdateSurface(IDirect3DSurface9* sourceSurface, const RECT* sourceRect,
                        IDirect3DSurface9* destinationSurface, const POINT* destPoint) override;
  HRESULT GetFrontBufferData(UINT swapChain, IDirect3DSurface9* destSurface) override;
  HRESULT CreateVolumeTexture(UINT width, UINT height, UINT depth, UINT levels, DWORD usage,
                              D3DFORMAT format, D3DPOOL pool, IDirect3DVolumeTexture9** texture,
                              HANDLE* sharedHandle) override;
  HRESULT CreateCubeTexture(UINT edgeLength, UINT levels, DWORD usage, D3DFORMAT format,
                            D3DPOOL pool, IDirect3DCubeTexture9** cubeTexture,
                            HANDLE* sharedHandle) override;
  HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
  HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) override;
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
  HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
  HRESULT SetLight(DWORD index, const D3DLIGHT9* light) override;
  HRESULT GetLight(DWORD index, D3DLIGHT9* light) override;
  HRESULT LightEnable(DWORD index, BOOL enable) override;
  HRESULT GetLightEnable(DWORD index, BOOL* enable) override;
  HRESULT SetMaterial(const D3DMATERIAL9* material) override;
  HRESULT GetMaterial(D3DMATERIAL9* material) override;
  void SetCursorPosition(int x, int y, DWORD flags) override;
  HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* vertexElements,
                                  IDirect3DVertexDeclaration9** declaration) override;
  HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override;
  HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** declaration) override;
  HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                             IDirect3DVertexBuffer9** vertexBuffer, HANDLE* sharedHandle) override;
  HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                            IDirect3DIndexBuffer9** indexBuffer, HANDLE* sharedHandle) override;
  HRESULT SetStreamSource(UINT streamNumber, IDirect3DVertexBuffer9* streamData, UINT offsetInBytes,
                          UINT stride) override;
  HRESULT GetStreamSource(UINT streamNumber, IDirect3DVertexBuffer9** streamData,
                          UINT* offsetInBytes, UINT* stride) override;
  HRESULT SetIndices(IDirect3DIndexBuffer9* indexData) override;
  HRESULT GetIndices(IDirect3DIndexBuffer9** indexData) override;
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE primitiveType, UINT startVertex,
                        UINT primitiveCount) override;
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE primitiveType, INT baseVertexIndex,
                               UINT minVertexIndex, UINT numVertices, UINT startIndex,
                               UINT primCount) override;
  HRESULT CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9** query) override;

  // IEmberDevice9, for D3DX (device_runtime.cpp). The device keeps no reference on the
  // program it draws with.
  IEmberProgram* CreateProgram(FxCompiledPass& compiled, std::string& error) override;
  void SetProgram(IEmberProgram* program, unsigned samplerStageMask) override;
  IEmberProgram* GetProgram(unsigned* samplerStageMask) override;
  bool PrepareScreenQuads() override { return screenQuads_.Create(gl_); }
  void DrawScreenQuads(const ScreenVertex* vertices, int quads, bool alphaBlend) override;
  HRESULT WriteTextureLevel(IDirect3DBaseTexture9* texture, UINT face, UINT level,
                            const void* pixels, size_t rowPitch, size_t slicePitch) override;

  // For the device's own parts (surfaces, textures, programs, screen quads): d3d9 only.
  GLBackend& GL() { return gl_; }
  StateMirror& States() { return states_; }
  const RenderTarget& BackBufferTarget() const { return backBuffer_; }
  const RenderTarget& FrontBufferTarget() const { return frontBuffer_; }
  const D3DPRESENT_PARAMETERS& PresentParameters() const { return present_; }
  bool InScene() const { return inScene_; }
  // Binds the back buffer with the current viewport, ready to draw.
  void BindBackBuffer();
  // Binds the textures and samplers of the stages a draw samples (bit i: stage i).
  void ApplyTextures(unsigned stageMask) { textures_.Apply(gl_, stageMask, states_); }
  const SurfaceUpload& UpdateSurfaceCopy() const { return upload_; }
  // The fixed-function key of the current states for a pass that programs one stage, over the
  // current vertex declaration (or none).
  void MakeFixedKey(FixedStages generated, const uint8_t* varyings, FixedFunctionKey& key) const {
    MakeFixedFunctionKey(states_, fixed_, declaration_, textures_, generated, varyings, key);
  }
  // Where the program last put the (never shown) hardware cursor.
  POINT CursorPosition() const { return cursor_; }

  // Serials for the objects a draw binds; never 0.
  uint32_t NextSerial() { return ++lastSerial_; }
  // An object with this serial is going away: the vertex arrays built over it go too.
  void ForgetDrawResource(uint32_t serial) { vertexArrays_.Forget(gl_, serial); }
  const VertexArrayCache& VertexArrays() const { return vertexArrays_; }

 private:
  Device() = default;
  bool Init(IDirect3D9* direct3D, D3DDEVTYPE type, HWND focusWindow, DWORD behaviour,
            const D3DPRESENT_PARAMETERS& parameters);
  void ShowInWindow();
  // Where the platform gives no screen pixels: a black desktop with the last presented frame
  // where the window shows it.
  void ComposeScreen(uint8_t* bits, size_t pitch, int screenW, int screenH);
  void CreateTextureState();
  void DestroyTextureState();
  void DestroyDrawState();
  // Validates what the draw reads: the program, the declaration, and vertices first to
  // first + count - 1 of every stream the declaration reads.
  HRESULT CheckDrawInputs(int64_t firstVertex, UINT vertexCount) const;
  // Puts the dirty states, the program's textures, the back buffer, the program and the
  // vertex inputs into GL; without a program, the fixed-function pipeline's. False when
  // there is nothing to draw with.
  // `baseVertex`: where the vertex arrays start, for profiles without base vertex draws.
  bool PrepareDraw(int baseVertex = 0);

  IDirect3D9* direct3D_ = nullptr;
  D3DDEVICE_CREATION_PARAMETERS creation_{};
  D3DPRESENT_PARAMETERS present_{};
  D3DCAPS9 caps_{};
  RenderTarget backBuffer_;
  RenderTarget frontBuffer_;
  Surface* backBufferSurface_ = nullptr;
  GLBackend gl_;
  StateMirror states_;
  D3DVIEWPORT9 viewport_{};
  TextureStages textures_;
  SurfaceUpload upload_;
  POINT cursor_{0, 0};
  VertexDeclaration* declaration_ = nullptr;
  StreamSource streams_[kStreamCount];
  IndexBuffer* indices_ = nullptr;
  ShaderProgram* program_ = nullptr;
  FixedFunctionState fixed_;
  FixedFunctionPrograms fixedPrograms_;
  unsigned programSamplers_ = 0;
  VertexArrayCache vertexArrays_;
  ScreenQuads screenQuads_;
  uint32_t lastSerial_ = 0;
  bool inScene_ = false;
  bool hasContext_ = false;
};

}  // namespace ember::d3d9
