// The int 21h functions a generated program and its "asm" lines use, with
// DOS's register conventions: the function in AH; on an error the carry flag
// is set and AX holds the DOS error code, on success the carry is clear.
//
//   02h  write DL to standard output            AL = DL
//   09h  write DS:DX up to "$" to standard output AL = "$"
//   30h  version: AL = 5, AH = 0, BX = FF00h, CX = 0
//   3Ch  create DS:DX (ASCIZ), attributes CX     AX = handle
//   3Dh  open DS:DX, access AL (0 read, 1 write, 2 both)  AX = handle
//   3Eh  close BX
//   3Fh  read CX bytes from BX to DS:DX          AX = bytes read
//   40h  write CX bytes from DS:DX to BX         AX = bytes written
//   42h  seek BX by CX:DX from AL (0 start, 1 current, 2 end)  DX:AX = position
//   4Ch  end the program with exit code AL
//
// Anything else, and the cases the host cannot carry out as DOS would
// (writing 0 bytes to a file, which truncates it; a position before the
// start of a file), stop the run with a message.
#pragma once

#include <cstdint>
#include <string>

#include "dosrun/guest_cpu.h"
#include "dosrun/handles.h"

struct ServiceOutcome {
  enum class Kind { CONTINUE, EXIT, STOP };
  Kind kind = Kind::CONTINUE;
  int exit_code = 0;     // EXIT
  std::string message;   // STOP
};

class DosServices {
 public:
  explicit DosServices(HandleTable& handles) : handles_(handles) {}

  ServiceOutcome call(GuestCpu& cpu);

 private:
  ServiceOutcome write_character(GuestCpu& cpu);
  ServiceOutcome write_dollar_string(GuestCpu& cpu);
  ServiceOutcome version(GuestCpu& cpu);
  ServiceOutcome create_file(GuestCpu& cpu);
  ServiceOutcome open_file(GuestCpu& cpu);
  ServiceOutcome close_handle(GuestCpu& cpu);
  ServiceOutcome read_handle(GuestCpu& cpu);
  ServiceOutcome write_handle(GuestCpu& cpu);
  ServiceOutcome seek_handle(GuestCpu& cpu);

  HandleTable& handles_;
};
