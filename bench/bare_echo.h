// The baseline of the link benchmarks: one echoed byte on the bare port calls of COM9, as the
// program's link does it (write, then wait for the byte), so that what the simulator and the
// port layer take counts on both sides of a ratio.
#ifndef SERANTO_BENCH_BARE_ECHO_H
#define SERANTO_BENCH_BARE_ECHO_H

#include <windows.h>

#include <chrono>
#include <cstdint>

// Seconds per echo of `count` echoes of a byte that is no command (the tester only echoes it).
inline double BareSecondsPerEcho(DWORD baud, int count) {
  HANDLE port = CreateFileA("COM9", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  COMMTIMEOUTS t{MAXDWORD, MAXDWORD, 50, 0, 0};
  SetCommTimeouts(port, &t);
  DCB dcb{};
  GetCommState(port, &dcb);
  dcb.BaudRate = baud;
  dcb.ByteSize = 8;
  dcb.Parity = NOPARITY;
  dcb.StopBits = TWOSTOPBITS;
  SetCommState(port, &dcb);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < count; ++i) {
    std::uint8_t b = 0x33;
    DWORD n = 0;
    WriteFile(port, &b, 1, &n, nullptr);
    do {
      ReadFile(port, &b, 1, &n, nullptr);
    } while (n == 0);
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  CloseHandle(port);
  return took.count() / count;
}

#endif
