// Serial ports as Windows offers them: a DCB and COMMTIMEOUTS over a device, reads timed as
// the time-outs say, and the errors Windows gives once the device is removed (ERROR_ACCESS_DENIED
// for reads, writes and flushes, ERROR_BAD_COMMAND for the comm calls).
#include "kernel/serial.h"

#include "kernel/errors.h"
#include "kernel/handles.h"
#include "w32/kernel_layer.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace w32::kernel {

namespace {

using Clock = std::chrono::steady_clock;

// A DCB with a rate outside this table is refused, 14400 for example. The rates are the same ones
// kSpeeds pairs with termios codes, so a rate added here alone would pass validation and then run
// at the 9600 fallback of SetTermios.
constexpr DWORD kBaudRates[] = {CBR_110,  CBR_300,   CBR_600,   CBR_1200,  CBR_2400,  CBR_4800,
                                CBR_9600, CBR_19200, CBR_38400, CBR_57600, CBR_115200};

// Factories by port number, shared by AttachDevice, DetachDevice and OpenPort; each of them takes
// `mutex` before touching the map.
struct Attachments {
  std::mutex mutex;
  std::map<int, serial::DeviceFactory> factories;
};

// A function-local static is built on first use, so a device can be attached even while other
// static objects are still being constructed.
Attachments& TheAttachments() {
  static Attachments attachments;
  return attachments;
}

// Rounds up, so 0.4 ms left gives a wait of 1 and not a run of zero waits until the deadline
// passes. A deadline already past gives 0, which asks the device for what is there now.
int MillisecondsUntil(Clock::time_point deadline) {
  auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::clamp<long long>(left.count(), 0, INT_MAX));
}

// Validates a DCB and gives the line settings it asks for.
std::optional<serial::LineSettings> SettingsOfDcb(const DCB& dcb) {
  serial::LineSettings s;
  bool rateKnown =
      std::find(std::begin(kBaudRates), std::end(kBaudRates), dcb.BaudRate) != std::end(kBaudRates);
  // Stop bits other than one or two are refused, and equal XON and XOFF characters are refused
  // even when software flow control is off.
  if (!rateKnown || dcb.ByteSize < 5 || dcb.ByteSize > 8 || dcb.Parity > SPACEPARITY ||
      (dcb.StopBits != ONESTOPBIT && dcb.StopBits != TWOSTOPBITS) || dcb.XonChar == dcb.XoffChar) {
    return std::nullopt;
  }
  s.baudRate = dcb.BaudRate;
  s.byteSize = dcb.ByteSize;
  s.parity = dcb.Parity;
  s.stopBits = dcb.StopBits;
  // Either CTS flow or the RTS handshake turns on hardware flow control in both directions, and
  // likewise fOutX or fInX alone turns on XON/XOFF both ways.
  s.ctsFlow = dcb.fOutxCtsFlow || dcb.fRtsControl == RTS_CONTROL_HANDSHAKE;
  s.xonXoff = dcb.fOutX || dcb.fInX;
  s.xonChar = dcb.XonChar;
  s.xoffChar = dcb.XoffChar;
  return s;
}

// The inverse of SettingsOfDcb, used for the DCB a newly opened port reports. DTR is shown as
// enabled because OpenPort raises it.
DCB DcbOfSettings(const serial::LineSettings& s) {
  DCB dcb{};
  dcb.DCBlength = sizeof(DCB);
  dcb.BaudRate = s.baudRate;
  dcb.fBinary = 1;
  dcb.fParity = s.parity != NOPARITY;
  dcb.fOutxCtsFlow = s.ctsFlow;
  dcb.fDtrControl = DTR_CONTROL_ENABLE;
  dcb.fRtsControl = s.ctsFlow ? RTS_CONTROL_HANDSHAKE : RTS_CONTROL_ENABLE;
  dcb.fOutX = s.xonXoff;
  dcb.fInX = s.xonXoff;
  dcb.XonLim = 2048;
  dcb.XoffLim = 512;
  dcb.ByteSize = s.byteSize;
  dcb.Parity = s.parity;
  dcb.StopBits = s.stopBits;
  dcb.XonChar = s.xonChar;
  dcb.XoffChar = s.xoffChar;
  return dcb;
}

// One open port: the Win32 rules for DCB and time-outs over a serial::Device that does the
// transfer. `mutex_` guards only `dcb_` and `timeouts_` and is not held during device calls, so a
// read that waits does not block SetTimeouts or GetState.
class SerialPort : public KernelObject {
 public:
  SerialPort(std::shared_ptr<serial::Device> device, const serial::LineSettings& current)
      : device_(std::move(device)), dcb_(DcbOfSettings(current)) {}

