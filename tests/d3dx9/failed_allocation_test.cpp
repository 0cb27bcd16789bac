// A full heap at any point of texture, mesh and effect creation: each allocation in turn fails,
// and the call reports a failure (or succeeds, when it was past the call's last allocation),
// with nothing left behind and no exception out of the API.
#include <functional>
#include <string>
#include <vector>

#include "runtime/d3dx9/d3dx9mesh.h"
#include "runtime/d3dx9/d3dx9tex.h"
#include "tests/d3dx9/effect_test_util.h"
#include "tests/support/allocation_counter.h"

namespace ember::test {
namespace {

const char kTriangle[] =
    "xof 0303txt 0032\n"
    "Frame Root {\n"
    " FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }\n"
    " Mesh Triangle {\n"
    "  4; 0;0;0;, 1;0;0;, 0;1;0;, 1;1;0;;\n"
    "  2; 3;0,1,2;, 3;1,3,2;;\n"
    "  MeshNormals { 1; 0;0;-1;; 2; 3;0,0,0;, 3;0,0,0;; }\n"
    "  MeshTextureCoords { 4; 0;0;, 1;0;, 0;1;, 1;1;; }\n"
    "  MeshMaterialList { 2; 2; 0,1;;\n"
    "   Material { 1;0;0;1;; 8; 1;1;1;; 0;0;0;; TextureFilename { \"fire.png\"; } }\n"
    "   Material { 0;0;1;1;; 8; 1;1;1;; 0;0;0;; }\n"
    "  }\n"
    " }\n"
    "}\n";

// The allocations at which to fail a call that makes `total`: every one of the first and the
// last, a stride through the middle, and one past the end.
std::vector<unsigned long> FailurePoints(unsigned long total) {
  constexpr unsigned long kEnds = 24, kMiddle = 24;
  std::vector<unsigned long> points;
  for (unsigned long n = 1; n <= total + 1; ++n) {
    const bool early = n <= kEnds, late = n + kEnds > total;
    const unsigned long stride = total > kMiddle ? total / kMiddle : 1;
    if (early || late || n % stride == 0) points.push_back(n);
  }
  return points;
}

class FailedAllocationTest : public EffectTest {
 protected:
  void SetUp() override {
    CaptureDebugOutput();  // each failure says why
    EffectTest::SetUp();
  }

  // Runs one call of the API, counting its allocations or failing the chosen one; the test's
  // own allocations stay outside.
  HRESULT Call(const std::function<HRESULT()>& api) {
    if (failAt_ == 0) {
      AllocationCounter counter;
      const HRESULT status = api();
      counted_ = counter.Count();
      return status;
    }
    AllocationFailure failure(failAt_);
    const HRESULT status = api();
    failed_ = failure.Happened();
    threw_ = failure.Threw();
    return status;
  }

  ULONG DeviceReferences() {
    device_->AddRef();
    return device_->Release();
  }

  // Runs `create` (which makes one object through Call and returns it, or null with a failed
  // status) with each allocation of FailurePoints failing in turn.
  void Sweep(const std::function<IUnknown*(HRESULT&)>& create) {
    const ULONG references = DeviceReferences();
    HRESULT status = E_FAIL;
    failAt_ = 0;
    IUnknown* made = create(status);
    ASSERT_EQ(status, D3D_OK);
    ASSERT_NE(made, nullptr);
    made->Release();
    ASSERT_GT(counted_, 0u);
    int failures = 0, outOfMemory = 0;
    for (unsigned long n : FailurePoints(counted_)) {
      SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(counted_));
      failAt_ = n;
      failed_ = threw_ = false;
      status = E_FAIL;
      made = create(status);
      // A failed nothrow allocation may have had a way round it (std::stable_sort's buffer).
      if (threw_) {
        EXPECT_TRUE(FAILED(status)) << std::hex << status;
        EXPECT_EQ(made, nullptr);
      } else if (!failed_) {
        EXPECT_EQ(status, D3D_OK) << std::hex << status;
      }
      EXPECT_EQ(SUCCEEDED(status), made != nullptr);
      failures += failed_;
      outOfMemory += status == E_OUTOFMEMORY;
      if (made) made->Release();
      // Nothing made on the way still holds the device.
      EXPECT_EQ(DeviceReferences(), references);
    }
    EXPECT_GT(failures, 0);
    EXPECT_GT(outOfMemory, 0);
    // Whatever failed, the device works on.
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(
        device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
        D3D_OK);
    if (texture) texture->Release();
  }

  unsigned long failAt_ = 0, counted_ = 0;
  bool failed_ = false, threw_ = false;
};

TEST_F(FailedAllocationTest, TextureFromAPicture) {
  const std::string png = std::string(EMBER_SOURCE_DIR) + "/tests/data/frames/logo.png";
  Sweep([&](HRESULT& status) -> IUnknown* {
    IDirect3DTexture9* texture = nullptr;
    status = Call([&] {
      return D3DXCreateTextureFromFileExA(device_, png.c_str(), 256, 256, D3DX_DEFAULT, 0,
                                          D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                          D3DX_DEFAULT, 0xFF000000, nullptr, nullptr, &texture);
    });
    return texture;
  });
}

TEST_F(FailedAllocationTest, MeshFromAnXFile) {
  const std::string path = WriteEffect("triangle.x", kTriangle);
  Sweep([&](HRESULT& status) -> IUnknown* {
    ID3DXMesh* mesh = nullptr;
    ID3DXBuffer *adjacency = nullptr, *materials = nullptr;
    DWORD count = 0;
    status = Call([&] {
      return D3DXLoadMeshFromXA(path.c_str(), D3DXMESH_MANAGED, device_, &adjacency, &materials,
                                nullptr, &count, &mesh);
    });
    EXPECT_EQ(adjacency != nullptr, SUCCEEDED(status));
    EXPECT_EQ(materials != nullptr, SUCCEEDED(status));
    EXPECT_EQ(count, SUCCEEDED(status) ? 2u : 0u);
    if (adjacency) adjacency->Release();
    if (materials) materials->Release();
    return mesh;
  });
}

TEST_F(FailedAllocationTest, EffectFromTheProgramsFile) {
  const std::string path = FlameEffectPath();
  Sweep([&](HRESULT& status) -> IUnknown* {
    ID3DXEffect* effect = nullptr;
    ID3DXBuffer* errors = nullptr;
    status = Call([&] {
      return D3DXCreateEffectFromFileA(device_, path.c_str(), nullptr, nullptr, 0, nullptr, &effect,
                                       &errors);
    });
    // Each failure says why, out of memory included when there was memory to say it.
    if (FAILED(status) && status != E_OUTOFMEMORY) {
      EXPECT_NE(errors, nullptr);
    }
    if (errors) errors->Release();
    return effect;
  });
}

}  // namespace
}  // namespace ember::test
