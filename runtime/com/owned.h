// One reference to a COM object, released unless handed on: what a call has made is let go
// when the call ends early, a failed allocation unwinding it included.
#pragma once

namespace ember {

template <typename T>
class Owned {
 public:
  Owned() = default;
  explicit Owned(T* object) : object_(object) {}
  ~Owned() {
    if (object_) object_->Release();
  }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  Owned(Owned&& other) noexcept : object_(other.Hand()) {}
  Owned& operator=(Owned&& other) noexcept {
    if (this != &other) {
      if (object_) object_->Release();
      object_ = other.Hand();
    }
    return *this;
  }

  // For an out parameter that receives a new reference.
  T** Receive() { return &object_; }
  T* Get() const { return object_; }
  T* operator->() const { return object_; }
  // The reference, now the caller's.
  T* Hand() {
    T* object = object_;
    object_ = nullptr;
    return object;
  }

 private:
  T* object_ = nullptr;
};

}  // namespace ember
