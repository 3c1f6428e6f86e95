// Serial ports over a pseudo terminal: opening by name, the DCB on termios, queues, modem
// lines, escapes and purges, and a device that goes away.
#include "serial_pty.h"

#include "w32/serial_layer.h"
#include "win32/src/kernel/serial.h"

#include <sys/ioctl.h>

#include <chrono>
#include <future>
#include <thread>

namespace {

// Put into the last error or an output before a call, so that a value the call failed to set is
// noticed.
constexpr DWORD kSentinel = 0xDEADBEEF;

TEST(SerialNames, OnlyComWithANumberIsAPort) {
  struct Case {
    const char* name;
    int port;
  };
  // Port 0 stands for "not a port". Accepted are COM in any case and a number from 1 to 255
  // without a leading zero; a trailing colon, a sign or a longer number is refused.
  const Case cases[] = {
      {"COM1", 1}, {"com9", 9},  {"Com10", 10},  {"COM19", 19}, {"COM255", 255},
      {"COM0", 0}, {"COM01", 0}, {"COM256", 0},  {"COM", 0},    {"COM1:", 0},
      {"COMX", 0}, {"LPT1", 0},  {"COM1234", 0}, {"CON1", 0},   {"COM-1", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(w32::kernel::SerialPortNumber(c.name), c.port) << c.name;
  }
}

TEST_F(SerialPty, OpenErrorsAsWindowsGivesThem) {
  struct Case {
    const char* name;
    const char* device;  // the COM7 setting; null for none
    DWORD error;
  };
  const std::string file = folder_ + "/plain";
  std::ofstream(file) << "x";
  // No setting, a device that does not exist and a path that is not a terminal all look the same
  // to the program: the port is not there.
  const Case cases[] = {
      {"COM7", nullptr, ERROR_FILE_NOT_FOUND},
      {"COM7", "/nonexistent/ttyUSB9", ERROR_FILE_NOT_FOUND},
      {"COM7", file.c_str(), ERROR_FILE_NOT_FOUND},  // a file is no port
      {"\\\\.\\COM8", nullptr, ERROR_FILE_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " -> " + (c.device ? c.device : "(none)"));
    if (c.device != nullptr) {
      setenv("SERANTO_W32_COM7", c.device, 1);
    } else {
      unsetenv("SERANTO_W32_COM7");
    }
    SetLastError(kSentinel);
    EXPECT_EQ(OpenCom(c.name), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), c.error);
  }
}

TEST_F(SerialPty, OpensByNameExclusively) {
  // Case and the device prefix do not matter. Each spelling is opened first and then blocks a
  // second open of the same port.
  for (const char* name : {"COM7", "com7", "\\\\.\\COM7"}) {
    SCOPED_TRACE(name);
    HANDLE first = OpenCom(name);
    ASSERT_NE(first, INVALID_HANDLE_VALUE) << GetLastError();
    SetLastError(kSentinel);
    EXPECT_EQ(OpenCom("COM7"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // The close has to free the port, or the next round could not open it.
    EXPECT_TRUE(CloseHandle(first));
  }
}

// One setting in the terms of the DCB next to what termios must hold for it. The test on the
// device checks speed and stop bits, the one on a bare structure also the byte size and the parity
// flags.
struct DcbCase {
  DWORD baud;
  speed_t speed;
  BYTE byteSize;
  tcflag_t size;
  BYTE parity;
  tcflag_t parityFlags;
  BYTE stopBits;
  bool cstopb;
};

class SerialDcb : public SerialPty, public ::testing::WithParamInterface<DcbCase> {};

TEST_P(SerialDcb, TermiosOfTheDeviceFollowsTheDcb) {
  const DcbCase& c = GetParam();
  OpenPort();
  DCB dcb;
  // The fill shows up in a field GetCommState leaves alone, as with the length checked below.
  memset(&dcb, 0xFF, sizeof dcb);
  ASSERT_TRUE(GetCommState(port_, &dcb));
  EXPECT_EQ(dcb.DCBlength, sizeof(DCB));
  // What the program sets on top of what it read.
  dcb.BaudRate = c.baud;
  dcb.ByteSize = c.byteSize;
  dcb.Parity = c.parity;
  dcb.StopBits = c.stopBits;
  // The flow control and error fields are given fixed values, so that the termios flags checked
  // below do not depend on the port's defaults.
  dcb.fBinary = 1;
  dcb.fOutxCtsFlow = 0;
  dcb.fOutxDsrFlow = 0;
  dcb.fDtrControl = DTR_CONTROL_DISABLE;
  dcb.fRtsControl = RTS_CONTROL_ENABLE;
  dcb.fDsrSensitivity = 0;
  dcb.fTXContinueOnXoff = 1;
  dcb.fOutX = 0;
  dcb.fInX = 0;
  dcb.fErrorChar = 0;
  dcb.fNull = 0;
  dcb.fAbortOnError = 0;
  dcb.fParity = 1;
  // termios has no place for these two limits, so they can read back as 1234 and 321 only if the
  // layer keeps them itself.
  dcb.XonLim = 1234;
  dcb.XoffLim = 321;
  ASSERT_TRUE(SetCommState(port_, &dcb)) << GetLastError();

  termios t;
  ASSERT_EQ(tcgetattr(master_, &t), 0);  // the slave's settings
  EXPECT_EQ(cfgetospeed(&t), c.speed);
  EXPECT_EQ(cfgetispeed(&t), c.speed);
  // A pty keeps the speed and the stop bits but forces 8 bits without parity; SetTermios
  // below covers those.
  EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.cstopb);
  EXPECT_EQ(t.c_cflag & CRTSCTS, 0u);
  // Line editing, echo and signal characters would hold back, repeat or swallow bytes of a binary
  // protocol; the input and output flags below would alter them.
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP), 0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);

