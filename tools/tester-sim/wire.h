// The tester's end of the line: a pseudo terminal the program opens as a device, or an
// in-process device the program's COM<n> opens directly.
#ifndef SERANTO_TOOLS_TESTER_SIM_WIRE_H
#define SERANTO_TOOLS_TESTER_SIM_WIRE_H

#include "w32/serial_layer.h"

#include <memory>
#include <string>

namespace testersim {

class Wire {
 public:
  virtual ~Wire() = default;

  // The next byte from the program within `timeoutMs`: 0..255, or -1 when none came.
  virtual int Read(int timeoutMs) = 0;
  virtual void Write(std::uint8_t byte) = 0;
  // Speed and framing as the program set them.
  virtual w32::serial::LineSettings Line() = 0;
  // The modem lines the program sees (MS_ bits).
  virtual void SetModemLines(int lines) = 0;
  // The device goes away: the program's handle fails, and opens fail until Replug.
  virtual void Unplug() = 0;
  virtual void Replug() = 0;
};

// Serves a new pseudo terminal reached through the symbolic link `link` (replaced when it
// exists), with the modem lines in "<link>.lines". Null with `error` set when that fails.
std::unique_ptr<Wire> ServePty(const std::string& link, std::string* error);

// Attaches an in-process device to COM<port> for as long as the wire lives.
std::unique_ptr<Wire> ServeInProcess(int port);

}  // namespace testersim

#endif
