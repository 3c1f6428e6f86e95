// Kernel handles: one thread-safe table of objects behind HANDLE values, the object kinds
// that plug into ReadFile, WriteFile, FlushFileBuffers and CloseHandle, and the device
// names (such as a serial port) that CreateFileA offers to their openers before paths.
#ifndef SERANTO_WIN32_KERNEL_HANDLES_H
#define SERANTO_WIN32_KERNEL_HANDLES_H

#include <windows.h>

#include <functional>
#include <memory>
#include <string_view>

namespace w32::kernel {

// One kind of kernel object. Every operation sets the last error when it fails; the defaults
// refuse with ERROR_INVALID_HANDLE, as Windows does for a handle of the wrong kind. Calls may
// come from several threads at once and may overlap Close.
class KernelObject {
 public:
  virtual ~KernelObject() = default;

  virtual BOOL Read(void* buffer, DWORD count, DWORD* done);
  virtual BOOL Write(const void* buffer, DWORD count, DWORD* done);
  virtual BOOL Flush();
  // Moves the position by `distance` from FILE_BEGIN, FILE_CURRENT or FILE_END.
  virtual BOOL Seek(LONGLONG distance, DWORD method, ULONGLONG* position);
  virtual BOOL Size(ULONGLONG* size);
  // Ends the file at the current position.
  virtual BOOL Truncate();
  // Called once, after the handle has left the table. Operations already running on other
  // threads keep the object alive until they return.
  virtual BOOL Close() { return TRUE; }
};

// Puts an object into the table and gives its new handle (never null or
// INVALID_HANDLE_VALUE, never a value given before).
HANDLE AddHandle(std::shared_ptr<KernelObject> object);

// The object behind a handle, or null with ERROR_INVALID_HANDLE.
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);

// The object behind a handle when it is of kind T, or null with ERROR_INVALID_HANDLE.
template <class T>
std::shared_ptr<T> LookupHandleAs(HANDLE handle) {
  auto object = std::dynamic_pointer_cast<T>(LookupHandle(handle));
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
  }
  return object;
}

// Takes a handle out of the table; null with ERROR_INVALID_HANDLE when it was not there.
std::shared_ptr<KernelObject> RemoveHandle(HANDLE handle);

// A fresh value for a handle of any table of the layer (kernel objects, searches, registry
// keys), so that no two tables ever hand out the same value.
HANDLE NewHandleValue();

// What a device opener answers for a name CreateFileA was given.
struct DeviceOpen {
  bool claimed = false;                  // the name is this device's; no path lookup follows
  std::shared_ptr<KernelObject> object;  // the opened device; null with the last error set
};

// Gets the name without a leading "\\.\" and CreateFileA's access, share mode, disposition
// and flags.
using DeviceOpener = std::function<DeviceOpen(std::string_view name, DWORD access, DWORD share,
                                              DWORD disposition, DWORD flags)>;

// Adds an opener; CreateFileA asks the openers in the order they were added.
void RegisterDeviceOpener(DeviceOpener opener);

// Asks the openers for `name`; used by CreateFileA.
DeviceOpen OpenDevice(std::string_view name, DWORD access, DWORD share, DWORD disposition,
                      DWORD flags);

}  // namespace w32::kernel

#endif
