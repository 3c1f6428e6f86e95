// Folder indexes kept current by inotify. The watch is set on the open folder before its
// entries are read, so each change after the read is reported, and the reports are applied in
// order; timestamps are not trusted, since two changes within one clock tick share one.
#include "kernel/folder_index.h"

#include "kernel/names.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace w32::kernel {

namespace {

// Enough for the folders a program works in; the least recently used goes beyond.
constexpr std::size_t kMaxFolders = 64;
constexpr std::uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                     IN_DELETE_SELF | IN_MOVE_SELF | IN_ATTRIB | IN_ONLYDIR;

struct Folder {
  dev_t device = 0;
  ino_t inode = 0;
  // Upper-case CP1252 name -> the entries (UTF-8, as on disk) that have it.
  std::unordered_map<std::string, std::vector<std::string>> names;
  std::vector<std::string> paths;  // the POSIX paths that led here
  std::uint64_t used = 0;
  // The folder's times when last looked at, and whether a change was reported since.
  struct timespec modified {};
  struct timespec statusChanged {};
  bool reported = false;
};

struct Index {
  std::mutex mutex;
  bool started = false;
  int notify = -1;                          // the inotify instance; -1 when none could be made
  std::unordered_map<int, Folder> folders;  // by watch
  std::unordered_map<std::string, int> watchOfPath;
  std::uint64_t clock = 0;
};

Index& TheIndex() {
  static Index index;
  return index;
}

void AddName(Folder& folder, std::string_view utf8) {
  std::string cp1252;
  if (utf8 == "." || utf8 == ".." || !Utf8ToCp1252(utf8, cp1252)) {
    return;  // a name without a CP1252 form cannot be asked for
  }
  std::vector<std::string>& entries = folder.names[UpperNameCp1252(cp1252)];
  if (std::find(entries.begin(), entries.end(), utf8) == entries.end()) {
    entries.emplace_back(utf8);
  }
}

void RemoveName(Folder& folder, std::string_view utf8) {
  std::string cp1252;
  if (!Utf8ToCp1252(utf8, cp1252)) {
    return;
  }
  auto it = folder.names.find(UpperNameCp1252(cp1252));
  if (it == folder.names.end()) {
    return;
  }
  std::erase(it->second, utf8);
  if (it->second.empty()) {
    folder.names.erase(it);
  }
}

bool ReadEntries(DIR* dir, Folder& folder) {
  if (dir == nullptr) {
    return false;
  }
  while (dirent* entry = readdir(dir)) {
    AddName(folder, entry->d_name);
  }
  closedir(dir);
  return true;
}

bool Lookup(const Folder& folder, const std::string& name, const std::string& exact,
            std::string& found) {
  auto it = folder.names.find(UpperNameCp1252(name));
  if (it == folder.names.end()) {
    return false;
  }
  const std::vector<std::string>& entries = it->second;
  bool hasExact = std::find(entries.begin(), entries.end(), exact) != entries.end();
  found = hasExact ? exact : *std::min_element(entries.begin(), entries.end());
  return true;
}

void Forget(Index& index, int watch, bool removeWatch) {
  auto it = index.folders.find(watch);
  if (it == index.folders.end()) {
    return;
  }
  for (const std::string& path : it->second.paths) {
    index.watchOfPath.erase(path);
  }
  index.folders.erase(it);
  if (removeWatch) {
    inotify_rm_watch(index.notify, watch);
  }
}

void ForgetAll(Index& index) {
  while (!index.folders.empty()) {
    Forget(index, index.folders.begin()->first, true);
  }
}

// Applies every change reported so far. A lost report (queue overflow) or a folder that was
// removed, moved or changed in its own attributes makes its index go.
void ApplyReports(Index& index) {
  alignas(inotify_event) char buffer[16384];
  for (;;) {
    ssize_t n = read(index.notify, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      if (n < 0 && errno != EAGAIN) {
        ForgetAll(index);
      }
      return;
    }
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if (event->mask & IN_Q_OVERFLOW) {
        ForgetAll(index);
        continue;
      }
      auto it = index.folders.find(event->wd);
      if (it == index.folders.end()) {
        continue;
      }
      std::string_view name = event->len > 0 ? std::string_view(event->name) : "";
      if (event->mask & (IN_CREATE | IN_MOVED_TO)) {
        AddName(it->second, name);
        it->second.reported = true;
      } else if (event->mask & (IN_DELETE | IN_MOVED_FROM)) {
        RemoveName(it->second, name);
        it->second.reported = true;
      } else if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED) ||
                 ((event->mask & IN_ATTRIB) && name.empty())) {
        Forget(index, event->wd, !(event->mask & IN_IGNORED));
      }
    }
    // A read takes all the reports that fit: with room left, none was waiting.
    if (static_cast<std::size_t>(n) + sizeof(inotify_event) + NAME_MAX + 1 <= sizeof buffer) {
      return;
    }
  }
}

