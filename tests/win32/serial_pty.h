// A pseudo terminal standing in for a serial device: the test holds the master, COM7 opens
// the slave through a link in a temporary folder (where the modem-line file can go too).
#ifndef SERANTO_TESTS_WIN32_SERIAL_PTY_H
#define SERANTO_TESTS_WIN32_SERIAL_PTY_H

#include <windows.h>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "w32/kernel_layer.h"

class SerialPty : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    char pattern[] = "/tmp/seranto-serial-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    link_ = folder_ + "/tty";
    std::filesystem::create_symlink(ptsname(master_), link_);
    unsetenv("SERANTO_W32_SETTINGS");
    setenv("SERANTO_W32_COM7", link_.c_str(), 1);
  }

  void TearDown() override {
    if (port_ != INVALID_HANDLE_VALUE) {
      CloseHandle(port_);
    }
    CloseMaster();
    unsetenv("SERANTO_W32_COM7");
    std::filesystem::remove_all(folder_);
  }

  static HANDLE OpenCom(const char* name) {
    return CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  }

  void OpenPort() {
    port_ = OpenCom("COM7");
    ASSERT_NE(port_, INVALID_HANDLE_VALUE) << GetLastError();
  }

  void SetTimeouts(DWORD interval, DWORD multiplier, DWORD constant) {
    COMMTIMEOUTS t{interval, multiplier, constant, 0, 0};
    ASSERT_TRUE(SetCommTimeouts(port_, &t));
  }

  // Sends bytes from the device side and waits until the port has them all queued.
  void SendFromDevice(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    for (int i = 0; i < 5000; ++i) {
      DWORD errors = 0;
      COMSTAT stat{};
      ASSERT_TRUE(ClearCommError(port_, &errors, &stat));
      if (stat.cbInQue >= bytes.size()) {
        return;
      }
      usleep(1000);
    }
    FAIL() << "the bytes never reached the port";
  }

  // What the device side has received within a second, up to `count` bytes.
  std::string ReceiveOnDevice(std::size_t count) {
    std::string got;
    while (got.size() < count) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 1000) <= 0) {
        break;
      }
      char buffer[64];
      ssize_t n = read(master_, buffer, std::min(sizeof buffer, count - got.size()));
      if (n <= 0) {
        break;
      }
      got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }

  void WriteLinesFile(const std::string& text) { std::ofstream(link_ + ".lines") << text; }

  void CloseMaster() {
    if (master_ >= 0) {
      close(master_);
      master_ = -1;
    }
  }

  int master_ = -1;
  std::string folder_;
  std::string link_;
  HANDLE port_ = INVALID_HANDLE_VALUE;
};

#endif
