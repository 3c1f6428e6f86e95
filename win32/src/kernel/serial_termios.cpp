// A serial device over a POSIX terminal: termios for the line, ioctls for the modem lines,
// poll() for waiting. A hung-up line (the device unplugged, a pty's master closed) counts as
// removed for good.
#include "kernel/errors.h"
#include "kernel/serial.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <fstream>
#include <mutex>
#include <sstream>

namespace w32::kernel {

namespace {

// Drives a terminal as a serial device. OpenTermiosDevice opens and locks the terminal, reads its
// framing, switches it to raw mode and hands the descriptor to a TermiosDevice, which closes it at
// the end. The descriptor is non-blocking, so Read and Write do their waiting in poll() against a
// deadline fixed at the start of the call. A hang-up noticed by one call sets `removed_`, which is
// never reset, so later calls see the device as gone too. Settings go to the line through
// SetTermios and come back through SettingsOf, both using the same speed table.
struct Speed {
  DWORD baud;
  speed_t code;
};

// Searched by rate in SetTermios and by code in SettingsOf. The codes are not the baud numbers
// themselves on Linux, hence the pairs. Keep the rates in step with kBaudRates, which decides what
// a DCB may ask for.
constexpr Speed kSpeeds[] = {
    {CBR_110, B110},     {CBR_300, B300},     {CBR_600, B600},       {CBR_1200, B1200},
    {CBR_2400, B2400},   {CBR_4800, B4800},   {CBR_9600, B9600},     {CBR_19200, B19200},
    {CBR_38400, B38400}, {CBR_57600, B57600}, {CBR_115200, B115200},
};

// The errors that mean the line itself is lost; others leave the device usable and are reported by
// their own code.
bool IsGoneErrno(int error) {
  return error == EIO || error == ENXIO || error == ENODEV;
}

// The whole milliseconds left until `deadline`, never below 0.
int MillisecondsLeft(std::chrono::steady_clock::time_point deadline) {
  // Rounded up so that a fraction of a millisecond does not become a busy loop of zero waits.
  auto left =
      std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return static_cast<int>(std::clamp<long long>(left.count(), 0, INT_MAX));
}

// Raw mode: no line editing, no translation, no echo, reads that never wait by themselves.
void MakeRaw(termios* t) {
  // Flow control and parity checking are cleared here too, so SetTermios must turn them on after
  // this call.
  t->c_iflag &=
      ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK);
  t->c_oflag &= ~OPOST;
  t->c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  // CLOCAL makes the driver ignore the carrier line, so a peer without carrier does not count as a
  // hang-up. Speed, byte size, parity and stop bits are left as they were.
  t->c_cflag |= CREAD | CLOCAL;
  t->c_cc[VMIN] = 0;
  t->c_cc[VTIME] = 0;
}

class TermiosDevice : public serial::Device {
 public:
  TermiosDevice(int fd, std::string path) : fd_(fd), path_(std::move(path)) {
    // The counts run since the driver took the port; errors count from this open on.
    ::ioctl(fd_, TIOCGICOUNT, &counts_);
  }
  ~TermiosDevice() override { ::close(fd_); }

