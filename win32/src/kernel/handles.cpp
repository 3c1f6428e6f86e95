// The kernel handle table and the device openers.
#include "kernel/handles.h"

#include "kernel/errors.h"
#include "kernel/serial.h"

#include <atomic>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace w32::kernel {

namespace {

// Maps HANDLE values to shared kernel objects and runs the Win32 file calls on them. A call looks
// its handle up under the table mutex, takes a shared reference and works on the object with the
// mutex released, so a slow transfer does not block other handles and the object outlives a
// concurrent CloseHandle. Object kinds override the operations they support, and the defaults
// refuse the rest. A separate list under its own mutex holds the device openers, which OpenDevice
// asks in order until one claims the name.
struct HandleTable {
  std::mutex mutex;
  std::unordered_map<std::uintptr_t, std::shared_ptr<KernelObject>> objects;
};

// A function-local static is built on first use, under the language's own locking, so the table is
// ready even for code that runs during static initialization.
HandleTable& Table() {
  static HandleTable table;
  return table;
}

struct Openers {
  std::mutex mutex;
  std::vector<DeviceOpener> list;
};

Openers& TheOpeners() {
  static Openers openers;
  return openers;
}

}  // namespace

// ReadFile on a search handle ends here, for example, since Search overrides none of these
// operations.
BOOL KernelObject::Read(void*, DWORD, DWORD*) {
  return Fail(ERROR_INVALID_HANDLE);
}
BOOL KernelObject::Write(const void*, DWORD, DWORD*) {
  return Fail(ERROR_INVALID_HANDLE);
}
BOOL KernelObject::Flush() {
  return Fail(ERROR_INVALID_HANDLE);
}
BOOL KernelObject::Seek(LONGLONG, DWORD, ULONGLONG*) {
  return Fail(ERROR_INVALID_HANDLE);
}
BOOL KernelObject::Size(ULONGLONG*) {
  return Fail(ERROR_INVALID_HANDLE);
}
BOOL KernelObject::Truncate() {
  return Fail(ERROR_INVALID_HANDLE);
}

HANDLE NewHandleValue() {
  // Multiples of four from 0x100, as Windows hands them out; values are not reused, so a
  // stale handle fails instead of reaching another object.
  static std::atomic<std::uintptr_t> next{0x100};
  // The first handle is 0x100, the next 0x104. The atomic step gives concurrent callers different
  // values without a lock.
  return reinterpret_cast<HANDLE>(next.fetch_add(4));
}

HANDLE AddHandle(std::shared_ptr<KernelObject> object) {
  HANDLE handle = NewHandleValue();
  HandleTable& table = Table();
  std::lock_guard lock(table.mutex);
  table.objects.emplace(reinterpret_cast<std::uintptr_t>(handle), std::move(object));
  return handle;
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE handle) {
  HandleTable& table = Table();
  std::lock_guard lock(table.mutex);
  auto it = table.objects.find(reinterpret_cast<std::uintptr_t>(handle));
  if (it == table.objects.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // The reference is copied while the lock is still held, so a RemoveHandle on another thread
  // cannot drop the last one in between.
  return it->second;
}

std::shared_ptr<KernelObject> RemoveHandle(HANDLE handle) {
  HandleTable& table = Table();
  std::lock_guard lock(table.mutex);
  auto it = table.objects.find(reinterpret_cast<std::uintptr_t>(handle));
  if (it == table.objects.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Moved out before the erase, so the object is not destroyed under the table lock. When two
  // threads close one handle, only the first gets the object, which keeps Close to a single call.
  auto object = std::move(it->second);
  table.objects.erase(it);
  return object;
}

void RegisterDeviceOpener(DeviceOpener opener) {
  Openers& openers = TheOpeners();
  std::lock_guard lock(openers.mutex);
  openers.list.push_back(std::move(opener));
}

DeviceOpen OpenDevice(std::string_view name, DWORD access, DWORD share, DWORD disposition,
                      DWORD flags) {
  // The layer's own devices come first, whoever registers later.
  static std::once_flag builtIn;
  std::call_once(builtIn, RegisterSerialPorts);
  // The openers run on a copy, with the mutex released, so one of them may register another opener
  // without a deadlock. An opener added meanwhile is asked from the next call on.
  std::vector<DeviceOpener> list;
  {
    Openers& openers = TheOpeners();
    std::lock_guard lock(openers.mutex);
    list = openers.list;
  }
  for (const DeviceOpener& opener : list) {
    DeviceOpen result = opener(name, access, share, disposition, flags);
    // A claim ends the search even when the object is null: the device's failure is then the
    // answer.
    if (result.claimed) {
      return result;
    }
  }
  return {};
}

}  // namespace w32::kernel

using namespace w32::kernel;

namespace {

// What ReadFile and WriteFile share: the count is 0 unless bytes moved, overlapped
// transfers are not offered.
template <class Buffer, class Call>
BOOL Transfer(HANDLE handle, Buffer buffer, DWORD count, LPDWORD transferred,
              LPOVERLAPPED overlapped, Call call) {
  if (transferred != nullptr) {
    *transferred = 0;
  }
  auto object = LookupHandle(handle);
  if (!object) {
    return FALSE;
  }
  // A null buffer is accepted for a count of 0, and the call still reaches the object.
  if (overlapped != nullptr || (buffer == nullptr && count > 0)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  DWORD done = 0;
  BOOL ok = call(*object, buffer, count, &done);
  // Copied on failure too, so bytes moved before an error are reported.
  if (transferred != nullptr) {
    *transferred = done;
  }
  return ok;
}

}  // namespace

extern "C" BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
                                LPDWORD lpNumberOfBytesRead, LPOVERLAPPED lpOverlapped) {
  return Transfer(hFile, lpBuffer, nNumberOfBytesToRead, lpNumberOfBytesRead, lpOverlapped,
                  [](KernelObject& object, LPVOID buffer, DWORD count, DWORD* done) {
                    return object.Read(buffer, count, done);
                  });
}

extern "C" BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                                 LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped) {
  return Transfer(hFile, lpBuffer, nNumberOfBytesToWrite, lpNumberOfBytesWritten, lpOverlapped,
                  [](KernelObject& object, LPCVOID buffer, DWORD count, DWORD* done) {
                    return object.Write(buffer, count, done);
                  });
}

