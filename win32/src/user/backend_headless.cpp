// The headless back end: a virtual screen, message boxes answered from the test script and a
// recorded bell; everything it leaves out takes the interface's defaults.
#include "user/backend.h"

namespace w32::user {

namespace {

class HeadlessBackend : public Backend {
 public:
  const char* Name() const override { return "headless"; }
};

}  // namespace

std::unique_ptr<Backend> MakeHeadlessBackend() {
  return std::make_unique<HeadlessBackend>();
}

}  // namespace w32::user