  // Loops over device reads until `count` bytes are in or a deadline passes. It counts on from
  // `*done`, so the caller must hand that in as 0. The time-outs are copied at the start; a change
  // made meanwhile applies to the next read.
  BOOL Read(void* buffer, DWORD count, DWORD* done) override {
    COMMTIMEOUTS t = Timeouts();
    auto* bytes = static_cast<BYTE*>(buffer);
    const Clock::time_point start = Clock::now();
    // Interval MAXDWORD with no totals: what is there. With the multiplier MAXDWORD too and a
    // constant: what is there, else the first byte to come within the constant.
    const bool atOnce = t.ReadIntervalTimeout == MAXDWORD && t.ReadTotalTimeoutMultiplier == 0 &&
                        t.ReadTotalTimeoutConstant == 0;
    const bool firstByte =
        t.ReadIntervalTimeout == MAXDWORD && t.ReadTotalTimeoutMultiplier == MAXDWORD &&
        t.ReadTotalTimeoutConstant != 0 && t.ReadTotalTimeoutConstant != MAXDWORD;
    std::optional<Clock::time_point> total;
    if (atOnce) {
      total = start;
    } else if (firstByte) {
      total = start + std::chrono::milliseconds(t.ReadTotalTimeoutConstant);
    } else if (t.ReadTotalTimeoutMultiplier != 0 || t.ReadTotalTimeoutConstant != 0) {
      // Kept below 2^40 ms (35 years) so that the clock arithmetic cannot overflow.
      ULONGLONG ms = std::min<ULONGLONG>(
          static_cast<ULONGLONG>(t.ReadTotalTimeoutMultiplier) * count, 1ULL << 40);
      // With multiplier 10, constant 100 and a request for 10 bytes the read ends at most 10 * 10
      // + 100 = 200 ms after its start. With both at 0 `total` stays empty and sets no limit.
      total = start + std::chrono::milliseconds(ms + t.ReadTotalTimeoutConstant);
    }
    const bool interval = !atOnce && !firstByte && t.ReadIntervalTimeout != 0;
    std::optional<Clock::time_point> lastByte;
    while (*done < count) {
      std::optional<Clock::time_point> deadline = total;
      // The interval runs only from the last byte received, so the wait for the first byte is
      // bounded by `total` alone. With an interval of 20, a byte at 50 ms and a total of 200 ms,
      // the next wait ends at 70 ms.
      if (interval && lastByte) {
        auto end = *lastByte + std::chrono::milliseconds(t.ReadIntervalTimeout);
        deadline = deadline ? std::min(*deadline, end) : end;
      }
      long n =
          device_->Read(bytes + *done, count - *done, deadline ? MillisecondsUntil(*deadline) : -1);
      if (n < 0) {
        return Failed(ERROR_ACCESS_DENIED);
      }
      if (n == 0) {
        if (deadline && Clock::now() >= *deadline) {
          break;  // a time-out is a success with what came
        }
        // The device came back empty before the deadline, so the wait goes on with the time that
        // remains.
        continue;
      }
      *done += static_cast<DWORD>(n);
      lastByte = Clock::now();
      // In this mode the first successful device read ends the call, with however many bytes it
      // brought.
      if (firstByte) {
        break;
      }
    }
    return TRUE;
  }

  BOOL Write(const void* buffer, DWORD count, DWORD* done) override {
    COMMTIMEOUTS t = Timeouts();
    ULONGLONG total =
        static_cast<ULONGLONG>(t.WriteTotalTimeoutMultiplier) * count + t.WriteTotalTimeoutConstant;
    // Zero for both values means no time limit, passed on as -1. Multiplier 2, constant 100 and 50
    // bytes give 200 ms. The 64-bit sum cannot overflow, even with all three values at their
    // maximum.
    int wait = total == 0 ? -1 : static_cast<int>(std::min<ULONGLONG>(total, INT_MAX));
    long n = device_->Write(static_cast<const BYTE*>(buffer), count, wait);
    if (n < 0) {
      return Failed(ERROR_ACCESS_DENIED);
    }
    *done = static_cast<DWORD>(n);
    return TRUE;
  }

  BOOL Flush() override { return device_->Drain() ? TRUE : Failed(ERROR_ACCESS_DENIED); }

  BOOL GetState(DCB* dcb) {
    // The DCB is answered from memory, so only this check makes the call fail once the device is
    // gone.
    if (device_->Removed()) {
      return Fail(ERROR_BAD_COMMAND);
    }
    std::lock_guard lock(mutex_);
    *dcb = dcb_;
    return TRUE;
  }

