// Path lookups and saves through the layer in folders of 10 and 10,000 files, each as a ratio
// against the plain POSIX call on the same path measured in the same run: the cost must not
// grow with the folder.
#include <windows.h>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "compare.h"
#include "w32/kernel_layer.h"

namespace {

// A temporary tree on drive P: with one folder of `files` files, made once per size.
struct Folder {
  std::string windows;  // "P:\N"
  std::string posix;
};

const std::string& Root() {
  static const std::string root = [] {
    // In memory where there is such a file system, so the disk does not blur the figures.
    char pattern[] = "/dev/shm/seranto-paths-bench-XXXXXX";
    std::string made = mkdtemp(pattern) ? pattern : "";
    setenv("SERANTO_W32_DRIVE_P", made.c_str(), 1);
    w32::kernel::ReloadSettings();
    std::atexit([] { std::filesystem::remove_all(Root()); });
    return made;
  }();
  return root;
}

const Folder& FolderOf(int files) {
  static std::map<int, Folder> folders;
  auto [it, added] = folders.try_emplace(files);
  if (added) {
    it->second.windows = "P:\\F" + std::to_string(files);
    it->second.posix = Root() + "/F" + std::to_string(files);
    std::filesystem::create_directories(it->second.posix);
    char name[32];
    for (int i = 0; i < files; ++i) {
      std::snprintf(name, sizeof name, "/FILE%05d.DAT", i);
      std::FILE* f = std::fopen((it->second.posix + name).c_str(), "w");
      std::fclose(f);
    }
  }
  return it->second;
}

using bench::Compare;

// A lookup of `given` where `onDisk` is (or is not) there: a missing name, as each "does it
// exist?" check and each fresh scratch name meets, or a name given in another case.
void LookUp(benchmark::State& state, const char* given, const char* onDisk) {
  const Folder& folder = FolderOf(static_cast<int>(state.range(0)));
  std::string windows = folder.windows + "\\" + given;
  std::string posix = folder.posix + "/" + onDisk;
  Compare(
      state, [&] { benchmark::DoNotOptimize(GetFileAttributesA(windows.c_str())); },
      [&] {
        struct stat st;
        benchmark::DoNotOptimize(stat(posix.c_str(), &st));
      });
}

// A safe replace: the content goes to a fresh scratch name, which then replaces the file.
// Neither side syncs, so the figure shows the names' cost, not the disk's.
void SafeReplace(benchmark::State& state) {
  const Folder& folder = FolderOf(static_cast<int>(state.range(0)));
  std::string target = folder.windows + "\\SAVED.DAT";
  std::string scratch = target + ".~sv";
  std::string posixTarget = folder.posix + "/SAVED.DAT";
  std::string posixScratch = posixTarget + ".~sv";
  static const char kContent[64] = "saved content";
  Compare(
      state,
      [&] {
        HANDLE file = CreateFileA(scratch.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_ARCHIVE, nullptr);
        DWORD done = 0;
        WriteFile(file, kContent, sizeof kContent, &done, nullptr);
        CloseHandle(file);
        if (!MoveFileExA(scratch.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
          std::abort();
        }
      },
      [&] {
        int fd = open(posixScratch.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        benchmark::DoNotOptimize(write(fd, kContent, sizeof kContent));
        close(fd);
        if (rename(posixScratch.c_str(), posixTarget.c_str()) != 0) {
          std::abort();
        }
      });
}

BENCHMARK_CAPTURE(LookUp, MissingFile, "missing.dat", "missing.dat")->Arg(10)->Arg(10000);
BENCHMARK_CAPTURE(LookUp, OtherCase, "file00005.dat", "FILE00005.DAT")->Arg(10)->Arg(10000);
BENCHMARK(SafeReplace)->Arg(10)->Arg(10000);

}  // namespace
