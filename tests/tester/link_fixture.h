// The program's link against a simulated tester on COM9, in-process or over a pty, with
// settings generous enough for a loaded machine.
#ifndef SERANTO_TESTS_TESTER_LINK_FIXTURE_H
#define SERANTO_TESTS_TESTER_LINK_FIXTURE_H

#include "base/Kel_Codes.h"
#include "tester/Kel_COM_ZV0.h"
#include "tools/tester_fixture.h"

#include <cstdio>
#include <string>
#include <vector>

inline std::string In(int byte) {
  char text[16];
  std::snprintf(text, sizeof text, "in 0x%02X", byte);
  return text;
}

inline std::string Out(int byte) {
  char text[16];
  std::snprintf(text, sizeof text, "out 0x%02X", byte);
  return text;
}

// Appends the wire entries of an echoed byte, of bytes the tester sends, of a header read.
inline void Echoed(std::vector<std::string>* w, std::initializer_list<int> bytes) {
  for (int b : bytes) {
    w->push_back(In(b));
    w->push_back(Out(b));
  }
}
inline void Sent(std::vector<std::string>* w, std::initializer_list<int> bytes) {
  for (int b : bytes) {
    w->push_back(Out(b));
  }
}

inline Kel_COM_SETTINGS TestSettings() {
  Kel_COM_SETTINGS s;
  s.port = 9;
  s.baud = 115200;
  s.pollMs = 5;
  s.attempts = 6;
  return s;
}

class LinkTest : public ::testing::TestWithParam<Transport> {
 protected:
  // Starts the tester with `script` (after a variant 3 preset) and brings the link up.
  void StartAndConnect(const std::string& script, bool connect = true) {
    ASSERT_TRUE(tester_.Start("variant 3\n" + script, GetParam()));
    com_.SetSettings(TestSettings());
    if (connect) {
      ASSERT_TRUE(com_.Connect(1));
      tester_->ClearTranscript();
    }
  }

  // The wire since the last call.
  std::vector<std::string> Wire() {
    std::vector<std::string> bytes = tester_.Bytes();
    tester_->ClearTranscript();
    return bytes;
  }

  SimulatedTester tester_;
  Kel_COM_ZV0 com_;
};

#endif