extern "C" BOOL WINAPI FlushFileBuffers(HANDLE hFile) {
  auto object = LookupHandle(hFile);
  return object ? object->Flush() : FALSE;
}

extern "C" DWORD WINAPI SetFilePointer(HANDLE hFile, LONG lDistanceToMove,
                                       PLONG lpDistanceToMoveHigh, DWORD dwMoveMethod) {
  auto object = LookupHandle(hFile);
  if (!object) {
    return INVALID_SET_FILE_POINTER;
  }
  // Without a high part the distance is a signed 32-bit value; with one, the two halves
  // form a signed 64-bit value.
  LONGLONG distance = lDistanceToMove;
  if (lpDistanceToMoveHigh != nullptr) {
    // The low half passes through DWORD so that its sign does not spread over the high half: high
    // 1 and low -1 give 0x1FFFFFFFF, while the same low half without a high part means one byte
    // back.
    distance = static_cast<LONGLONG>(
        (static_cast<ULONGLONG>(static_cast<DWORD>(*lpDistanceToMoveHigh)) << 32) |
        static_cast<DWORD>(lDistanceToMove));
  }
  ULONGLONG position = 0;
  // Must precede the choice of base below, which takes every value other than FILE_BEGIN and
  // FILE_CURRENT for FILE_END.
  if (dwMoveMethod > FILE_END) {
    Fail(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  if (lpDistanceToMoveHigh == nullptr) {
    // The new position must be representable in the 32-bit result.
    ULONGLONG current = 0;
    ULONGLONG end = 0;
    // A move by 0 reads the position without changing it.
    if (!object->Seek(0, FILE_CURRENT, &current)) {
      return INVALID_SET_FILE_POINTER;
    }
    if (dwMoveMethod == FILE_END && !object->Size(&end)) {
      return INVALID_SET_FILE_POINTER;
    }
    LONGLONG base = dwMoveMethod == FILE_BEGIN     ? 0
                    : dwMoveMethod == FILE_CURRENT ? static_cast<LONGLONG>(current)
                                                   : static_cast<LONGLONG>(end);
    // The limit is 0xFFFFFFFE because 0xFFFFFFFF is INVALID_SET_FILE_POINTER. From 0xFFFFFFF0, a
    // move by 0x0E passes and one by 0x10 is refused before the position changes. A negative
    // target is left for Seek to judge.
    if (base + distance > static_cast<LONGLONG>(0xFFFFFFFEu)) {
      Fail(ERROR_INVALID_PARAMETER);
      return INVALID_SET_FILE_POINTER;
    }
  }
  if (!object->Seek(distance, dwMoveMethod, &position)) {
    return INVALID_SET_FILE_POINTER;
  }
  if (lpDistanceToMoveHigh != nullptr) {
    *lpDistanceToMoveHigh = static_cast<LONG>(position >> 32);
  }
  // With a high part, a low half of 0xFFFFFFFF is a valid result that looks like the failure
  // value; the cleared last error tells them apart.
  SetLastError(NO_ERROR);
  return static_cast<DWORD>(position);
}

extern "C" BOOL WINAPI SetEndOfFile(HANDLE hFile) {
  auto object = LookupHandle(hFile);
  return object ? object->Truncate() : FALSE;
}

extern "C" DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) {
  auto object = LookupHandle(hFile);
  ULONGLONG size = 0;
  if (!object || !object->Size(&size)) {
    return INVALID_FILE_SIZE;
  }
  if (lpFileSizeHigh != nullptr) {
    *lpFileSizeHigh = static_cast<DWORD>(size >> 32);
  }
  // A size whose low half is 0xFFFFFFFF equals INVALID_FILE_SIZE, so callers need the cleared last
  // error to know it from a failure.
  SetLastError(NO_ERROR);
  return static_cast<DWORD>(size);
}

extern "C" BOOL WINAPI CloseHandle(HANDLE hObject) {
  // Leaving the table first means no new call can reach the object once Close begins; calls
  // already running may still overlap it.
  auto object = RemoveHandle(hObject);
  return object ? object->Close() : FALSE;
}
