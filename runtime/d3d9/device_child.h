// The base of every object the device makes: DeviceObject's lifetime (ember_device9.h), with the
// concrete device its parts reach and a serial to key caches on.
#pragma once

#include <cstdint>

#include "runtime/d3d9/ember_device9.h"

namespace ember::d3d9 {

class Device;
// The device as its Direct3D interface, without its definition here.
IDirect3DDevice9* AsDirect3DDevice(Device* device);

template <class Interface>
class DeviceChild : public DeviceObject<Interface> {
 public:
  Device* OwnerDevice() const { return owner_; }
  // Unique over the device's life, unlike an address that a new object may reuse: the
  // device's vertex array cache keys on it. Zero for objects nothing caches by identity.
  uint32_t Serial() const { return serial_; }

 protected:
  explicit DeviceChild(Device* device, IUnknown* container = nullptr, uint32_t serial = 0)
      : DeviceObject<Interface>(AsDirect3DDevice(device), container),
        owner_(device),
        serial_(serial) {}

 private:
  Device* owner_;
  uint32_t serial_;
};

}  // namespace ember::d3d9
