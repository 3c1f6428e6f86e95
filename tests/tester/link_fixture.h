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

using Wire = std::vector<std::string>;

// Variant 3: lengths 7, channel 1 11, channel 7 15; types 0x24, 0xB2, 0xB8 on 0, 1, 6.
inline Wire HeaderRead(int n) {
  Wire w;
  const auto headers = testersim::Script::Preset(3);
  Echoed(&w, {n * 16 + 5});
  Sent(&w, {headers[n].length & 0xFF, headers[n].length >> 8, headers[n].type & 0xFF,
            headers[n].type >> 8});
  return w;
}

inline Wire operator+(Wire a, const Wire& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

inline Wire BlockRead(int n, std::vector<int> bytes) {
  Wire w;
  Echoed(&w, {n * 16 + 4});
  for (int b : bytes) {
    Sent(&w, {b});
  }
  return w;
}

inline Wire BlockWrite(int n, std::vector<int> bytes) {
  Wire w;
  Echoed(&w, {n * 16 + 0x84});
  for (int b : bytes) {
    Echoed(&w, {b});
  }
  return w;
}

inline std::vector<int> Block(int first, int count) {
  std::vector<int> b(static_cast<std::size_t>(count), 0);
  b[0] = first;
  return b;
}

inline const Wire kSync = {In(0x1C), Out(0x1C), In(0x1C), Out(0x1C)};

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
  std::vector<std::string> TakeWire() {
    std::vector<std::string> bytes = tester_.Bytes();
    tester_->ClearTranscript();
    return bytes;
  }

  SimulatedTester tester_;
  Kel_COM_ZV0 com_;
};

#endif
