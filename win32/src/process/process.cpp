// Processes: CreateProcessA over posix_spawn, with Windows paths mapped to POSIX and the
// command line split by Windows' rules; process handles that WaitForSingleObject waits on.
#include <windows.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kernel/command_line.h"
#include "kernel/handles.h"
#include "kernel/names.h"
#include "kernel/paths.h"
#include "w32/kernel_layer.h"

// Starts a child program with posix_spawn and lets callers wait for its end through handles.
// CreateProcessA resolves the program and the start folder, builds the argument list and spawns.
// The child then gets one ChildState, shared by a detached reaping thread and two ProcessObject
// handles. The thread sets the exit flag under the state's mutex and signals it;
// WaitForSingleObject looks its handle up and blocks on that flag. The pid must be stored before
// the reaping starts, since the thread reads it without the lock.
extern char** environ;

namespace w32::kernel {

namespace {

// A started child. One thread per child reaps it, so that no zombie stays behind whether or
// not the program ever waits or closes its handles.
struct ChildState {
  pid_t pid = 0;
  std::mutex mutex;
  std::condition_variable ended;
  // Guarded by `mutex`. It turns true once and stays so, which lets a wait made after the child's
  // end return at once.
  bool exited = false;
};

class ProcessObject : public KernelObject {
 public:
  explicit ProcessObject(std::shared_ptr<ChildState> state) : state_(std::move(state)) {}

  DWORD Wait(DWORD milliseconds) {
    std::unique_lock lock(state_->mutex);
    // Tested before sleeping and after each wake-up, so neither an earlier exit nor a spurious
    // wake-up gives a wrong result.
    auto done = [&] { return state_->exited; };
    // Taken as a duration, INFINITE (0xFFFFFFFF ms) would time out after about 49.7 days.
    if (milliseconds == INFINITE) {
      state_->ended.wait(lock, done);
      return WAIT_OBJECT_0;
    }
    // With 0 milliseconds this only polls.
    return state_->ended.wait_for(lock, std::chrono::milliseconds(milliseconds), done)
               ? WAIT_OBJECT_0
               : WAIT_TIMEOUT;
  }

 private:
  std::shared_ptr<ChildState> state_;
};

void Reap(const std::shared_ptr<ChildState>& state) {
  // The lambda copies the shared pointer, so the state lives until the child has ended even if
  // both handles are closed before that.
  std::thread([state] {
    int status = 0;
    // Repeated only when a signal interrupts it. Other failures end the loop too, so that waiters
    // are released and not left blocked.
    while (waitpid(state->pid, &status, 0) < 0 && errno == EINTR) {
    }
    std::lock_guard lock(state->mutex);
    state->exited = true;
    state->ended.notify_all();
  }).detach();
}

bool LooksLikeDrivePath(const std::string& arg) {
  // "C:\a" and "c:/a" pass; "C:" and "C:a" do not.
  return arg.size() >= 3 &&
         ((arg[0] >= 'A' && arg[0] <= 'Z') || (arg[0] >= 'a' && arg[0] <= 'z')) && arg[1] == ':' &&
         (arg[2] == '\\' || arg[2] == '/');
}

// An argument for the child: a drive path becomes the POSIX path it names, the rest UTF-8.
std::string ChildArgument(const std::string& arg) {
  ResolvedPath resolved;
  // A drive path that does not resolve goes on to the child as plain text.
  if (LooksLikeDrivePath(arg) && ResolvePath(arg.c_str(), resolved)) {
    return resolved.posix;
  }
  return Cp1252ToUtf8(arg);
}

// Whether the file can be run here: executable for us and no Windows program.
bool RunsHere(const std::string& posix) {
  if (access(posix.c_str(), X_OK) != 0) {
    return false;
  }
  char magic[2] = {};
  FILE* file = std::fopen(posix.c_str(), "rb");
  if (file == nullptr) {
    return false;
  }
  std::size_t got = std::fread(magic, 1, 2, file);
  std::fclose(file);
  // "MZ" opens a Windows executable, which counts as not runnable even with its execute bit set. A
  // file shorter than two bytes cannot match.
  return !(got == 2 && magic[0] == 'M' && magic[1] == 'Z');
}

// posix_spawn returns its error number, so the caller passes that in, not errno.
DWORD SpawnError(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
      return ERROR_ACCESS_DENIED;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    default:
      return ERROR_GEN_FAILURE;
  }
}

}  // namespace

}  // namespace w32::kernel

