// The line over a pseudo terminal: the simulator holds the master, the program opens the
// slave through a symbolic link. Unplugging closes the master (the program's reads fail with
// EIO and the slave disappears); re-plugging makes a new pty and moves the link to it.
#include "tools/tester-sim/wire.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

namespace testersim {

namespace {

class PtyWire : public Wire {
 public:
  explicit PtyWire(std::string link) : link_(std::move(link)) {}

  ~PtyWire() override {
    Close();
    std::error_code ignored;
    std::filesystem::remove(link_, ignored);
    std::filesystem::remove(link_ + w32::serial::kLinesSuffix, ignored);
  }

  bool Open(std::string* error) {
    int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
      *error = std::string("no pseudo terminal: ") + std::strerror(errno);
      if (master >= 0) {
        close(master);
      }
      return false;
    }
    std::string slave = ptsname(master);
    // Holding the slave open keeps the master readable between the program's opens; raw
    // mode keeps the line discipline from echoing before the program sets the port up.
    int own = open(slave.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios t;
    if (own < 0 || tcgetattr(master, &t) != 0) {
      *error = "cannot open " + slave;
      close(master);
      if (own >= 0) {
        close(own);
      }
      return false;
    }
    cfmakeraw(&t);
    cfsetispeed(&t, B4800);
    cfsetospeed(&t, B4800);
    tcsetattr(master, TCSANOW, &t);
    // The link moves in one step, so an open never finds it missing or half made.
    std::string temporary = link_ + ".new";
    std::error_code code;
    std::filesystem::remove(temporary, code);
    std::filesystem::create_symlink(slave, temporary, code);
    if (!code) {
      std::filesystem::rename(temporary, link_, code);
    }
    if (code) {
      *error = "cannot make the link " + link_ + ": " + code.message();
      close(master);
      close(own);
      return false;
    }
    std::lock_guard lock(mutex_);
    master_ = master;
    own_ = own;
    WriteLinesLocked();
    return true;
  }

  int Read(int timeoutMs) override {
    int fd = Master();
    if (fd < 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
      return -1;
    }
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0 || !(p.revents & POLLIN)) {
      return -1;
    }
    std::uint8_t byte = 0;
    return read(fd, &byte, 1) == 1 ? byte : -1;
  }

  void Write(std::uint8_t byte) override {
    int fd = Master();
    if (fd >= 0) {
      ssize_t ignored = write(fd, &byte, 1);
      (void)ignored;  // a full line loses the byte, as a wire would
    }
  }

  w32::serial::LineSettings Line() override {
    w32::serial::LineSettings line;
    termios t;
    int fd = Master();
    if (fd >= 0 && tcgetattr(fd, &t) == 0) {
      struct {
        speed_t code;
        DWORD baud;
      } constexpr kSpeeds[] = {{B110, 110},     {B300, 300},     {B600, 600},      {B1200, 1200},
                               {B2400, 2400},   {B4800, 4800},   {B9600, 9600},    {B19200, 19200},
                               {B38400, 38400}, {B57600, 57600}, {B115200, 115200}};
      for (const auto& s : kSpeeds) {
        if (s.code == cfgetospeed(&t)) {
          line.baudRate = s.baud;
        }
      }
      line.stopBits = (t.c_cflag & CSTOPB) ? TWOSTOPBITS : ONESTOPBIT;
    }
    return line;
  }

  void SetModemLines(int lines) override {
    std::lock_guard lock(mutex_);
    lines_ = lines;
    WriteLinesLocked();
  }

  // The device node goes with the device: the link goes too, so an open finds nothing.
  void Unplug() override {
    Close();
    std::error_code ignored;
    std::filesystem::remove(link_, ignored);
  }

  void Replug() override {
    std::string error;
    if (Master() < 0 && !Open(&error)) {
      std::fprintf(stderr, "tester-sim: re-plug failed: %s\n", error.c_str());
    }
  }

 private:
  int Master() {
    std::lock_guard lock(mutex_);
    return master_;
  }

  void Close() {
    std::lock_guard lock(mutex_);
    if (master_ >= 0) {
      close(master_);
      close(own_);
      master_ = -1;
      own_ = -1;
    }
  }

  void WriteLinesLocked() {
    std::string temporary = link_ + w32::serial::kLinesSuffix + ".new";
    {
      std::ofstream out(temporary);
      out << "CTS=" << ((lines_ & MS_CTS_ON) ? 1 : 0) << " DSR=" << ((lines_ & MS_DSR_ON) ? 1 : 0)
          << " RING=" << ((lines_ & MS_RING_ON) ? 1 : 0)
          << " RLSD=" << ((lines_ & MS_RLSD_ON) ? 1 : 0) << '\n';
    }
    std::error_code ignored;
    std::filesystem::rename(temporary, link_ + w32::serial::kLinesSuffix, ignored);
  }

  std::string link_;
  std::mutex mutex_;
  int master_ = -1;
  int own_ = -1;
  int lines_ = 0;
};

}  // namespace

std::unique_ptr<Wire> ServePty(const std::string& link, std::string* error) {
  auto wire = std::make_unique<PtyWire>(link);
  if (!wire->Open(error)) {
    return nullptr;
  }
  return wire;
}

}  // namespace testersim
