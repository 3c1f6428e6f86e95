// Serial ports behind COM<n>: the device interface a port drives, and in-process devices that
// stand in for a device path. Names of the layer's own; only the layer, the tester simulator
// and tests use them, the program itself never does.
#ifndef SERANTO_WIN32_SERIAL_LAYER_H
#define SERANTO_WIN32_SERIAL_LAYER_H

#include "w32/kernel.h"

#include <functional>
#include <memory>

namespace w32::serial {

// The line settings a DCB comes down to.
struct LineSettings {
  DWORD baudRate = CBR_9600;
  BYTE byteSize = 8;
  BYTE parity = NOPARITY;
  BYTE stopBits = ONESTOPBIT;
  bool ctsFlow = false;  // output held while CTS is off, input held by RTS
  bool xonXoff = false;  // output and input flow by XON and XOFF
  char xonChar = 0x11;
  char xoffChar = 0x13;

  bool operator==(const LineSettings&) const = default;
};

// One opened device. Calls may come from several threads; failures set the last error. Once
// the device is gone (unplugged, the other end closed) every call fails and Removed() is true.
class Device {
 public:
  virtual ~Device() = default;

  // Waits at most `timeoutMs` (negative: without limit) until input is there and takes up to
  // `count` bytes of it: the number taken (0 when the wait ended without input), or -1.
  virtual long Read(BYTE* buffer, DWORD count, int timeoutMs) = 0;
  // Writes up to `count` bytes within `timeoutMs` (negative: without limit): the number
  // written, or -1.
  virtual long Write(const BYTE* buffer, DWORD count, int timeoutMs) = 0;
  // Returns once everything written has left.
  virtual bool Drain() = 0;
  virtual bool Apply(const LineSettings& settings) = 0;
  // SETDTR, CLRDTR, SETRTS, CLRRTS, SETBREAK, CLRBREAK, SETXON, SETXOFF.
  virtual bool Escape(DWORD function) = 0;
  // MS_CTS_ON, MS_DSR_ON, MS_RING_ON and MS_RLSD_ON.
  virtual bool ModemStatus(DWORD* status) = 0;
  // Bytes waiting to be read and bytes not yet sent.
  virtual bool Queues(DWORD* input, DWORD* output) = 0;
  // CE_ bits of the line errors since the last call.
  virtual DWORD TakeErrors() = 0;
  // PURGE_ bits: drops what waits in the input and output queues.
  virtual bool Purge(DWORD flags) = 0;
  virtual bool Removed() const = 0;
};

// Opens a device for a port, or gives null with the last error set (ERROR_FILE_NOT_FOUND for
// no device, ERROR_ACCESS_DENIED for one in use).
using DeviceFactory = std::function<std::shared_ptr<Device>()>;

// While attached, CreateFileA("COM<port>") opens through `factory` instead of the device path
// of the COM<port> setting.
void AttachDevice(int port, DeviceFactory factory);
void DetachDevice(int port);

// The modem lines of a pseudo terminal, which has none of its own, are read from the text
// file "<device path>.lines" when it exists: words CTS, DSR, RING and RLSD, each followed by
// "=1" for on or "=0" for off (missing words are off). See win32/README.md.
constexpr const char* kLinesSuffix = ".lines";

}  // namespace w32::serial

#endif
