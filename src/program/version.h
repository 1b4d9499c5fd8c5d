// The program's version, e.g. "1.0.0". Its definition is generated from
// program/version.cpp.in by CMake, so that a new version rebuilds one file.
#pragma once

namespace tarnwick {

extern const char kVersion[];

}  // namespace tarnwick
