// Start-up: the program from process start to its home page drawn, headless, against the
// same binary exiting at once; both are whole processes, so the difference is what the
// start-up itself costs. Goal: under 100 ms beyond process start ("beyond_ms").
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <windows.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/compare.h"
#include "edition/Kel_EDITION.h"
#include "shell/Kel_APP.h"
#include "shell/Kel_FRM.h"

extern char** environ;

namespace {

// The child: starts the program on the installation up to its home page, then ends.
int StartToHome() {
  if (chdir(SERANTO_INSTALL_DIR) != 0) {
    return 2;
  }
  EditionInstall();
  const bool started = g_App.Init(nullptr, nullptr, GetCommandLineA(), SW_SHOWDEFAULT);
  g_Frame.Close();
  return started ? 0 : 1;
}

void RunSelf(const char* mode) {
  std::vector<std::string> env = {"SERANTO_W32_BACKEND=headless"};
  for (char** e = environ; *e; ++e) {
    if (std::string(*e).rfind("SERANTO_W32_BACKEND=", 0) != 0) {
      env.emplace_back(*e);
    }
  }
  std::vector<char*> envp;
  for (std::string& e : env) {
    envp.push_back(e.data());
  }
  envp.push_back(nullptr);
  std::string self = "/proc/self/exe";
  std::string arg = mode;
  char* argv[] = {self.data(), arg.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, envp.data()) != 0) {
    std::abort();
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::abort();
  }
}

void BM_StartToHomePage(benchmark::State& state) {
  const double base = bench::SecondsEach(state.max_iterations, [] { RunSelf("--exit-at-once"); });
  bench::Compare(
      state, [] { RunSelf("--start-to-home"); }, [] { RunSelf("--exit-at-once"); });
  const double each = state.counters["ratio"] * state.counters["baseline_us"] / 1e6;
  state.counters["beyond_ms"] = (each - base) * 1e3;
}
BENCHMARK(BM_StartToHomePage)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--start-to-home") {
    return StartToHome();
  }
  if (argc > 1 && std::string(argv[1]) == "--exit-at-once") {
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
