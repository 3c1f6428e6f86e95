// Serial ports: CreateFileA("COM<n>") opens the device the COM<n> setting names (a terminal
// device, driven through termios) or an attached in-process device (w32/serial_layer.h).
#ifndef SERANTO_WIN32_KERNEL_SERIAL_H
#define SERANTO_WIN32_KERNEL_SERIAL_H

#include "w32/serial_layer.h"

#include <memory>
#include <string>
#include <string_view>

struct termios;

namespace w32::kernel {

// Raw mode with the speed and framing of `settings` (speeds without a termios code: 9600).
void SetTermios(const serial::LineSettings& settings, termios* t);

// The port number of "COM1".."COM255" (any case), else 0.
int SerialPortNumber(std::string_view name);

// Opens a terminal device exclusively, in raw mode with its current speed and framing; null
// with ERROR_FILE_NOT_FOUND when there is none, ERROR_ACCESS_DENIED when it is in use.
std::shared_ptr<serial::Device> OpenTermiosDevice(const std::string& path,
                                                  serial::LineSettings* current);

// Adds the device opener of the serial ports; the handle table calls it once.
void RegisterSerialPorts();

}  // namespace w32::kernel

#endif
