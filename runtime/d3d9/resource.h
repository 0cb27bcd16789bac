// The base of every object the device makes (surfaces, textures, buffers, declarations,
// queries): DeviceObject's lifetime (ember_device9.h), with the concrete device they belong to
// and a serial to key caches on.
#pragma once

#include <cstdint>

#include "runtime/d3d9/ember_device9.h"

namespace ember::d3d9 {

class Device;
class GLBackend;

// What the device's objects need of their device, without its definition: device.h includes
// headers that include this one, so these keep the includes running one way (device.cpp).
IDirect3DDevice9* AsDirect3DDevice(Device* device);
GLBackend& BackendOf(Device* device);
// Serials for the objects a draw binds; never 0.
uint32_t NextSerial(Device* device);
// An object with this serial is going away: what the device built over it goes too.
void ForgetDrawResource(Device* device, uint32_t serial);

template <class Interface>
class Resource : public DeviceObject<Interface> {
 public:
  Device* OwnerDevice() const { return owner_; }
  // Unique over the device's life, unlike an address that a new object may reuse: the
  // device's vertex array cache keys on it. Zero for objects nothing caches by identity.
  uint32_t Serial() const { return serial_; }

 protected:
  explicit Resource(Device* device, IUnknown* container = nullptr, uint32_t serial = 0)
      : DeviceObject<Interface>(AsDirect3DDevice(device), container),
        owner_(device),
        serial_(serial) {}

 private:
  Device* owner_;
  uint32_t serial_;
};

}  // namespace ember::d3d9
