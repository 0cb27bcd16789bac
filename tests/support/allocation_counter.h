// Counts the program's operator new calls while a counter exists, and makes one of them fail
// while a failure is armed.
#pragma once

namespace ember::test {

class AllocationCounter {
 public:
  AllocationCounter();
  ~AllocationCounter();
  unsigned long Count() const;
};

// From the Nth allocation on (1: the next), the first one the program's own code makes fails as
// on a full heap: operator new throws std::bad_alloc, its nothrow form returns null. Those of
// the shared libraries below the runtime (the GL driver and its shader compiler) go through, so
// that what fails is always ours to handle.
class AllocationFailure {
 public:
  explicit AllocationFailure(unsigned long nth);
  ~AllocationFailure();
  AllocationFailure(const AllocationFailure&) = delete;
  AllocationFailure& operator=(const AllocationFailure&) = delete;

  // Whether an allocation failed, and whether it was one that throws.
  bool Happened() const;
  bool Threw() const;
};

}  // namespace ember::test