  // Gives the number of bytes read, 0 on a time-out, or -1 with the last error set. A negative
  // time-out waits without limit. As the deadline is fixed once, retries do not lengthen the wait:
  // with 100 ms and a signal after 60, the next poll gets 40.
  long Read(BYTE* buffer, DWORD count, int timeoutMs) override {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      if (removed_) {
        return Gone();
      }
      pollfd p{fd_, POLLIN, 0};
      int r = ::poll(&p, 1, timeoutMs < 0 ? -1 : MillisecondsLeft(deadline));
      if (r < 0 && errno == EINTR) {
        continue;
      }
      if (r < 0) {
        FailFromErrno();
        return -1;
      }
      if (r == 0) {
        return 0;
      }
      // Data is read before the hang-up flags are looked at, so bytes that arrive together with a
      // hang-up are still delivered.
      if (p.revents & POLLIN) {
        ssize_t n = ::read(fd_, buffer, count);
        if (n > 0) {
          return static_cast<long>(n);
        }
        if (n < 0 && IsGoneErrno(errno)) {
          return Gone();
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
          FailFromErrno();
          return -1;
        }
        // A read of nothing after POLLIN: another reader was faster, or the line hung up.
      }
      if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) {
        return Gone();
      }
    }
  }

  // Writes first and polls only when the terminal takes no more, so even a time-out of 0 sends
  // what fits. The result may be less than `count` after a time-out.
  long Write(const BYTE* buffer, DWORD count, int timeoutMs) override {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    DWORD done = 0;
    while (done < count) {
      if (removed_) {
        return Gone();
      }
      ssize_t n = ::write(fd_, buffer + done, count - done);
      if (n > 0) {
        done += static_cast<DWORD>(n);
        continue;
      }
      if (n < 0 && IsGoneErrno(errno)) {
        return Gone();
      }
      // EAGAIN and EINTR go on to the poll below, which returns at once if there is room.
      if (n < 0 && errno != EAGAIN && errno != EINTR) {
        FailFromErrno();
        return -1;
      }
      pollfd p{fd_, POLLOUT, 0};
      int r = ::poll(&p, 1, timeoutMs < 0 ? -1 : MillisecondsLeft(deadline));
      if (r == 0) {
        break;  // the write time-out: what went out counts
      }
      if (r > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) {
        return Gone();
      }
    }
    return static_cast<long>(done);
  }

  bool Drain() override {
    if (CheckGone()) {
      return Lost();
    }
    // Waits without a time limit until the output has been sent; a signal only restarts the wait.
    while (::tcdrain(fd_) != 0) {
      if (errno != EINTR) {
        return IsGoneErrno(errno) ? Lost() : FailFromErrno();
      }
    }
    return true;
  }

  bool Apply(const serial::LineSettings& s) override {
    // Starts from the present attributes so that the fields SetTermios does not touch keep their
    // values.
    termios t;
    if (::tcgetattr(fd_, &t) != 0) {
      return Failed();
    }
    SetTermios(s, &t);
    return ::tcsetattr(fd_, TCSANOW, &t) == 0 ? true : Failed();
  }

  bool Escape(DWORD function) override {
    if (CheckGone()) {
      return Lost();
    }
    // Stays 0 for a function the switch does not know, which then counts as done.
    int r = 0;
    int line = 0;
    switch (function) {
      case SETDTR:
      case CLRDTR:
        line = TIOCM_DTR;
        // TIOCMBIS and TIOCMBIC change only the bits given, so setting DTR leaves RTS alone.
        r = ::ioctl(fd_, function == SETDTR ? TIOCMBIS : TIOCMBIC, &line);
        break;
      case SETRTS:
      case CLRRTS:
        line = TIOCM_RTS;
        r = ::ioctl(fd_, function == SETRTS ? TIOCMBIS : TIOCMBIC, &line);
        break;
      case SETBREAK:
        r = ::ioctl(fd_, TIOCSBRK);
        break;
      case CLRBREAK:
        r = ::ioctl(fd_, TIOCCBRK);
        break;
      case SETXOFF:
        r = ::tcflow(fd_, TCOOFF);
        break;
      case SETXON:
        r = ::tcflow(fd_, TCOON);
        break;
      default:
        break;
    }
    // A pseudo terminal has no modem lines to set.
    if (r != 0 && errno != ENOTTY && errno != EINVAL) {
      return Failed();
    }
    return true;
  }

  bool ModemStatus(DWORD* status) override {
    if (CheckGone()) {
      return Lost();
    }
    int lines = 0;
    if (::ioctl(fd_, TIOCMGET, &lines) == 0) {
      *status = ((lines & TIOCM_CTS) ? MS_CTS_ON : 0) | ((lines & TIOCM_DSR) ? MS_DSR_ON : 0) |
                ((lines & TIOCM_RNG) ? MS_RING_ON : 0) | ((lines & TIOCM_CAR) ? MS_RLSD_ON : 0);
      return true;
    }
    // A terminal without modem lines is no failure; its lines are taken from the side file
    // instead.
    if (errno != ENOTTY && errno != EINVAL) {
      return Failed();
    }
    *status = SideChannelLines();
    return true;
  }

  bool Queues(DWORD* input, DWORD* output) override {
    if (CheckGone()) {
      return Lost();
    }
    int in = 0;
    int out = 0;
    // Both counts must be had before either output is written, so a failure leaves the caller's
    // values alone.
    if (::ioctl(fd_, FIONREAD, &in) != 0 || ::ioctl(fd_, TIOCOUTQ, &out) != 0) {
      return Failed();
    }
    *input = static_cast<DWORD>(std::max(in, 0));
    *output = static_cast<DWORD>(std::max(out, 0));
    return true;
  }

  DWORD TakeErrors() override {
    serial_icounter_struct now{};
    if (::ioctl(fd_, TIOCGICOUNT, &now) != 0) {
      return 0;  // a pseudo terminal keeps no line error counts
    }
    std::lock_guard lock(mutex_);
    // Compared for inequality, not order, so a counter that wraps still shows. If the parity count
    // goes from 3 to 5, CE_RXPARITY is given once, and the next call compares with 5.
    DWORD errors = (now.buf_overrun != counts_.buf_overrun ? CE_RXOVER : 0) |
                   (now.overrun != counts_.overrun ? CE_OVERRUN : 0) |
                   (now.parity != counts_.parity ? CE_RXPARITY : 0) |
                   (now.frame != counts_.frame ? CE_FRAME : 0) |
                   (now.brk != counts_.brk ? CE_BREAK : 0);
    counts_ = now;
    return errors;
  }

  bool Purge(DWORD flags) override {
    if (CheckGone()) {
      return Lost();
    }
    // Abort and clear come to the same here: PURGE_RXABORT or PURGE_RXCLEAR flushes the input
    // queue, and both directions together use one flush.
    bool input = flags & (PURGE_RXABORT | PURGE_RXCLEAR);
    bool output = flags & (PURGE_TXABORT | PURGE_TXCLEAR);
    if (!input && !output) {
      return true;
    }
    int queue = input && output ? TCIOFLUSH : input ? TCIFLUSH : TCOFLUSH;
    return ::tcflush(fd_, queue) == 0 ? true : Failed();
  }

  bool Removed() const override { return removed_ || CheckGone(); }

  static serial::LineSettings SettingsOf(const termios& t) {
    serial::LineSettings s;
    speed_t code = ::cfgetospeed(&t);
    // A speed outside the table leaves the default rate of LineSettings in place.
    for (const Speed& speed : kSpeeds) {
      if (speed.code == code) {
        s.baudRate = speed.baud;
      }
    }
    tcflag_t size = t.c_cflag & CSIZE;
    s.byteSize = size == CS5 ? 5 : size == CS6 ? 6 : size == CS7 ? 7 : 8;
    if (t.c_cflag & PARENB) {
      bool odd = t.c_cflag & PARODD;
      // With CMSPAR the parity bit is constant, and PARODD then selects mark instead of space.
      s.parity =
          (t.c_cflag & CMSPAR) ? (odd ? MARKPARITY : SPACEPARITY) : (odd ? ODDPARITY : EVENPARITY);
    }
    s.stopBits = (t.c_cflag & CSTOPB) ? TWOSTOPBITS : ONESTOPBIT;
    s.ctsFlow = t.c_cflag & CRTSCTS;
    return s;
  }

 private:
  // A hang-up shows as POLLHUP without waiting.
  bool CheckGone() const {
    if (removed_) {
      return true;
    }
    // poll() reports these three conditions whatever events are asked for, and the time-out of 0
    // keeps the check from blocking.
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) {
      removed_ = true;
    }
    return removed_;
  }

  // Sets the code for reads and writes; SerialPort::Failed replaces it where a comm call needs
  // another.
  long Gone() {
    removed_ = true;
    SetLastError(ERROR_ACCESS_DENIED);
    return -1;
  }

  bool Lost() {
    Gone();
    return false;
  }

  // Reads errno, so it must come straight after the call that failed.
  bool Failed() { return IsGoneErrno(errno) ? Lost() : FailFromErrno(); }

  // Reads the file beside the device anew each time. Words must match exactly: "CTS=1 DSR=0" gives
  // MS_CTS_ON only, and a missing file gives no lines at all.
  DWORD SideChannelLines() const {
    std::ifstream in(path_ + serial::kLinesSuffix);
    DWORD status = 0;
    std::string word;
    while (in >> word) {
      constexpr struct {
        const char* name;
        DWORD bit;
      } kLines[] = {{"CTS=1", MS_CTS_ON},
                    {"DSR=1", MS_DSR_ON},
                    {"RING=1", MS_RING_ON},
                    {"RLSD=1", MS_RLSD_ON}};
      for (const auto& line : kLines) {
        if (word == line.name) {
          status |= line.bit;
        }
      }
    }
    return status;
  }

  int fd_;
  std::string path_;
  // Mutable because the const CheckGone records a hang-up, atomic because several threads may use
  // the device at once.
  mutable std::atomic<bool> removed_{false};
  // Guards `counts_`, which TakeErrors compares and replaces in one step.
  std::mutex mutex_;
  serial_icounter_struct counts_{};
};

}  // namespace

