// Where the printed record goes: a file or character device, or a command's
// standard input. Nothing is opened or started before the first character.
// Every character is written through at once; faults throw Fault.
#pragma once

#include <string>
#include <sys/types.h>

namespace tarnwick {

class PrinterDevice {
 public:
  virtual ~PrinterDevice() = default;
  virtual void send(char c) = 0;
  // Flush and close (waits for a command to finish). Safe to call twice.
  virtual void close() {}
};

// A file (created if missing, appended to) or a device such as /dev/usb/lp0.
class FilePrinterDevice : public PrinterDevice {
 public:
  explicit FilePrinterDevice(std::string path, double timeoutSeconds = 5.0);
  ~FilePrinterDevice() override;
  void send(char c) override;
  void close() override;

 private:
  std::string path_;
  double timeout_;
  int fd_ = -1;
};

// A command run by /bin/sh, fed the record on its standard input.
class CommandPrinterDevice : public PrinterDevice {
 public:
  explicit CommandPrinterDevice(std::string command, double timeoutSeconds = 5.0);
  ~CommandPrinterDevice() override;
  void send(char c) override;
  void close() override;

 private:
  std::string command_;
  double timeout_;
  int fd_ = -1;
  pid_t child_ = -1;
};

}  // namespace tarnwick