  DCB back;
  // This fill is the opposite of the first one, so a field left unwritten cannot match by having
  // the same leftover.
  memset(&back, 0, sizeof back);
  ASSERT_TRUE(GetCommState(port_, &back));
  EXPECT_EQ(memcmp(&back, &dcb, sizeof dcb), 0) << "every field reads back as set";
}

// Each parity kind and each size from 5 to 8 bits occurs at least once. With CMSPAR the parity bit
// is constant: PARODD makes it mark, without PARODD it is space.
INSTANTIATE_TEST_SUITE_P(
    Cases, SerialDcb,
    ::testing::Values(
        DcbCase{CBR_4800, B4800, 8, CS8, NOPARITY, 0, TWOSTOPBITS, true},
        DcbCase{CBR_9600, B9600, 8, CS8, NOPARITY, 0, ONESTOPBIT, false},
        DcbCase{CBR_110, B110, 7, CS7, EVENPARITY, PARENB, ONESTOPBIT, false},
        DcbCase{CBR_19200, B19200, 7, CS7, ODDPARITY, PARENB | PARODD, TWOSTOPBITS, true},
        DcbCase{CBR_115200, B115200, 6, CS6, MARKPARITY, PARENB | PARODD | CMSPAR, ONESTOPBIT,
                false},
        DcbCase{CBR_1200, B1200, 5, CS5, SPACEPARITY, PARENB | CMSPAR, ONESTOPBIT, false}));

TEST_P(SerialDcb, TermiosFramingOfTheSettings) {
  const DcbCase& c = GetParam();
  // SetTermios fills a structure without a device, so framing that a pseudo terminal would not
  // keep can be checked here.
  w32::serial::LineSettings s;
  s.baudRate = c.baud;
  s.byteSize = c.byteSize;
  s.parity = c.parity;
  s.stopBits = c.stopBits;
  termios t;
  memset(&t, 0xFF, sizeof t);  // everything set that raw mode must clear
  w32::kernel::SetTermios(s, &t);
  EXPECT_EQ(cfgetospeed(&t), c.speed);
  // The size is a field of several bits, so the old one has to be cleared before the new one is
  // set: with the fill left in, CS5, CS6 and CS7 would all read as CS8.
  EXPECT_EQ(t.c_cflag & CSIZE, c.size);
  EXPECT_EQ(t.c_cflag & (PARENB | PARODD | CMSPAR), c.parityFlags);
  // Input parity is checked only if the setting has a parity.
  EXPECT_EQ((t.c_iflag & INPCK) != 0, c.parity != NOPARITY);
  EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.cstopb);
  EXPECT_EQ(t.c_cflag & CRTSCTS, 0u);
  // CREAD turns the receiver on, and CLOCAL keeps the modem lines from blocking an open or hanging
  // up the port.
  EXPECT_EQ(t.c_cflag & (CREAD | CLOCAL), static_cast<tcflag_t>(CREAD | CLOCAL));
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ECHONL | ISIG | IEXTEN), 0u);
  EXPECT_EQ(t.c_iflag & (IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT), 0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);
  // With both at 0 a read on the device returns at once even when no byte is there, so waiting has
  // to be done outside the driver.
  EXPECT_EQ(t.c_cc[VMIN], 0);
  EXPECT_EQ(t.c_cc[VTIME], 0);
}

