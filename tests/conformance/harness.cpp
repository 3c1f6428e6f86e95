// Runs every registered area and prints one closing line: "conformance: N passed, M failed".
#include "harness.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace conf {
namespace {

struct Registered {
  const char* name;
  void (*run)();
};

// The list is a static inside a function, so it is built on first use. Area constructors in other
// files run before main in no fixed order, and a global list might not exist yet.
std::vector<Registered>& Areas() {
  static std::vector<Registered> areas;
  return areas;
}

int passed = 0;
int failed = 0;
int skipped = 0;
// Failures of the current case only; any number of them adds one to failed.
int caseFailures = 0;
std::string current;
int caseNumber = 0;
std::mutex progress;  // guards the case name and the counts for the watchdog
std::chrono::steady_clock::time_point started;

}  // namespace

bool OnWine() {
#ifdef _WIN32
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  // Wine's ntdll exports this function and that of Windows does not.
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
#else
  return false;
#endif
}

// Only the pointer is kept, so the name must live as long as the program, as a string literal
// does.
Area::Area(const char* name, void (*run)()) {
  Areas().push_back({name, run});
}

Case::Case(const char* area, const std::string& name, Mark mark) {
  std::lock_guard<std::mutex> lock(progress);
  current = std::string(area) + "/" + name;
  ++caseNumber;
  caseFailures = 0;
#ifdef _WIN32
  // On Windows itself the reason stays null, so marked cases run there.
  const char* reason = OnWine() ? mark.wine : nullptr;
#else
  const char* reason = mark.layer;
#endif
  runs_ = reason == nullptr;
  started = std::chrono::steady_clock::now();
  if (reason) {
    ++skipped;
    std::printf("SKIP %s: %s\n", current.c_str(), reason);
  }
}

// The case is judged when its scope ends. A skipped one counts as neither passed nor failed.
Case::~Case() {
  if (!runs_) {
    return;
  }
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                  started)
                .count();
  if (ms > 500) {
    std::printf("SLOW %s: %lld ms\n", current.c_str(), (long long)ms);
  }
  std::lock_guard<std::mutex> lock(progress);
  if (caseFailures) {
    ++failed;
  } else {
    ++passed;
  }
}

void Fail(const char* file, int line, const std::string& what) {
  ++caseFailures;
  // Ends up after the last slash of either kind, so the report shows the file name without its
  // folders.
  const char* base = file;
  for (const char* p = file; *p; ++p) {
    if (*p == '/' || *p == '\\') {
      base = p + 1;
    }
  }
  std::printf("FAIL %s (%s:%d): %s\n", current.c_str(), base, line, what.c_str());
  std::fflush(stdout);
}

}  // namespace conf

namespace {

// A case that hangs (a wait that is never woken) ends the run with its name instead of
// stalling it.
void Watchdog() {
  std::thread([] {
    int seen = -1;
    for (;;) {
      std::this_thread::sleep_for(std::chrono::seconds(60));
      std::lock_guard<std::mutex> lock(conf::progress);
      int now = conf::caseNumber;
      // The same number in two looks 60 s apart means no new case began. Depending on when the
      // case started, the run ends after 60 to 120 s.
      if (now == seen) {
        std::printf("FAIL %s: still running after 60 s\n", conf::current.c_str());
        // The stuck case never reaches its destructor, so it is added here by hand.
        std::printf("conformance: %d passed, %d failed\n", conf::passed, conf::failed + 1);
        std::fflush(stdout);
        // Ends the process without running static destructors, which the main thread might still
        // depend on.
        std::_Exit(3);
      }
      seen = now;
    }
  }).detach();
}

}  // namespace

int main() {
  // Unbuffered, so the lines already printed survive a crash or an abrupt exit.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  Watchdog();
  std::printf("conformance run on %s\n",
#ifdef _WIN32
              conf::OnWine() ? "Wine" : "Windows"
#else
              "the project's win32 layer"
#endif
  );
  // Registration follows link order; the report follows the names.
  auto& areas = conf::Areas();
  std::sort(areas.begin(), areas.end(),
            [](const auto& a, const auto& b) { return std::string(a.name) < std::string(b.name); });
  for (const auto& area : areas) {
    std::printf("== %s\n", area.name);
    area.run();
  }
  if (conf::skipped) {
    std::printf("conformance: %d marked cases left out\n", conf::skipped);
  }
  std::printf("conformance: %d passed, %d failed\n", conf::passed, conf::failed);
  return conf::failed ? 1 : 0;
}
