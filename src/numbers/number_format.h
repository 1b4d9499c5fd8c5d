// The number format of screen and printer: a sign position ("-" or blank),
// the digits to 7 significant places, and one trailing blank.
#pragma once

#include <cstdint>
#include <string>

namespace tarnwick {

std::string numberText(float value);     // e.g. " 1234.568 ", "-.5 ", " 1E+07 "
std::string integerText(int16_t value);  // e.g. "-32768 "

}  // namespace tarnwick