  // Validates first, then applies the line settings, then sets DTR and RTS. The new DCB is stored
  // only after the device took all of it, and is stored as given, so GetState returns the
  // program's own fields.
  BOOL SetState(const DCB& dcb) {
    std::optional<serial::LineSettings> settings = SettingsOfDcb(dcb);
    if (!settings) {
      return Fail(ERROR_INVALID_PARAMETER);
    }
    bool dtr = dcb.fDtrControl != DTR_CONTROL_DISABLE;
    bool rts = dcb.fRtsControl != RTS_CONTROL_DISABLE;
    if (!device_->Apply(*settings) || !device_->Escape(dtr ? SETDTR : CLRDTR) ||
        !device_->Escape(rts ? SETRTS : CLRRTS)) {
      return Failed(ERROR_BAD_COMMAND);
    }
    std::lock_guard lock(mutex_);
    dcb_ = dcb;
    return TRUE;
  }

  COMMTIMEOUTS Timeouts() {
    std::lock_guard lock(mutex_);
    return timeouts_;
  }

  BOOL SetTimeouts(const COMMTIMEOUTS& timeouts) {
    // Read has no mode for all three values at MAXDWORD, so the combination is refused here and
    // the old time-outs stay.
    if (timeouts.ReadIntervalTimeout == MAXDWORD &&
        timeouts.ReadTotalTimeoutMultiplier == MAXDWORD &&
        timeouts.ReadTotalTimeoutConstant == MAXDWORD) {
      return Fail(ERROR_INVALID_PARAMETER);
    }
    if (device_->Removed()) {
      return Fail(ERROR_BAD_COMMAND);
    }
    std::lock_guard lock(mutex_);
    timeouts_ = timeouts;
    return TRUE;
  }

  BOOL ClearError(DWORD* errors, COMSTAT* stat) {
    DWORD in = 0;
    DWORD out = 0;
    // Queues comes before TakeErrors because taking the errors uses them up; a call that fails
    // here loses none.
    if (!device_->Queues(&in, &out)) {
      return Failed(ERROR_BAD_COMMAND);
    }
    // The errors are taken even when `errors` is null, so the next call does not report them
    // again.
    DWORD taken = device_->TakeErrors();
    if (errors != nullptr) {
      *errors = taken;
    }
    if (stat != nullptr) {
      *stat = COMSTAT{};
      stat->cbInQue = in;
      stat->cbOutQue = out;
    }
    return TRUE;
  }

  BOOL ModemStatus(DWORD* status) {
    // A local receives the lines, so `*status` is untouched when the call fails.
    DWORD lines = 0;
    if (!device_->ModemStatus(&lines)) {
      return Failed(ERROR_BAD_COMMAND);
    }
    *status = lines;
    return TRUE;
  }

  BOOL Escape(DWORD function) {
    // The function codes run from SETXOFF (1) to CLRBREAK (9), so one range check covers them.
    if (function < SETXOFF || function > CLRBREAK) {
      return Fail(ERROR_INVALID_PARAMETER);
    }
    if (function == RESETDEV) {
      return device_->Removed() ? Fail(ERROR_BAD_COMMAND) : TRUE;  // nothing to reset
    }
    return device_->Escape(function) ? TRUE : Failed(ERROR_BAD_COMMAND);
  }

  BOOL Purge(DWORD flags) {
    // A single unknown bit refuses the whole call before anything is discarded.
    if (flags & ~DWORD{PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR}) {
      return Fail(ERROR_INVALID_PARAMETER);
    }
    return device_->Purge(flags) ? TRUE : Failed(ERROR_BAD_COMMAND);
  }

 private:
  // A device gone gives the code Windows gives for the call; other failures keep the
  // device's own code.
  BOOL Failed(DWORD removedCode) {
    // Must follow the failed device call directly, while the last error is still the one the
    // device set.
    if (device_->Removed()) {
      SetLastError(removedCode);
    }
    return FALSE;
  }

  std::shared_ptr<serial::Device> device_;
  std::mutex mutex_;
  DCB dcb_;
  // All zero at first: reads wait for the full count and writes have no time limit.
  COMMTIMEOUTS timeouts_{};
};

// Opens a port from its attached factory or, without one, from its COM setting. `claimed` is set
// before anything can fail, so a failed open still says that the name was a port.
DeviceOpen OpenPort(int port) {
  DeviceOpen result;
  result.claimed = true;
  serial::DeviceFactory factory;
  {
    Attachments& attachments = TheAttachments();
    std::lock_guard lock(attachments.mutex);
    auto it = attachments.factories.find(port);
    if (it != attachments.factories.end()) {
      // The factory is copied under the lock and called after its release, so it may itself attach
      // or detach devices without a deadlock.
      factory = it->second;
    }
  }
  std::shared_ptr<serial::Device> device;
  serial::LineSettings current;
  if (factory) {
    device = factory();
  } else {
    std::optional<std::string> path = Setting("COM" + std::to_string(port));
    if (!path || path->empty()) {
      Fail(ERROR_FILE_NOT_FOUND);
      return result;
    }
    device = OpenTermiosDevice(*path, &current);
  }
  if (!device) {
    return result;
  }
  // The port shares ownership of the device, so `device` can still be used below.
  auto object = std::make_shared<SerialPort>(device, current);
  // Windows raises DTR and RTS when it opens a port.
  device->Escape(SETDTR);
  device->Escape(SETRTS);
  result.object = std::move(object);
  return result;
}