TEST(SerialTermios, FlowControlOfTheSettings) {
  w32::serial::LineSettings s;
  s.ctsFlow = true;
  s.xonXoff = true;
  s.xonChar = 0x21;
  s.xoffChar = 0x23;
  // The structure starts at zero, so each flag found below was set by the call.
  termios t{};
  w32::kernel::SetTermios(s, &t);
  EXPECT_NE(t.c_cflag & CRTSCTS, 0u);
  EXPECT_EQ(t.c_iflag & (IXON | IXOFF), static_cast<tcflag_t>(IXON | IXOFF));
  EXPECT_EQ(t.c_cc[VSTART], 0x21);
  EXPECT_EQ(t.c_cc[VSTOP], 0x23);
}

TEST_F(SerialPty, RefusedDcbChangesNothing) {
  OpenPort();
  DCB good;
  ASSERT_TRUE(GetCommState(port_, &good));
  // A known rate is stored first. After each refusal it must still be there, both in the DCB the
  // port reports and on the device.
  good.BaudRate = CBR_4800;
  ASSERT_TRUE(SetCommState(port_, &good));
  struct Case {
    const char* what;
    // The lambdas below capture nothing, so they convert to this plain function pointer.
    void (*change)(DCB&);
  };
  // Each change breaks one rule. The 16-bit -4800 is sign-extended to 4294962496 when it becomes a
  // DWORD, so it has to be refused as a rate and not cut back to 16 bits.
  const Case cases[] = {
      {"a rate without a termios speed", [](DCB& d) { d.BaudRate = CBR_14400; }},
      {"a negative 16-bit rate", [](DCB& d) { d.BaudRate = static_cast<DWORD>(SHORT{-4800}); }},
      {"rate 0", [](DCB& d) { d.BaudRate = 0; }},
      {"9 data bits", [](DCB& d) { d.ByteSize = 9; }},
      {"4 data bits", [](DCB& d) { d.ByteSize = 4; }},
      {"parity 5", [](DCB& d) { d.Parity = 5; }},
      {"1.5 stop bits", [](DCB& d) { d.StopBits = ONE5STOPBITS; }},
      {"XON equal to XOFF", [](DCB& d) { d.XonChar = d.XoffChar; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starting from the good DCB each time keeps the fault of one case out of the next.
    DCB bad = good;
    c.change(bad);
    SetLastError(kSentinel);
    EXPECT_FALSE(SetCommState(port_, &bad));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    DCB now;
    ASSERT_TRUE(GetCommState(port_, &now));
    EXPECT_EQ(now.BaudRate, static_cast<DWORD>(CBR_4800));
    termios t;
    ASSERT_EQ(tcgetattr(master_, &t), 0);
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B4800));
  }
}

TEST_F(SerialPty, BytesBothWaysAndTheQueues) {
  OpenPort();
  SetTimeouts(MAXDWORD, MAXDWORD, 1000);
  DWORD written = kSentinel;
  ASSERT_TRUE(WriteFile(port_, "\x1C\x05", 2, &written, nullptr));
  EXPECT_EQ(written, 2u);
  EXPECT_TRUE(FlushFileBuffers(port_));
  EXPECT_EQ(ReceiveOnDevice(2), "\x1C\x05");

  // The length is given because the data begins with a zero byte, at which a plain C string would
  // end.
  SendFromDevice(std::string("\x00\x80\x7F", 3));
  DWORD errors = kSentinel;
  COMSTAT stat;
  memset(&stat, 0xFF, sizeof stat);
  ASSERT_TRUE(ClearCommError(port_, &errors, &stat));
  EXPECT_EQ(errors, 0u);
  EXPECT_EQ(stat.cbInQue, 3u);
  EXPECT_EQ(stat.cbOutQue, 0u);
  EXPECT_EQ(stat.fCtsHold, 0u);
  // Both outputs are optional; such a call just clears the error state.
  EXPECT_TRUE(ClearCommError(port_, nullptr, nullptr));

  char got[4] = {};
  DWORD read = 0;
  // Takes one of the three bytes, so that two are still waiting for the purge to drop.
  ASSERT_TRUE(ReadFile(port_, got, 1, &read, nullptr));
  EXPECT_EQ(read, 1u);
  EXPECT_EQ(got[0], '\0');
  ASSERT_TRUE(PurgeComm(port_, PURGE_RXCLEAR | PURGE_RXABORT));
  ASSERT_TRUE(ClearCommError(port_, &errors, &stat));
  EXPECT_EQ(stat.cbInQue, 0u) << "the purge dropped what waited";
}

