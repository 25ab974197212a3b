// The DOS error codes the services answer with: AX after a call that sets
// the carry flag.
#pragma once

#include <cstdint>

namespace dos_error {
constexpr uint16_t NONE = 0;
constexpr uint16_t INVALID_FUNCTION = 1;
constexpr uint16_t FILE_NOT_FOUND = 2;
constexpr uint16_t PATH_NOT_FOUND = 3;
constexpr uint16_t TOO_MANY_OPEN_FILES = 4;
constexpr uint16_t ACCESS_DENIED = 5;
constexpr uint16_t INVALID_HANDLE = 6;
constexpr uint16_t INVALID_ACCESS_MODE = 12;
constexpr uint16_t WRITE_FAULT = 0x1D;   // a device with nothing attached
constexpr uint16_t DISK_FULL = 0x27;     // nothing more fits on the drive
}  // namespace dos_error
