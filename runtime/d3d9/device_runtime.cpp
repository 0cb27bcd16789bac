// The device's IEmberDevice9 side, for D3DX: programs for effect passes, screen quads and whole
// texture levels, reached through QueryInterface rather than a cast to the device.
#include "runtime/com/owned.h"
#include "runtime/d3d9/device.h"
#include "runtime/d3d9/shader_program.h"
#include "runtime/d3d9/texture_object.h"

const IID IID_IEmberDevice9 = {
    0x6d1c2b7e, 0x3f0a, 0x4c55, {0x9e, 0x61, 0x45, 0x4d, 0x42, 0x45, 0x52, 0x09}};

namespace ember::d3d9 {

IDirect3DDevice9* AsDirect3DDevice(Device* device) { return device; }
GLBackend& BackendOf(Device* device) { return device->GL(); }
uint32_t NextSerial(Device* device) { return device->NextSerial(); }
void ForgetDrawResource(Device* device, uint32_t serial) { device->ForgetDrawResource(serial); }

HRESULT Device::QueryInterface(REFIID riid, void** object) {
  if (object && riid == IID_IEmberDevice9) {
    AddRef();
    *object = static_cast<IEmberDevice9*>(this);
    return S_OK;
  }
  return ComObject::QueryInterface(riid, object);
}

IEmberProgram* Device::CreateProgram(FxCompiledPass& compiled, std::string& error) {
  Owned<ShaderProgram> program(new ShaderProgram(*this));
  if (!program->Build(compiled, error)) return nullptr;
  return program.Hand();
}

void Device::SetProgram(IEmberProgram* program, unsigned samplerStageMask) {
  // Only this device makes programs, so one of them is a ShaderProgram of its own.
  program_ = static_cast<ShaderProgram*>(program);
  programSamplers_ = program ? samplerStageMask : 0;
}

IEmberProgram* Device::GetProgram(unsigned* samplerStageMask) {
  if (samplerStageMask) *samplerStageMask = programSamplers_;
  return program_;
}

void Device::DrawScreenQuads(const ScreenVertex* vertices, int quads, bool alphaBlend) {
  if (quads <= 0) return;
  BindBackBuffer();
  ApplyTextures(1u);
  screenQuads_.Draw(gl_, viewport_, vertices, quads, alphaBlend);
  // The mirrored render states come back at the next draw that uses them.
  states_.MarkDirty(kGroupBlend | kGroupDepth | kGroupRaster | kGroupStencil);
}

HRESULT Device::WriteTextureLevel(IDirect3DBaseTexture9* texture, UINT face, UINT level,
                                  const void* pixels, size_t rowPitch, size_t slicePitch) {
  auto* binding = dynamic_cast<TextureBinding*>(texture);
  if (!binding || binding->OwnerDevice() != this || !pixels) return D3DERR_INVALIDCALL;
  TextureCore& core = binding->Core();
  if (level >= core.LevelCount() || face >= core.FaceCount()) return D3DERR_INVALIDCALL;
  const TextureLevel& info = core.Level(level);
  return core.WriteLevel(level, static_cast<const uint8_t*>(pixels),
                         rowPitch ? rowPitch : info.rowPitch,
                         slicePitch ? slicePitch : info.slicePitch, face);
}

}  // namespace ember::d3d9
