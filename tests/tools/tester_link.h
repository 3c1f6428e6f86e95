// The program's side of the wire for the simulator tests: a port set up as the program sets
// it (two stop bits, read time-outs of one poll time) and the echoed byte, header and block
// transfers on plain Win32 calls. A simulator under test on one side, this on the other.
#ifndef SERANTO_TESTS_TOOLS_TESTER_LINK_H
#define SERANTO_TESTS_TOOLS_TESTER_LINK_H

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace testlink {

// Transfer errors as the program counts them.
constexpr int kOk = 0;
constexpr int kNoAnswer = 1;
constexpr int kWrongEcho = 2;

class Link {
 public:
  // Generous poll time and attempts, so that a busy machine does not lose bytes.
  explicit Link(const char* name, DWORD baud = CBR_4800, DWORD pollMs = 20, int attempts = 10)
      : pollMs_(pollMs), attempts_(attempts) {
    port_ = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
    openError_ = GetLastError();
    if (port_ == INVALID_HANDLE_VALUE) {
      return;
    }
    COMMTIMEOUTS t{MAXDWORD, MAXDWORD, pollMs, 0, 0};
    SetCommTimeouts(port_, &t);
    DCB dcb;
    GetCommState(port_, &dcb);
    dcb.BaudRate = baud;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = TWOSTOPBITS;
    dcb.fDtrControl = DTR_CONTROL_DISABLE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    SetCommState(port_, &dcb);
  }
  ~Link() {
    if (port_ != INVALID_HANDLE_VALUE) {
      CloseHandle(port_);
    }
  }
  Link(const Link&) = delete;
  Link& operator=(const Link&) = delete;

  bool IsOpen() const { return port_ != INVALID_HANDLE_VALUE; }
  DWORD OpenError() const { return openError_; }
  HANDLE Handle() const { return port_; }
  DWORD LastError() const { return lastError_; }

  // One byte within the attempts, each a read of one poll time and a pause after a miss.
  bool ReadByte(std::uint8_t* byte) {
    for (int i = 0; i < attempts_; ++i) {
      DWORD n = 0;
      if (!ReadFile(port_, byte, 1, &n, nullptr)) {
        lastError_ = GetLastError();
        return false;
      }
      if (n == 1) {
        return true;
      }
      Sleep(pollMs_);
    }
    return false;
  }

  // The echoed byte: bytes before the echo are counted in `skipped`.
  int Echo(std::uint8_t byte, int* skipped = nullptr) {
    FlushFileBuffers(port_);
    DWORD n = 0;
    if (!WriteFile(port_, &byte, 1, &n, nullptr)) {
      lastError_ = GetLastError();
    }
    std::uint8_t got = 0;
    if (!ReadByte(&got)) {
      return kNoAnswer;
    }
    while (got != byte) {
      if (skipped != nullptr) {
        ++*skipped;
      }
      if (!ReadByte(&got)) {
        return kWrongEcho;
      }
    }
    return kOk;
  }

  // A command byte followed by up to `count` bytes from the tester, as far as they come.
  std::vector<std::uint8_t> Read(std::uint8_t command, std::size_t count, int* result) {
    std::vector<std::uint8_t> bytes;
    *result = Echo(command);
    std::uint8_t b = 0;
    while (*result == kOk && bytes.size() < count && ReadByte(&b)) {
      bytes.push_back(b);
    }
    return bytes;
  }

  // A block write: the command, then every byte echoed; the number of bytes echoed.
  std::size_t Write(std::uint8_t command, const std::vector<std::uint8_t>& block, int* result) {
    *result = Echo(command);
    std::size_t done = 0;
    while (*result == kOk && done < block.size()) {
      *result = Echo(block[done]);
      done += *result == kOk ? 1 : 0;
    }
    return done;
  }

  DWORD ModemStatus() {
    DWORD status = 0xFFFFFFFF;
    GetCommModemStatus(port_, &status);
    return status;
  }

 private:
  HANDLE port_ = INVALID_HANDLE_VALUE;
  DWORD openError_ = 0;
  DWORD lastError_ = 0;
  DWORD pollMs_;
  int attempts_;
};

}  // namespace testlink

#endif