TEST_F(SerialPty, ModemLinesOfAPtyComeFromItsLinesFile) {
  struct Case {
    const char* file;  // null: no file
    DWORD status;
  };
  // Entries may be separated by blanks or line ends, and a line is on only with the value 1. A
  // missing file, a name without a value or any other word leaves it off.
  const Case cases[] = {
      {nullptr, 0},
      {"CTS=1 DSR=0 RING=0 RLSD=1\n", MS_CTS_ON | MS_RLSD_ON},
      {"CTS=1\nDSR=1\nRING=1\nRLSD=1\n", MS_CTS_ON | MS_DSR_ON | MS_RING_ON | MS_RLSD_ON},
      {"CTS=0 RLSD=0", 0},
      {"garbage CTS RLSD=yes", 0},
  };
  // The port stays open while the file changes, so the state has to be read anew on each call and
  // not just at the open.
  OpenPort();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file ? c.file : "(no file)");
    // Removing the file first keeps a case without a file from seeing the one before.
    std::filesystem::remove(link_ + ".lines");
    if (c.file != nullptr) {
      WriteLinesFile(c.file);
    }
    DWORD status = kSentinel;
    ASSERT_TRUE(GetCommModemStatus(port_, &status));
    EXPECT_EQ(status, c.status);
  }
}

TEST_F(SerialPty, EscapesAndPurgesTakeOnlyTheirOwnCodes) {
  OpenPort();
  // These are the codes 1 to 9, so the 0 and 10 below lie just outside at either end.
  for (DWORD f : {SETXOFF, SETXON, SETRTS, CLRRTS, SETDTR, CLRDTR, RESETDEV, SETBREAK, CLRBREAK}) {
    EXPECT_TRUE(EscapeCommFunction(port_, f)) << f;
  }
  SetLastError(kSentinel);
  EXPECT_FALSE(EscapeCommFunction(port_, 10));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(EscapeCommFunction(port_, 0));
  EXPECT_TRUE(PurgeComm(port_, PURGE_TXABORT | PURGE_TXCLEAR));
  // The four purge flags take up the bits 1, 2, 4 and 8, so 0x10 is the first one without a
  // meaning.
  EXPECT_FALSE(PurgeComm(port_, 0x10));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // MAXDWORD for interval, multiplier and constant together is not a valid combination. With a
  // constant of 2 the same first two values are accepted and read back unchanged.
  COMMTIMEOUTS all{MAXDWORD, MAXDWORD, MAXDWORD, 0, 0};
  EXPECT_FALSE(SetCommTimeouts(port_, &all));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  COMMTIMEOUTS set{MAXDWORD, MAXDWORD, 2, 0, 0};
  ASSERT_TRUE(SetCommTimeouts(port_, &set));
  COMMTIMEOUTS back;
  memset(&back, 0xFF, sizeof back);
  ASSERT_TRUE(GetCommTimeouts(port_, &back));
  EXPECT_EQ(memcmp(&back, &set, sizeof set), 0);
}

