// 8086 machine code of checked instructions and data, with the encodings nasm
// chooses for the same text: the register-to-register forms with the source
// in the reg field (xchg: the destination), the accumulator forms of mov with
// a plain address and of the immediate arithmetic, sign-extended byte
// constants where a word constant fits in a signed byte (never for a label
// offset), byte displacements where the address fits in a signed byte, and
// segment overrides written even where they name the default segment.
//
// Jumps to a label have a fixed length except an unqualified jmp or
// conditional jump, which is short when the target is in reach and near
// otherwise (a conditional jump reaches far as the opposite condition over
// a near jmp). Everything here is a function of its arguments.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dialect/data.h"
#include "dialect/instructions.h"

// The two lengths of a jump whose source leaves the choice to the assembler.
enum class Reach { SHORT, NEAR };

// The address of a nasm label; throws Refusal when the label is not defined.
using LabelAddress = std::function<uint32_t(const std::string&)>;

// Throws Refusal for the checked forms that nasm refuses too: loop, loope,
// loopne (and their other names) and jcxz written with "short".
void check_encodable(const Instruction& instruction);

// True for an unqualified jmp or conditional jump to a label: the
// instructions whose length depends on `reach`.
bool has_two_reaches(const Instruction& instruction);

// True when a short jump from `address` over `length` bytes reaches `target`.
bool short_jump_reaches(uint32_t address, int length, uint32_t target);

// The length of `instruction` in bytes; `reach` counts only where
// has_two_reaches.
int instruction_length(const Instruction& instruction, Reach reach);

// The bytes of `instruction` at `address`; throws Refusal when a short jump
// does not reach its target.
std::vector<uint8_t> encode_instruction(const Instruction& instruction, uint32_t address, Reach reach,
                                        const LabelAddress& label_address);

// The bytes of checked db or dw data.
std::vector<uint8_t> encode_data(const DataDefinition& data, const LabelAddress& label_address);
