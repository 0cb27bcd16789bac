// How deep a recursive reader has gone: a file nested past any real one's depth fails with a
// message instead of running off the end of the stack.
#pragma once

namespace ember {

class DepthGuard {
 public:
  DepthGuard(int& depth, int limit) : depth_(depth), tooDeep_(++depth > limit) {}
  ~DepthGuard() { --depth_; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;

  bool TooDeep() const { return tooDeep_; }

 private:
  int& depth_;
  bool tooDeep_;
};

}  // namespace ember