// File systems whose every change passes through this kernel, so that its reports are
// complete; network and user-space ones change behind its back.
bool ReportsEveryChange(int fd) {
  struct statfs fs;
  if (fstatfs(fd, &fs) != 0) {
    return false;
  }
  switch (static_cast<unsigned long>(fs.f_type)) {
    case EXT4_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
      return true;
    default:
      return false;
  }
}

bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Notes the folder's times as `folderStat` has them; no change reported since.
void LookedAt(Index& index, Folder& folder, const struct stat& folderStat) {
  folder.modified = folderStat.st_mtim;
  folder.statusChanged = folderStat.st_ctim;
  folder.reported = false;
  folder.used = ++index.clock;
}

// The index of the folder at `path`, made when missing; null where none can be kept.
Folder* IndexOf(Index& index, const std::string& path, const struct stat& folderStat) {
  if (auto known = index.watchOfPath.find(path); known != index.watchOfPath.end()) {
    Folder& folder = index.folders.at(known->second);
    if (folder.device == folderStat.st_dev && folder.inode == folderStat.st_ino) {
      // A cross-check on the reports: times that moved with no change reported mean one
      // that went unreported, and the folder is read again. (Times alone cannot serve: two
      // changes within one clock tick leave the same times.)
      bool moved = !SameTime(folder.modified, folderStat.st_mtim) ||
                   !SameTime(folder.statusChanged, folderStat.st_ctim);
      if (!moved || folder.reported) {
        LookedAt(index, folder, folderStat);
        return &folder;
      }
      Forget(index, known->second, true);
    } else {
      std::erase(folder.paths, path);  // the path leads to another folder now
      index.watchOfPath.erase(known);
    }
  }
  int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    return nullptr;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || st.st_dev != folderStat.st_dev || st.st_ino != folderStat.st_ino ||
      !ReportsEveryChange(fd)) {
    close(fd);
    return nullptr;
  }
  // Watched through the open folder, so the watch and the entries read are of one folder.
  std::string self = "/proc/self/fd/" + std::to_string(fd);
  int watch = inotify_add_watch(index.notify, self.c_str(), kWatchMask);
  if (watch < 0) {
    close(fd);
    return nullptr;
  }
  auto [it, added] = index.folders.try_emplace(watch);
  Folder& folder = it->second;
  if (added) {
    folder.device = st.st_dev;
    folder.inode = st.st_ino;
    if (!ReadEntries(fdopendir(fd), folder)) {
      close(fd);
      Forget(index, watch, true);
      return nullptr;
    }
  } else {
    close(fd);  // another path to a folder already indexed
  }
  folder.paths.push_back(path);
  LookedAt(index, folder, st);
  index.watchOfPath[path] = watch;
  if (index.folders.size() > kMaxFolders) {
    auto oldest = std::min_element(
        index.folders.begin(), index.folders.end(),
        [](const auto& a, const auto& b) { return a.second.used < b.second.used; });
    Forget(index, oldest->first, true);
  }
  return &index.folders.at(watch);
}

}  // namespace

bool FindNameIgnoringCase(const std::string& folder, const struct stat& folderStat,
                          const std::string& name, const std::string& exact, std::string& found) {
  Index& index = TheIndex();
  std::lock_guard lock(index.mutex);
  if (!index.started) {
    index.started = true;
    index.notify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  }
  Folder* indexed = nullptr;
  if (index.notify >= 0) {
    ApplyReports(index);
    indexed = IndexOf(index, folder, folderStat);
  }
  if (indexed != nullptr) {
    return Lookup(*indexed, name, exact, found);
  }
  Folder once;
  return ReadEntries(opendir(folder.c_str()), once) && Lookup(once, name, exact, found);
}

}  // namespace w32::kernel