void SetTermios(const serial::LineSettings& s, termios* t) {
  MakeRaw(t);
  // The byte size is a field of two bits, so the old value must be cleared first: CS7 set over CS8
  // would still read as CS8. Seven bits with even parity and one stop bit then become CS7 |
  // PARENB.
  t->c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
  t->c_cflag |= s.byteSize == 5 ? CS5 : s.byteSize == 6 ? CS6 : s.byteSize == 7 ? CS7 : CS8;
  switch (s.parity) {
    case ODDPARITY:
      t->c_cflag |= PARENB | PARODD;
      break;
    case EVENPARITY:
      t->c_cflag |= PARENB;
      break;
    case MARKPARITY:
      t->c_cflag |= PARENB | PARODD | CMSPAR;
      break;
    case SPACEPARITY:
      t->c_cflag |= PARENB | CMSPAR;
      break;
    default:
      break;
  }
  if (s.parity != NOPARITY) {
    t->c_iflag |= INPCK;
  }
  if (s.stopBits == TWOSTOPBITS) {
    t->c_cflag |= CSTOPB;
  }
  if (s.ctsFlow) {
    t->c_cflag |= CRTSCTS;
  }
  if (s.xonXoff) {
    t->c_iflag |= IXON | IXOFF;
    t->c_cc[VSTART] = static_cast<cc_t>(s.xonChar);
    t->c_cc[VSTOP] = static_cast<cc_t>(s.xoffChar);
  }
  speed_t code = B9600;
  for (const Speed& speed : kSpeeds) {
    if (speed.baud == s.baudRate) {
      code = speed.code;
    }
  }
  ::cfsetispeed(t, code);
  ::cfsetospeed(t, code);
}

