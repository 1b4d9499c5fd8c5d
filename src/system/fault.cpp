/*
 * Turns a fault's kind and the source position that raised it into the text the user sees. The
 * Fault constructor formats the position once, and line() joins it to the message from
 * faultMessage().
 */
#include "system/fault.h"

#include <cstdio>
#include <cstring>

namespace tarnwick {

const char* faultMessage(FaultKind kind) {
  switch (kind) {
    case FaultKind::Overflow: return "Overflow";
    case FaultKind::DivisionByZero: return "Division by zero";
    case FaultKind::IllegalFunctionCall: return "Illegal function call";
    case FaultKind::OutOfPaper: return "Out of Paper";
    case FaultKind::DeviceFault: return "Device Fault";
    case FaultKind::DeviceTimeout: return "Device Timeout";
    case FaultKind::DeviceUnavailable: return "Device Unavailable";
  }
  return "Internal error";
}

namespace {

// A stable 16-bit tag for a source file name (FNV-1a folded), so that the
// same fault site always shows the same address.
uint16_t fileTag(const char* path) {
  // Directories are dropped, so "a/x.cpp" and "b/x.cpp" get the same tag.
  const char* base = std::strrchr(path, '/');
  base = base ? base + 1 : path;
  uint32_t h = 2166136261u;
  for (const char* p = base; *p; ++p) h = (h ^ static_cast<unsigned char>(*p)) * 16777619u;
  return static_cast<uint16_t>(h ^ (h >> 16));
}

}  // namespace

Fault::Fault(FaultKind kind, SourceLocation where) : kind_(kind) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04X:%04X", fileTag(where.file_name()), static_cast<unsigned>(where.line() & 0xFFFF));
  location_ = buf;
}

std::string Fault::line() const { return std::string(faultMessage(kind_)) + " at address " + location_; }

void raiseFault(FaultKind kind, SourceLocation where) { throw Fault(kind, where); }

}  // namespace tarnwick