TEST_F(SerialPty, CommCallsRefuseOtherHandles) {
  char path[] = "/tmp/seranto-serial-file-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  // Just the path is needed; the file is opened again through the layer below.
  close(fd);
  // Drive Q: is mapped to the root of the file system, so that the absolute path can simply be put
  // after the drive letter.
  setenv("SERANTO_W32_DRIVE_Q", "/", 1);
  w32::kernel::ReloadSettings();
  HANDLE file = CreateFileA((std::string("Q:") + path).c_str(), GENERIC_READ, 0, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DCB dcb;
  DWORD status;
  SetLastError(kSentinel);
  // The handle is open and valid but belongs to a file, so the kind of object has to be checked,
  // not just whether the handle exists.
  EXPECT_FALSE(GetCommState(file, &dcb));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(GetCommModemStatus(file, &status));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(ClearCommError(nullptr, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  CloseHandle(file);
  unlink(path);
  unsetenv("SERANTO_W32_DRIVE_Q");
}

// The device goes while a read waits for a byte that never comes: the read ends with the
// error of a removed port, and so does everything after it, until the port is opened again.
TEST_F(SerialPty, UnplugDuringAReadThread) {
  OpenPort();
  SetTimeouts(0, 0, 0);  // no time-out: only the unplug can end the read
  // The last error belongs to the thread that made the call, so it is fetched in the reader and
  // handed back together with the result.
  auto reader = std::async(std::launch::async, [this] {
    char byte = 0;
    DWORD read = kSentinel;
    BOOL ok = ReadFile(port_, &byte, 1, &read, nullptr);
    return std::make_pair(ok, GetLastError());
  });
  // Gives the reader time to be inside ReadFile, so that the device goes during the wait and not
  // before it.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  CloseMaster();
  // The limited wait turns a read that never returns into a reported failure.
  ASSERT_EQ(reader.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "hangs";
  auto [ok, error] = reader.get();
  EXPECT_FALSE(ok);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_ACCESS_DENIED));

  struct Call {
    const char* name;
    BOOL (*run)(HANDLE);
    DWORD error;
  };
  // The calls that move data report access denied, while those that ask for or change the port's
  // state report a bad command. The program can tell the two apart, so a new call belongs in the
  // right group.
  const Call calls[] = {
      {"WriteFile",
       [](HANDLE h) {
         DWORD n;
         return WriteFile(h, "x", 1, &n, nullptr);
       },
       ERROR_ACCESS_DENIED},
      {"ReadFile",
       [](HANDLE h) {
         char b;
         DWORD n;
         return ReadFile(h, &b, 1, &n, nullptr);
       },
       ERROR_ACCESS_DENIED},
      {"FlushFileBuffers", [](HANDLE h) { return FlushFileBuffers(h); }, ERROR_ACCESS_DENIED},
      {"ClearCommError",
       [](HANDLE h) {
         DWORD e;
         COMSTAT s;
         return ClearCommError(h, &e, &s);
       },
       ERROR_BAD_COMMAND},
      {"GetCommModemStatus",
       [](HANDLE h) {
         DWORD s;
         return GetCommModemStatus(h, &s);
       },
       ERROR_BAD_COMMAND},
      {"GetCommState",
       [](HANDLE h) {
         DCB d;
         return GetCommState(h, &d);
       },
       ERROR_BAD_COMMAND},
      {"EscapeCommFunction", [](HANDLE h) { return EscapeCommFunction(h, CLRDTR); },
       ERROR_BAD_COMMAND},
  };
  for (const Call& c : calls) {
    SCOPED_TRACE(c.name);
    SetLastError(kSentinel);
    EXPECT_FALSE(c.run(port_));
    EXPECT_EQ(GetLastError(), c.error);
  }
  // The handle outlives its device: it still has to be closed, and closing it succeeds.
  EXPECT_TRUE(CloseHandle(port_));
  // The member is shared with the fixture, so the closed handle is not left in it.
  port_ = INVALID_HANDLE_VALUE;
}

// An attached in-process device is opened instead of the setting's device, and its refusal
// is CreateFileA's.
TEST_F(SerialPty, AttachedDeviceComesFirst) {
  // The callback runs at the open and refuses by returning an empty pointer. The error it set must
  // come through in place of the sentinel.
  w32::serial::AttachDevice(7, [] {
    SetLastError(ERROR_ACCESS_DENIED);
    return std::shared_ptr<w32::serial::Device>();
  });
  SetLastError(kSentinel);
  EXPECT_EQ(OpenCom("COM7"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // Detaching comes before OpenPort, which otherwise would meet the refusing callback again. After
  // it the port leads to the pseudo terminal once more.
  w32::serial::DetachDevice(7);
  OpenPort();
}

}  // namespace