// The shared pointer keeps the port alive until `call` returns, even if another thread closes the
// handle meanwhile.
template <class Call>
BOOL WithPort(HANDLE handle, Call call) {
  auto port = LookupHandleAs<SerialPort>(handle);
  return port ? call(*port) : FALSE;
}

}  // namespace

int SerialPortNumber(std::string_view name) {
  // The length check must come first, since name[3] is read next. A leading zero is refused, so
  // "COM0" and "COM01" are no ports.
  if (name.size() < 4 || name.size() > 6 || name[3] == '0') {
    return 0;
  }
  for (std::size_t i = 0; i < 3; ++i) {
    if (std::toupper(static_cast<unsigned char>(name[i])) != "COM"[i]) {
      return 0;
    }
  }
  int number = 0;
  for (char c : name.substr(3)) {
    if (c < '0' || c > '9') {
      return 0;
    }
    number = number * 10 + (c - '0');
  }
  // Three digits can reach 999, so "COM256" passes the loop and is turned down here.
  return number <= 255 ? number : 0;
}

void RegisterSerialPorts() {
  RegisterDeviceOpener([](std::string_view name, DWORD, DWORD, DWORD, DWORD) {
    int port = SerialPortNumber(name);
    return port == 0 ? DeviceOpen{} : OpenPort(port);
  });
}

}  // namespace w32::kernel

namespace w32::serial {

// Replaces an earlier factory for the port and takes precedence over its COM setting. Ports
// already open keep the device they have.
void AttachDevice(int port, DeviceFactory factory) {
  auto& attachments = kernel::TheAttachments();
  std::lock_guard lock(attachments.mutex);
  attachments.factories[port] = std::move(factory);
}

// Affects later opens only; an open port holds its own reference to the device. Detaching a port
// that has no factory does nothing.
void DetachDevice(int port) {
  auto& attachments = kernel::TheAttachments();
  std::lock_guard lock(attachments.mutex);
  attachments.factories.erase(port);
}

}  // namespace w32::serial

using namespace w32::kernel;

extern "C" BOOL WINAPI GetCommState(HANDLE hFile, LPDCB lpDCB) {
  if (lpDCB == nullptr) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  return WithPort(hFile, [&](SerialPort& port) { return port.GetState(lpDCB); });
}

extern "C" BOOL WINAPI SetCommState(HANDLE hFile, LPDCB lpDCB) {
  if (lpDCB == nullptr) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  return WithPort(hFile, [&](SerialPort& port) { return port.SetState(*lpDCB); });
}

extern "C" BOOL WINAPI GetCommTimeouts(HANDLE hFile, LPCOMMTIMEOUTS lpCommTimeouts) {
  if (lpCommTimeouts == nullptr) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  return WithPort(hFile, [&](SerialPort& port) {
    *lpCommTimeouts = port.Timeouts();
    return TRUE;
  });
}

extern "C" BOOL WINAPI SetCommTimeouts(HANDLE hFile, LPCOMMTIMEOUTS lpCommTimeouts) {
  if (lpCommTimeouts == nullptr) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  return WithPort(hFile, [&](SerialPort& port) { return port.SetTimeouts(*lpCommTimeouts); });
}

// Either pointer may be null, which ClearError handles, so nothing is checked here.
extern "C" BOOL WINAPI ClearCommError(HANDLE hFile, LPDWORD lpErrors, LPCOMSTAT lpStat) {
  return WithPort(hFile, [&](SerialPort& port) { return port.ClearError(lpErrors, lpStat); });
}

extern "C" BOOL WINAPI GetCommModemStatus(HANDLE hFile, LPDWORD lpModemStat) {
  if (lpModemStat == nullptr) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  return WithPort(hFile, [&](SerialPort& port) { return port.ModemStatus(lpModemStat); });
}

extern "C" BOOL WINAPI EscapeCommFunction(HANDLE hFile, DWORD dwFunc) {
  return WithPort(hFile, [&](SerialPort& port) { return port.Escape(dwFunc); });
}

extern "C" BOOL WINAPI PurgeComm(HANDLE hFile, DWORD dwFlags) {
  return WithPort(hFile, [&](SerialPort& port) { return port.Purge(dwFlags); });
}