std::shared_ptr<serial::Device> OpenTermiosDevice(const std::string& path,
                                                  serial::LineSettings* current) {
  // O_NONBLOCK keeps the open from waiting for carrier, and O_NOCTTY keeps the port from becoming
  // the controlling terminal of the process.
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // EBUSY is what a terminal under TIOCEXCL answers, so it is reported as a port in use.
    Fail(errno == EBUSY || errno == EACCES || errno == EPERM ? ERROR_ACCESS_DENIED
                                                             : ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  termios t;
  if (::tcgetattr(fd, &t) != 0) {
    ::close(fd);
    Fail(ERROR_FILE_NOT_FOUND);  // no terminal, so no port
    return nullptr;
  }
  // TIOCEXCL keeps other processes out (root excepted); the lock holds for root too and
  // between handles of this process.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    Fail(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  ::ioctl(fd, TIOCEXCL);
  *current = TermiosDevice::SettingsOf(t);
  // The terminal is changed only once the lock is held, so an open that is refused leaves the
  // settings of the present holder alone.
  MakeRaw(&t);
  ::tcsetattr(fd, TCSANOW, &t);
  // From here the device owns `fd`; the failures above close it themselves.
  return std::make_shared<TermiosDevice>(fd, path);
}

}  // namespace w32::kernel