extern "C" BOOL WINAPI CreateProcessA(LPCSTR lpApplicationName, LPSTR lpCommandLine,
                                      LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL, DWORD,
                                      LPVOID, LPCSTR lpCurrentDirectory, LPSTARTUPINFOA,
                                      LPPROCESS_INFORMATION lpProcessInformation) {
  using namespace w32::kernel;
  std::vector<std::string> words = SplitCommandLine(lpCommandLine ? lpCommandLine : "");
  std::string program;
  if (lpApplicationName != nullptr) {
    program = lpApplicationName;
  } else if (!words.empty()) {
    program = words.front();
    words.erase(words.begin());
  }
  if (program.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  ResolvedPath resolved;
  if (!ResolvePath(program.c_str(), resolved)) {
    return FALSE;
  }
  if (!resolved.exists) {
    SetLastError(MissingError(resolved));
    return FALSE;
  }
  if (resolved.isFolder) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // The usual form repeats the program as the first word; it is the child's own argv[0].
  if (lpApplicationName != nullptr && !words.empty()) {
    ResolvedPath first;
    // Compared as resolved paths, so another spelling of the same file matches too. A first word
    // that names something else stays an argument.
    if (ResolvePath(words.front().c_str(), first) && first.exists &&
        first.posix == resolved.posix) {
      words.erase(words.begin());
    }
  }

  std::vector<std::string> argv;
  bool viewer = !RunsHere(resolved.posix);
  if (viewer) {
    argv.push_back(Setting("VIEWER").value_or("xdg-open"));
  } else {
    argv.push_back(resolved.posix);
  }
  for (const std::string& word : words) {
    argv.push_back(ChildArgument(word));
  }
  std::vector<char*> args;
  for (std::string& arg : argv) {
    // These pointers lead into the strings of `argv`, which must stay unchanged until the spawn is
    // done.
    args.push_back(arg.data());
  }
  args.push_back(nullptr);

  // The child starts in the layer's current folder (or the one given) and inherits only the
  // standard streams.
  char current[MAX_PATH];
  const char* folder = lpCurrentDirectory;
  if (folder == nullptr && GetCurrentDirectoryA(MAX_PATH, current) > 0) {
    folder = current;
  }
  ResolvedPath where;
  bool haveFolder = folder != nullptr && ResolvePath(folder, where) && where.isFolder;
  // Only a folder the caller named is a reason to fail. If the layer's current folder does not
  // resolve, the child inherits this process's own directory.
  if (lpCurrentDirectory != nullptr && !haveFolder) {
    SetLastError(ERROR_DIRECTORY);
    return FALSE;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  if (haveFolder) {
    posix_spawn_file_actions_addchdir_np(&actions, where.posix.c_str());
  }
  pid_t pid = 0;
  // The viewer may be a bare command name and is searched for in PATH; the program is already a
  // resolved path.
  int error = viewer ? posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ)
                     : posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    SetLastError(SpawnError(error));
    return FALSE;
  }
  auto state = std::make_shared<ChildState>();
  state->pid = pid;
  Reap(state);
  HANDLE process = AddHandle(std::make_shared<ProcessObject>(state));
  // The thread handle is a second object over the same state, so waiting on it also means waiting
  // for the child's end.
  HANDLE thread = AddHandle(std::make_shared<ProcessObject>(state));
  if (lpProcessInformation != nullptr) {
    lpProcessInformation->hProcess = process;
    lpProcessInformation->hThread = thread;
    lpProcessInformation->dwProcessId = static_cast<DWORD>(pid);
    lpProcessInformation->dwThreadId = static_cast<DWORD>(pid);
  } else {
    // The caller has no way to receive these handles, so they are closed here. The reaping thread
    // keeps its own hold on the state.
    CloseHandle(process);
    CloseHandle(thread);
  }
  return TRUE;
}

extern "C" DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
  auto process = w32::kernel::LookupHandleAs<w32::kernel::ProcessObject>(hHandle);
  if (!process) {
    return WAIT_FAILED;
  }
  return process->Wait(dwMilliseconds);
}
