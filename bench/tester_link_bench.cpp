// The link's host time per echoed byte against the tester simulator at 4800 and 115200 baud.
// Each echo spends two byte times on the wire (the byte and its echo); what the link adds
// beyond that is measured against a bare echo loop of plain Win32 calls in the same run, so
// that the simulator's own host time counts on both sides.
#include <windows.h>

#include <benchmark/benchmark.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/bare_echo.h"
#include "tester/Kel_COM_ZV0.h"
#include "tools/tester-sim/tester.h"

namespace {

constexpr int kPort = 9;
constexpr std::uint8_t kByte = 0x33;  // no command: the tester only echoes it

// The tester in process (range 1 = 0) or behind a pseudo terminal (1).
std::unique_ptr<testersim::Tester> StartTester(bool pty) {
  // Sleeps end when asked, not up to 50 us later; the simulator's thread inherits this.
  prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
  std::string error;
  auto script = testersim::ParseScript("variant 3\nbaud port\n", &error);
  std::unique_ptr<testersim::Wire> wire;
  if (pty) {
    const std::string link = "/tmp/seranto-link-bench-" + std::to_string(getpid());
    wire = testersim::ServePty(link, &error);
    setenv("SERANTO_W32_COM9", link.c_str(), 1);
  } else {
    unsetenv("SERANTO_W32_COM9");
    wire = testersim::ServeInProcess(kPort);
  }
  if (!wire) {
    return nullptr;
  }
  return std::make_unique<testersim::Tester>(*script, std::move(wire));
}

// Two bytes of 1 start bit, 8 data bits and 2 stop bits.
double WireSecondsPerEcho(DWORD baud) {
  return 2.0 * 11.0 / static_cast<double>(baud);
}

void BM_EchoedByte(benchmark::State& state) {
  const auto baud = static_cast<DWORD>(state.range(0));
  const int perBatch = baud >= 100000 ? 200 : 40;
  auto tester = StartTester(state.range(1) != 0);
  if (!tester) {
    state.SkipWithError("no tester");
    return;
  }
  // The fastest batch of each side: a batch that met a busy machine says nothing of either.
  double bare = 1e9;
  double ours = 1e9;
  for (auto _ : state) {
    bare = std::min(bare, BareSecondsPerEcho(baud, perBatch));
    {
      Kel_COM_ZV0 com;
      Kel_COM_SETTINGS s;
      s.port = kPort;
      s.baud = baud;
      com.SetSettings(s);
      // Opened and set up as a reconnect does; the line check and syncs are not timed.
      com.OpenPort();
      com.Configure();
      const auto start = std::chrono::steady_clock::now();
      for (int i = 0; i < perBatch; ++i) {
        if (!com.WriteByte(kByte)) {
          state.SkipWithError("echo lost");
          return;
        }
      }
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
      ours = std::min(ours, took.count() / perBatch);
    }
    tester->ClearTranscript();
  }
  const double wire = WireSecondsPerEcho(baud);
  state.counters["wire_us"] = wire * 1e6;
  state.counters["echo_us"] = ours * 1e6;
  state.counters["bare_us"] = bare * 1e6;
  // What the link adds to an echo, as a share of the echo's wire time.
  state.counters["link_pct"] = (ours - bare) / wire * 100.0;
  // All host time beyond the wire, the simulator's included.
  state.counters["host_pct"] = (ours - wire) / wire * 100.0;
  state.counters["ratio"] = ours / bare;
}

BENCHMARK(BM_EchoedByte)
    ->ArgNames({"baud", "pty"})
    ->ArgsProduct({{4800, 115200}, {0, 1}})
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

}  // namespace
