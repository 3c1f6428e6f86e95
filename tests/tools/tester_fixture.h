// A simulated tester on COM9, in-process or over a pseudo terminal, for the simulator tests.
#ifndef SERANTO_TESTS_TOOLS_TESTER_FIXTURE_H
#define SERANTO_TESTS_TOOLS_TESTER_FIXTURE_H

#include "tester_link.h"
#include "tools/tester-sim/tester.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

enum class Transport { kInProcess, kPty };

// Becomes the suffix of the test name, which GoogleTest limits to letters, digits and underscores.
inline std::string TransportName(const ::testing::TestParamInfo<Transport>& info) {
  return info.param == Transport::kPty ? "Pty" : "InProcess";
}

// Owns the simulator and its temporary folder. The port's environment variable belongs to the
// whole process, so two of these alive at once would disturb each other.
class SimulatedTester {
 public:
  // Starts the tester; false (with a test failure) when the script or the wire fails.
  bool Start(const std::string& scriptText, Transport transport) {
    std::string error;
    auto script = testersim::ParseScript(scriptText, &error);
    EXPECT_TRUE(script.has_value()) << error;
    if (!script) {
      return false;
    }
    std::unique_ptr<testersim::Wire> wire;
    if (transport == Transport::kPty) {
      // mkdtemp writes the unique name into this array, so it cannot be a string literal.
      char pattern[] = "/tmp/seranto-tester-XXXXXX";
      EXPECT_NE(mkdtemp(pattern), nullptr);
      // Kept before the wire is served, so the destructor removes the folder even if serving
      // fails.
      folder_ = pattern;
      std::string link = folder_ + "/COM9";
      wire = testersim::ServePty(link, &error);
      setenv("SERANTO_W32_COM9", link.c_str(), 1);
    } else {
      // A value left in the environment would point COM9 at a pseudo terminal.
      unsetenv("SERANTO_W32_COM9");
      wire = testersim::ServeInProcess(9);
    }
    EXPECT_TRUE(wire) << error;
    if (!wire) {
      return false;
    }
    // The tester takes over the wire and ends it with its own life.
    tester_ = std::make_unique<testersim::Tester>(*script, std::move(wire));
    return true;
  }

  ~SimulatedTester() {
    // The tester goes first, while the folder with its link still exists; left to the member's own
    // destruction, it would outlive the folder.
    tester_.reset();
    unsetenv("SERANTO_W32_COM9");
    if (!folder_.empty()) {
      std::filesystem::remove_all(folder_);
    }
  }

  // Valid only after Start has returned true; before that there is no tester to refer to.
  testersim::Tester& operator*() { return *tester_; }
  testersim::Tester* operator->() { return tester_.get(); }

  // The bytes in and out, events left out: "in 0x1C", "out 0x1C", ...
  std::vector<std::string> Bytes() const {
    std::vector<std::string> bytes;
    for (const testersim::Entry& e : tester_->Transcript()) {
      if (e.direction != testersim::Entry::kEvent) {
        char text[16];
        std::snprintf(text, sizeof text, "%s 0x%02X",
                      e.direction == testersim::Entry::kIn ? "in" : "out", e.byte);
        bytes.push_back(text);
      }
    }
    return bytes;
  }

  // Matches any part of an event's text, and sees only what was logged since the last
  // ClearTranscript.
  bool HasEvent(const std::string& text) const {
    for (const testersim::Entry& e : tester_->Transcript()) {
      if (e.direction == testersim::Entry::kEvent && e.state.find(text) != std::string::npos) {
        return true;
      }
    }
    return false;
  }

 private:
  std::unique_ptr<testersim::Tester> tester_;
  std::string folder_;
};

#endif
