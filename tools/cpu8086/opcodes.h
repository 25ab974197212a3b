// The 8086 opcode map, one row for each first byte: the bytes that follow it,
// how its ModR/M byte chooses among its entries, and the entries themselves
// (each an operation wrapped as its declared trait asks, see operation.h).
// Aliases are rows of their own: 60-6F as 70-7F, 82 as 80, C0/C1 as C2/C3,
// C8/C9 as CA/CB, F6/F7 /1 as /0, FE /2-/7 as FF's, FF /7 as /6, C6/C7 and
// 8F with any reg field as their /0 form, F1 as LOCK. The decoder reads
// instructions by this table alone, and the switched dispatch numbers its
// cases from it, so an instruction is added by its row and its operation.
#pragma once

#include "cpu8086/arithmetic.h"
#include "cpu8086/control.h"
#include "cpu8086/strings.h"
#include "cpu8086/transfer.h"

namespace cpu8086 {

// What follows the opcode byte.
enum class Operands : uint8_t {
  NONE,
  SEGMENT_PREFIX,    // a prefix: Row::reg is the segment of the memory operand
  REPEAT_PREFIX,     // a prefix: the last of F2 and F3 is kept in Op::rep
  LOCK_PREFIX,       // a prefix of no effect
  IMM8,              // imm: a byte
  IMM16,             // imm: a word
  REL8,              // imm: a byte, sign-extended
  VECTOR_3,          // imm = 3, nothing read (INT3)
  FAR,               // imm: an offset word, imm2: a segment word
  ADDRESS,           // disp: a word, the direct address of the memory operand
  MODRM,             // the ModR/M byte and its displacement
  MODRM_IMM8,        // ModR/M, then imm: a byte
  MODRM_IMM16,       // ModR/M, then imm: a word
  MODRM_SIMM8,       // ModR/M, then imm: a byte, sign-extended
  MODRM_TEST_IMM8,   // ModR/M, then for reg fields 0 and 1 (TEST) imm: a byte
  MODRM_TEST_IMM16,  // ModR/M, then for reg fields 0 and 1 (TEST) imm: a word
};

constexpr bool has_modrm(Operands o) { return o >= Operands::MODRM; }
constexpr bool is_prefix(Operands o) { return o >= Operands::SEGMENT_PREFIX && o <= Operands::LOCK_PREFIX; }

// Which of a row's entries runs an instruction.
enum class Select : uint8_t {
  ONLY,       // entries[0]
  BY_M,       // entries[M]: M is 0 for a register operand, 1 for memory
  BY_REG_M,   // entries[reg * 2 + M]: a group, whose reg field names the operation
  BY_SREG_M,  // entries[sreg * 2 + M]: the reg field's low two bits name a
              // segment register, and Op::reg is that register
};

constexpr uint32_t entries_of(Select s) {
  switch (s) {
    case Select::ONLY: return 1;
    case Select::BY_M: return 2;
    case Select::BY_REG_M: return 16;
    default: return 8;
  }
}

struct Row {
  Operands operands = Operands::NONE;
  Select select = Select::ONLY;
  const Entry* entries = nullptr;  // none for a prefix
  uint8_t reg = 0;  // Op::reg of a form without ModR/M (a register named by the
                    // opcode), or the segment of a segment prefix
};

namespace opcodes {

using namespace arithmetic;
using namespace control;
using namespace strings;
using namespace transfer;
using enum Operands;
using enum Select;

template <typename O>
inline constexpr Entry ONE[1] = {entry<O>()};

// The register and memory forms of operation P of a family, at width W.
template <template <unsigned, bool, bool> class O, unsigned P, bool W>
inline constexpr Entry FORMS_OF[2] = {entry<O<P, W, false>>(), entry<O<P, W, true>>()};

template <template <bool, bool> class O, bool W>
inline constexpr Entry FORMS_W[2] = {entry<O<W, false>>(), entry<O<W, true>>()};

template <template <bool> class O>
inline constexpr Entry FORMS[2] = {entry<O<false>>(), entry<O<true>>()};

// A group whose reg field is the operation of one family.
template <template <unsigned, bool, bool> class O, bool W>
inline constexpr Entry GROUP_OF[16] = {
    entry<O<0, W, false>>(), entry<O<0, W, true>>(), entry<O<1, W, false>>(), entry<O<1, W, true>>(),
    entry<O<2, W, false>>(), entry<O<2, W, true>>(), entry<O<3, W, false>>(), entry<O<3, W, true>>(),
    entry<O<4, W, false>>(), entry<O<4, W, true>>(), entry<O<5, W, false>>(), entry<O<5, W, true>>(),
    entry<O<6, W, false>>(), entry<O<6, W, true>>(), entry<O<7, W, false>>(), entry<O<7, W, true>>()};

// F6/F7: TEST (reg fields 0 and 1), NOT, NEG, MUL, IMUL, DIV, IDIV.
template <bool W>
inline constexpr Entry GROUP_F6[16] = {
    entry<TestRmImm<W, false>>(), entry<TestRmImm<W, true>>(), entry<TestRmImm<W, false>>(),
    entry<TestRmImm<W, true>>(),  entry<NotRm<W, false>>(),    entry<NotRm<W, true>>(),
    entry<NegRm<W, false>>(),     entry<NegRm<W, true>>(),     entry<MulRm<W, false>>(),
    entry<MulRm<W, true>>(),      entry<ImulRm<W, false>>(),   entry<ImulRm<W, true>>(),
    entry<DivRm<W, false>>(),     entry<DivRm<W, true>>(),     entry<IdivRm<W, false>>(),
    entry<IdivRm<W, true>>()};

// FE/FF: INC, DEC, then (word-sized whatever W) CALL, CALL FAR, JMP, JMP
// FAR, PUSH (reg fields 6 and 7).
template <bool W>
inline constexpr Entry GROUP_FF[16] = {
    entry<IncRm<W, false>>(), entry<IncRm<W, true>>(), entry<DecRm<W, false>>(), entry<DecRm<W, true>>(),
    entry<CallRm<false>>(),   entry<CallRm<true>>(),   entry<CallFarRm>(),       entry<CallFarRm>(),
    entry<JmpRm<false>>(),    entry<JmpRm<true>>(),    entry<JmpFarRm>(),        entry<JmpFarRm>(),
    entry<PushRm<false>>(),   entry<PushRm<true>>(),   entry<PushRm<false>>(),   entry<PushRm<true>>()};

inline constexpr Entry MOV_RM_SREG[8] = {
    entry<MovRmSreg<false>>(), entry<MovRmSreg<true>>(), entry<MovRmSreg<false>>(), entry<MovRmSreg<true>>(),
    entry<MovRmSreg<false>>(), entry<MovRmSreg<true>>(), entry<MovRmSreg<false>>(), entry<MovRmSreg<true>>()};

// MOV CS, r/m ends its block: what follows comes from the new CS.
inline constexpr Entry MOV_SREG_RM[8] = {
    entry<MovSregRm<false>>(), entry<MovSregRm<true>>(), entry<MovCsRm<false>>(),   entry<MovCsRm<true>>(),
    entry<MovSregRm<false>>(), entry<MovSregRm<true>>(), entry<MovSregRm<false>>(), entry<MovSregRm<true>>()};

inline constexpr Row OPCODES[256] = {
    /* 00 */ {MODRM, BY_M, FORMS_OF<AluRmReg, ALU_ADD, 0>},             // add r/m8, r8
    /* 01 */ {MODRM, BY_M, FORMS_OF<AluRmReg, ALU_ADD, 1>},             // add r/m16, r16
    /* 02 */ {MODRM, BY_M, FORMS_OF<AluRegRm, ALU_ADD, 0>},             // add r8, r/m8
    /* 03 */ {MODRM, BY_M, FORMS_OF<AluRegRm, ALU_ADD, 1>},             // add r16, r/m16
    /* 04 */ {IMM8, ONLY, ONE<AluAccImm<ALU_ADD, 0>>},                   // add al, imm8
    /* 05 */ {IMM16, ONLY, ONE<AluAccImm<ALU_ADD, 1>>},                  // add ax, imm16
    /* 06 */ {NONE, ONLY, ONE<PushSreg>, ES},                            // push es
    /* 07 */ {NONE, ONLY, ONE<PopSreg>, ES},                             // pop es
    /* 08 */ {MODRM, BY_M, FORMS_OF<AluRmReg, ALU_OR, 0>},              // or r/m8, r8
    /* 09 */ {MODRM, BY_M, FORMS_OF<AluRmReg, ALU_OR, 1>},              // or r/m16, r16
    /* 0A */ {MODRM, BY_M, FORMS_OF<AluRegRm, ALU_OR, 0>},              // or r8, r/m8
    /* 0B */ {MODRM, BY_M, FORMS_OF<AluRegRm, ALU_OR, 1>},              // or r16, r/m16
    /* 0C */ {IMM8, ONLY, ONE<AluAccImm<ALU_OR, 0>>},                    // or al, imm8
    /* 0D */ {IMM16, ONLY, ONE<AluAccImm<ALU_OR, 1>>},                   // or ax, imm16
    /* 0E */ {NONE, ONLY, ONE<PushSreg>, CS},                            // push cs
    /* 0F */ {NONE, ONLY, ONE<PopCs>, CS},                               // pop cs
    /* 10 */ {MODRM, BY_M, FORMS_OF<AluRmReg, ALU_ADC, 0>},             // adc r/m8, r8
    /* 11 */ {MODRM, BY_M, FORMS_OF<AluRmReg, ALU_ADC, 1>},             // adc r/m16, r16
    /* 12 */ {MODRM, BY_M, FORMS_OF<AluRegRm, ALU_ADC, 0>},             // adc r8, r/m8
    /* 13 */ {MODRM, BY_M, FORMS_OF<AluRegRm, ALU_ADC, 1>},             // adc r16, r/m16
    /* 14 */ {IMM8, ONLY, ONE<AluAccImm<ALU_ADC, 0>>},                   // adc al, imm8
    /* 15 */ {IMM16, ONLY, ONE<AluAccImm<ALU_ADC, 1>>},                  // adc ax, imm16
    /* 16 */ {NONE, ONLY, ONE<PushSreg>, SS},                            // push ss
    /* 17 */ {NONE, ONLY, ONE<PopSreg>, SS},                             // pop ss
    /* 18 */ {MODRM, BY_M, FORMS_OF<AluRmReg, ALU_SBB, 0>},             // sbb r/m8, r8
    /* 19 */ {MODRM, BY_M, FORMS_OF<AluRmReg, ALU_SBB, 1>},             // sbb r/m16, r16
    /* 1A */ {MODRM, BY_M, FORMS_OF<AluRegRm, ALU_SBB, 0>},             // sbb r8, r/m8
    /* 1B */ {MODRM, BY_M, FORMS_OF<AluRegRm, ALU_SBB, 1>},             // sbb r16, r/m16
    /* 1C */ {IMM8, ONLY, ONE<AluAccImm<ALU_SBB, 0>>},                   // sbb al, imm8
    /* 1D */ {IMM16, ONLY, ONE<AluAccImm<ALU_SBB, 1>>},                  // sbb ax, imm16
    /* 1E */ {NONE, ONLY, ONE<PushSreg>, DS},                            // push ds
    /* 1F */ {NONE, ONLY, ONE<PopSreg>, DS},                             // pop ds
    /* 20 */ {MODRM, BY_M, FORMS_OF<AluRmReg, ALU_AND, 0>},             // and r/m8, r8
    /* 21 */ {MODRM, BY_M, FORMS_OF<AluRmReg, ALU_AND, 1>},             // and r/m16, r16
    /* 22 */ {MODRM, BY_M, FORMS_OF<AluRegRm, ALU_AND, 0>},             // and r8, r/m8
    /* 23 */ {MODRM, BY_M, FORMS_OF<AluRegRm, ALU_AND, 1>},             // and r16, r/m16
    /* 24 */ {IMM8, ONLY, ONE<AluAccImm<ALU_AND, 0>>},                   // and al, imm8
    /* 25 */ {IMM16, ONLY, ONE<AluAccImm<ALU_AND, 1>>},                  // and ax, imm16
    /* 26 */ {SEGMENT_PREFIX, ONLY, nullptr, ES},                        // es: prefix
    /* 27 */ {NONE, ONLY, ONE<DecimalAdjust<false>>},                    // daa
    /* 28 */ {MODRM, BY_M, FORMS_OF<AluRmReg, ALU_SUB, 0>},             // sub r/m8, r8
    /* 29 */ {MODRM, BY_M, FORMS_OF<AluRmReg, ALU_SUB, 1>},             // sub r/m16, r16
    /* 2A */ {MODRM, BY_M, FORMS_OF<AluRegRm, ALU_SUB, 0>},             // sub r8, r/m8
    /* 2B */ {MODRM, BY_M, FORMS_OF<AluRegRm, ALU_SUB, 1>},             // sub r16, r/m16
    /* 2C */ {IMM8, ONLY, ONE<AluAccImm<ALU_SUB, 0>>},                   // sub al, imm8
    /* 2D */ {IMM16, ONLY, ONE<AluAccImm<ALU_SUB, 1>>},                  // sub ax, imm16
    /* 2E */ {SEGMENT_PREFIX, ONLY, nullptr, CS},                        // cs: prefix
    /* 2F */ {NONE, ONLY, ONE<DecimalAdjust<true>>},                     // das
    /* 30 */ {MODRM, BY_M, FORMS_OF<AluRmReg, ALU_XOR, 0>},             // xor r/m8, r8
    /* 31 */ {MODRM, BY_M, FORMS_OF<AluRmReg, ALU_XOR, 1>},             // xor r/m16, r16
    /* 32 */ {MODRM, BY_M, FORMS_OF<AluRegRm, ALU_XOR, 0>},             // xor r8, r/m8
    /* 33 */ {MODRM, BY_M, FORMS_OF<AluRegRm, ALU_XOR, 1>},             // xor r16, r/m16
    /* 34 */ {IMM8, ONLY, ONE<AluAccImm<ALU_XOR, 0>>},                   // xor al, imm8
    /* 35 */ {IMM16, ONLY, ONE<AluAccImm<ALU_XOR, 1>>},                  // xor ax, imm16
    /* 36 */ {SEGMENT_PREFIX, ONLY, nullptr, SS},                        // ss: prefix
    /* 37 */ {NONE, ONLY, ONE<AsciiAdjust<false>>},                      // aaa
    /* 38 */ {MODRM, BY_M, FORMS_OF<AluRmReg, ALU_CMP, 0>},             // cmp r/m8, r8
    /* 39 */ {MODRM, BY_M, FORMS_OF<AluRmReg, ALU_CMP, 1>},             // cmp r/m16, r16
    /* 3A */ {MODRM, BY_M, FORMS_OF<AluRegRm, ALU_CMP, 0>},             // cmp r8, r/m8
    /* 3B */ {MODRM, BY_M, FORMS_OF<AluRegRm, ALU_CMP, 1>},             // cmp r16, r/m16
    /* 3C */ {IMM8, ONLY, ONE<AluAccImm<ALU_CMP, 0>>},                   // cmp al, imm8
    /* 3D */ {IMM16, ONLY, ONE<AluAccImm<ALU_CMP, 1>>},                  // cmp ax, imm16
    /* 3E */ {SEGMENT_PREFIX, ONLY, nullptr, DS},                        // ds: prefix
    /* 3F */ {NONE, ONLY, ONE<AsciiAdjust<true>>},                       // aas
    /* 40 */ {NONE, ONLY, ONE<StepReg<true>>, AX},                       // inc ax
    /* 41 */ {NONE, ONLY, ONE<StepReg<true>>, CX},                       // inc cx
    /* 42 */ {NONE, ONLY, ONE<StepReg<true>>, DX},                       // inc dx
    /* 43 */ {NONE, ONLY, ONE<StepReg<true>>, BX},                       // inc bx
    /* 44 */ {NONE, ONLY, ONE<StepReg<true>>, SP},                       // inc sp
    /* 45 */ {NONE, ONLY, ONE<StepReg<true>>, BP},                       // inc bp
    /* 46 */ {NONE, ONLY, ONE<StepReg<true>>, SI},                       // inc si
    /* 47 */ {NONE, ONLY, ONE<StepReg<true>>, DI},                       // inc di
    /* 48 */ {NONE, ONLY, ONE<StepReg<false>>, AX},                      // dec ax
    /* 49 */ {NONE, ONLY, ONE<StepReg<false>>, CX},                      // dec cx
    /* 4A */ {NONE, ONLY, ONE<StepReg<false>>, DX},                      // dec dx
    /* 4B */ {NONE, ONLY, ONE<StepReg<false>>, BX},                      // dec bx
    /* 4C */ {NONE, ONLY, ONE<StepReg<false>>, SP},                      // dec sp
    /* 4D */ {NONE, ONLY, ONE<StepReg<false>>, BP},                      // dec bp
    /* 4E */ {NONE, ONLY, ONE<StepReg<false>>, SI},                      // dec si
    /* 4F */ {NONE, ONLY, ONE<StepReg<false>>, DI},                      // dec di
    /* 50 */ {NONE, ONLY, ONE<PushReg>, AX},                             // push ax
    /* 51 */ {NONE, ONLY, ONE<PushReg>, CX},                             // push cx
    /* 52 */ {NONE, ONLY, ONE<PushReg>, DX},                             // push dx
    /* 53 */ {NONE, ONLY, ONE<PushReg>, BX},                             // push bx
    /* 54 */ {NONE, ONLY, ONE<PushReg>, SP},                             // push sp
    /* 55 */ {NONE, ONLY, ONE<PushReg>, BP},                             // push bp
    /* 56 */ {NONE, ONLY, ONE<PushReg>, SI},                             // push si
    /* 57 */ {NONE, ONLY, ONE<PushReg>, DI},                             // push di
    /* 58 */ {NONE, ONLY, ONE<PopReg>, AX},                              // pop ax
    /* 59 */ {NONE, ONLY, ONE<PopReg>, CX},                              // pop cx
    /* 5A */ {NONE, ONLY, ONE<PopReg>, DX},                              // pop dx
    /* 5B */ {NONE, ONLY, ONE<PopReg>, BX},                              // pop bx
    /* 5C */ {NONE, ONLY, ONE<PopReg>, SP},                              // pop sp
    /* 5D */ {NONE, ONLY, ONE<PopReg>, BP},                              // pop bp
    /* 5E */ {NONE, ONLY, ONE<PopReg>, SI},                              // pop si
    /* 5F */ {NONE, ONLY, ONE<PopReg>, DI},                              // pop di
    /* 60 */ {REL8, ONLY, ONE<Jcc<0>>},                                  // jo rel8 (as 70h)
    /* 61 */ {REL8, ONLY, ONE<Jcc<1>>},                                  // jno rel8 (as 71h)
    /* 62 */ {REL8, ONLY, ONE<Jcc<2>>},                                  // jb rel8 (as 72h)
    /* 63 */ {REL8, ONLY, ONE<Jcc<3>>},                                  // jnb rel8 (as 73h)
    /* 64 */ {REL8, ONLY, ONE<Jcc<4>>},                                  // jz rel8 (as 74h)
    /* 65 */ {REL8, ONLY, ONE<Jcc<5>>},                                  // jnz rel8 (as 75h)
    /* 66 */ {REL8, ONLY, ONE<Jcc<6>>},                                  // jbe rel8 (as 76h)
    /* 67 */ {REL8, ONLY, ONE<Jcc<7>>},                                  // ja rel8 (as 77h)
    /* 68 */ {REL8, ONLY, ONE<Jcc<8>>},                                  // js rel8 (as 78h)
    /* 69 */ {REL8, ONLY, ONE<Jcc<9>>},                                  // jns rel8 (as 79h)
    /* 6A */ {REL8, ONLY, ONE<Jcc<10>>},                                 // jp rel8 (as 7Ah)
    /* 6B */ {REL8, ONLY, ONE<Jcc<11>>},                                 // jnp rel8 (as 7Bh)
    /* 6C */ {REL8, ONLY, ONE<Jcc<12>>},                                 // jl rel8 (as 7Ch)
    /* 6D */ {REL8, ONLY, ONE<Jcc<13>>},                                 // jnl rel8 (as 7Dh)
    /* 6E */ {REL8, ONLY, ONE<Jcc<14>>},                                 // jle rel8 (as 7Eh)
    /* 6F */ {REL8, ONLY, ONE<Jcc<15>>},                                 // jg rel8 (as 7Fh)
    /* 70 */ {REL8, ONLY, ONE<Jcc<0>>},                                  // jo rel8
    /* 71 */ {REL8, ONLY, ONE<Jcc<1>>},                                  // jno rel8
    /* 72 */ {REL8, ONLY, ONE<Jcc<2>>},                                  // jb rel8
    /* 73 */ {REL8, ONLY, ONE<Jcc<3>>},                                  // jnb rel8
    /* 74 */ {REL8, ONLY, ONE<Jcc<4>>},                                  // jz rel8
    /* 75 */ {REL8, ONLY, ONE<Jcc<5>>},                                  // jnz rel8
    /* 76 */ {REL8, ONLY, ONE<Jcc<6>>},                                  // jbe rel8
    /* 77 */ {REL8, ONLY, ONE<Jcc<7>>},                                  // ja rel8
    /* 78 */ {REL8, ONLY, ONE<Jcc<8>>},                                  // js rel8
    /* 79 */ {REL8, ONLY, ONE<Jcc<9>>},                                  // jns rel8
    /* 7A */ {REL8, ONLY, ONE<Jcc<10>>},                                 // jp rel8
    /* 7B */ {REL8, ONLY, ONE<Jcc<11>>},                                 // jnp rel8
    /* 7C */ {REL8, ONLY, ONE<Jcc<12>>},                                 // jl rel8
    /* 7D */ {REL8, ONLY, ONE<Jcc<13>>},                                 // jnl rel8
    /* 7E */ {REL8, ONLY, ONE<Jcc<14>>},                                 // jle rel8
    /* 7F */ {REL8, ONLY, ONE<Jcc<15>>},                                 // jg rel8
    /* 80 */ {MODRM_IMM8, BY_REG_M, GROUP_OF<AluRmImm, 0>},             // alu r/m8, imm8
    /* 81 */ {MODRM_IMM16, BY_REG_M, GROUP_OF<AluRmImm, 1>},            // alu r/m16, imm16
    /* 82 */ {MODRM_IMM8, BY_REG_M, GROUP_OF<AluRmImm, 0>},             // alu r/m8, imm8 (as 80h)
    /* 83 */ {MODRM_SIMM8, BY_REG_M, GROUP_OF<AluRmImm, 1>},            // alu r/m16, sign-extended imm8
    /* 84 */ {MODRM, BY_M, FORMS_W<TestRmReg, 0>},                      // test r/m8, r8
    /* 85 */ {MODRM, BY_M, FORMS_W<TestRmReg, 1>},                      // test r/m16, r16
    /* 86 */ {MODRM, BY_M, FORMS_W<XchgRmReg, 0>},                      // xchg r/m8, r8
    /* 87 */ {MODRM, BY_M, FORMS_W<XchgRmReg, 1>},                      // xchg r/m16, r16
    /* 88 */ {MODRM, BY_M, FORMS_W<MovRmReg, 0>},                       // mov r/m8, r8
    /* 89 */ {MODRM, BY_M, FORMS_W<MovRmReg, 1>},                       // mov r/m16, r16
    /* 8A */ {MODRM, BY_M, FORMS_W<MovRegRm, 0>},                       // mov r8, r/m8
    /* 8B */ {MODRM, BY_M, FORMS_W<MovRegRm, 1>},                       // mov r16, r/m16
    /* 8C */ {MODRM, BY_SREG_M, MOV_RM_SREG},                           // mov r/m16, sreg
    /* 8D */ {MODRM, ONLY, ONE<Lea>},                                    // lea r16, m
    /* 8E */ {MODRM, BY_SREG_M, MOV_SREG_RM},                           // mov sreg, r/m16
    /* 8F */ {MODRM, BY_M, FORMS<PopRm>},                               // pop r/m16
    /* 90 */ {NONE, ONLY, ONE<Nop>},                                     // nop
    /* 91 */ {NONE, ONLY, ONE<XchgAxReg>, CX},                           // xchg ax, cx
    /* 92 */ {NONE, ONLY, ONE<XchgAxReg>, DX},                           // xchg ax, dx
    /* 93 */ {NONE, ONLY, ONE<XchgAxReg>, BX},                           // xchg ax, bx
    /* 94 */ {NONE, ONLY, ONE<XchgAxReg>, SP},                           // xchg ax, sp
    /* 95 */ {NONE, ONLY, ONE<XchgAxReg>, BP},                           // xchg ax, bp
    /* 96 */ {NONE, ONLY, ONE<XchgAxReg>, SI},                           // xchg ax, si
    /* 97 */ {NONE, ONLY, ONE<XchgAxReg>, DI},                           // xchg ax, di
    /* 98 */ {NONE, ONLY, ONE<Cbw>},                                     // cbw
    /* 99 */ {NONE, ONLY, ONE<Cwd>},                                     // cwd
    /* 9A */ {FAR, ONLY, ONE<CallFar>},                                  // call far ptr16:16
    /* 9B */ {NONE, ONLY, ONE<Nop>},                                     // wait: no coprocessor to wait for
    /* 9C */ {NONE, ONLY, ONE<Pushf>},                                   // pushf
    /* 9D */ {NONE, ONLY, ONE<Popf>},                                    // popf
    /* 9E */ {NONE, ONLY, ONE<Sahf>},                                    // sahf
    /* 9F */ {NONE, ONLY, ONE<Lahf>},                                    // lahf
    /* A0 */ {ADDRESS, ONLY, ONE<MovAccMem<0>>},                         // mov al, [addr]
    /* A1 */ {ADDRESS, ONLY, ONE<MovAccMem<1>>},                         // mov ax, [addr]
    /* A2 */ {ADDRESS, ONLY, ONE<MovMemAcc<0>>},                         // mov [addr], al
    /* A3 */ {ADDRESS, ONLY, ONE<MovMemAcc<1>>},                         // mov [addr], ax
    /* A4 */ {NONE, ONLY, ONE<Movs<0>>},                                 // movsb
    /* A5 */ {NONE, ONLY, ONE<Movs<1>>},                                 // movsw
    /* A6 */ {NONE, ONLY, ONE<Cmps<0>>},                                 // cmpsb
    /* A7 */ {NONE, ONLY, ONE<Cmps<1>>},                                 // cmpsw
    /* A8 */ {IMM8, ONLY, ONE<TestAccImm<0>>},                           // test al, imm8
    /* A9 */ {IMM16, ONLY, ONE<TestAccImm<1>>},                          // test ax, imm16
    /* AA */ {NONE, ONLY, ONE<Stos<0>>},                                 // stosb
    /* AB */ {NONE, ONLY, ONE<Stos<1>>},                                 // stosw
    /* AC */ {NONE, ONLY, ONE<Lods<0>>},                                 // lodsb
    /* AD */ {NONE, ONLY, ONE<Lods<1>>},                                 // lodsw
    /* AE */ {NONE, ONLY, ONE<Scas<0>>},                                 // scasb
    /* AF */ {NONE, ONLY, ONE<Scas<1>>},                                 // scasw
    /* B0 */ {IMM8, ONLY, ONE<MovRegImm<0>>, AX},                        // mov al, imm8
    /* B1 */ {IMM8, ONLY, ONE<MovRegImm<0>>, CX},                        // mov cl, imm8
    /* B2 */ {IMM8, ONLY, ONE<MovRegImm<0>>, DX},                        // mov dl, imm8
    /* B3 */ {IMM8, ONLY, ONE<MovRegImm<0>>, BX},                        // mov bl, imm8
    /* B4 */ {IMM8, ONLY, ONE<MovRegImm<0>>, SP},                        // mov ah, imm8
    /* B5 */ {IMM8, ONLY, ONE<MovRegImm<0>>, BP},                        // mov ch, imm8
    /* B6 */ {IMM8, ONLY, ONE<MovRegImm<0>>, SI},                        // mov dh, imm8
    /* B7 */ {IMM8, ONLY, ONE<MovRegImm<0>>, DI},                        // mov bh, imm8
    /* B8 */ {IMM16, ONLY, ONE<MovRegImm<1>>, AX},                       // mov ax, imm16
    /* B9 */ {IMM16, ONLY, ONE<MovRegImm<1>>, CX},                       // mov cx, imm16
    /* BA */ {IMM16, ONLY, ONE<MovRegImm<1>>, DX},                       // mov dx, imm16
    /* BB */ {IMM16, ONLY, ONE<MovRegImm<1>>, BX},                       // mov bx, imm16
    /* BC */ {IMM16, ONLY, ONE<MovRegImm<1>>, SP},                       // mov sp, imm16
    /* BD */ {IMM16, ONLY, ONE<MovRegImm<1>>, BP},                       // mov bp, imm16
    /* BE */ {IMM16, ONLY, ONE<MovRegImm<1>>, SI},                       // mov si, imm16
    /* BF */ {IMM16, ONLY, ONE<MovRegImm<1>>, DI},                       // mov di, imm16
    /* C0 */ {IMM16, ONLY, ONE<RetNear>},                                // ret imm16 (as C2h)
    /* C1 */ {NONE, ONLY, ONE<RetNear>},                                 // ret (as C3h)
    /* C2 */ {IMM16, ONLY, ONE<RetNear>},                                // ret imm16
    /* C3 */ {NONE, ONLY, ONE<RetNear>},                                 // ret
    /* C4 */ {MODRM, ONLY, ONE<LoadFarPointer<ES>>},                     // les r16, m16:16
    /* C5 */ {MODRM, ONLY, ONE<LoadFarPointer<DS>>},                     // lds r16, m16:16
    /* C6 */ {MODRM_IMM8, BY_M, FORMS_W<MovRmImm, 0>},                  // mov r/m8, imm8 (any reg field)
    /* C7 */ {MODRM_IMM16, BY_M, FORMS_W<MovRmImm, 1>},                 // mov r/m16, imm16 (any reg field)
    /* C8 */ {IMM16, ONLY, ONE<RetFar>},                                 // retf imm16 (as CAh)
    /* C9 */ {NONE, ONLY, ONE<RetFar>},                                  // retf (as CBh)
    /* CA */ {IMM16, ONLY, ONE<RetFar>},                                 // retf imm16
    /* CB */ {NONE, ONLY, ONE<RetFar>},                                  // retf
    /* CC */ {VECTOR_3, ONLY, ONE<IntN>},                                // int3
    /* CD */ {IMM8, ONLY, ONE<IntN>},                                    // int imm8
    /* CE */ {NONE, ONLY, ONE<Into>},                                    // into
    /* CF */ {NONE, ONLY, ONE<Iret>},                                    // iret
    /* D0 */ {MODRM, BY_REG_M, GROUP_OF<ShiftBy1, 0>},                  // rotate or shift r/m8 by 1
    /* D1 */ {MODRM, BY_REG_M, GROUP_OF<ShiftBy1, 1>},                  // rotate or shift r/m16 by 1
    /* D2 */ {MODRM, BY_REG_M, GROUP_OF<ShiftByCl, 0>},                 // rotate or shift r/m8 by CL
    /* D3 */ {MODRM, BY_REG_M, GROUP_OF<ShiftByCl, 1>},                 // rotate or shift r/m16 by CL
    /* D4 */ {IMM8, ONLY, ONE<Aam>},                                     // aam imm8
    /* D5 */ {IMM8, ONLY, ONE<Aad>},                                     // aad imm8
    /* D6 */ {NONE, ONLY, ONE<Salc>},                                    // salc
    /* D7 */ {NONE, ONLY, ONE<Xlat>},                                    // xlat
    /* D8 */ {MODRM, ONLY, ONE<Nop>},                                    // esc: its operand addressed, nothing done
    /* D9 */ {MODRM, ONLY, ONE<Nop>},                                    // esc: its operand addressed, nothing done
    /* DA */ {MODRM, ONLY, ONE<Nop>},                                    // esc: its operand addressed, nothing done
    /* DB */ {MODRM, ONLY, ONE<Nop>},                                    // esc: its operand addressed, nothing done
    /* DC */ {MODRM, ONLY, ONE<Nop>},                                    // esc: its operand addressed, nothing done
    /* DD */ {MODRM, ONLY, ONE<Nop>},                                    // esc: its operand addressed, nothing done
    /* DE */ {MODRM, ONLY, ONE<Nop>},                                    // esc: its operand addressed, nothing done
    /* DF */ {MODRM, ONLY, ONE<Nop>},                                    // esc: its operand addressed, nothing done
    /* E0 */ {REL8, ONLY, ONE<Loop<LOOPNE>>},                            // loopne rel8
    /* E1 */ {REL8, ONLY, ONE<Loop<LOOPE>>},                             // loope rel8
    /* E2 */ {REL8, ONLY, ONE<Loop<LOOP>>},                              // loop rel8
    /* E3 */ {REL8, ONLY, ONE<Jcxz>},                                    // jcxz rel8
    /* E4 */ {IMM8, ONLY, ONE<In<0, false>>},                            // in al, imm8
    /* E5 */ {IMM8, ONLY, ONE<In<1, false>>},                            // in ax, imm8
    /* E6 */ {IMM8, ONLY, ONE<Out<0, false>>},                           // out imm8, al
    /* E7 */ {IMM8, ONLY, ONE<Out<1, false>>},                           // out imm8, ax
    /* E8 */ {IMM16, ONLY, ONE<CallNear>},                               // call rel16
    /* E9 */ {IMM16, ONLY, ONE<JmpNear>},                                // jmp rel16
    /* EA */ {FAR, ONLY, ONE<JmpFar>},                                   // jmp far ptr16:16
    /* EB */ {REL8, ONLY, ONE<JmpNear>},                                 // jmp rel8
    /* EC */ {NONE, ONLY, ONE<In<0, true>>},                             // in al, dx
    /* ED */ {NONE, ONLY, ONE<In<1, true>>},                             // in ax, dx
    /* EE */ {NONE, ONLY, ONE<Out<0, true>>},                            // out dx, al
    /* EF */ {NONE, ONLY, ONE<Out<1, true>>},                            // out dx, ax
    /* F0 */ {LOCK_PREFIX},                                             // lock prefix
    /* F1 */ {LOCK_PREFIX},                                             // lock prefix (as F0h)
    /* F2 */ {REPEAT_PREFIX},                                           // repne prefix
    /* F3 */ {REPEAT_PREFIX},                                           // rep/repe prefix
    /* F4 */ {NONE, ONLY, ONE<Hlt>},                                     // hlt
    /* F5 */ {NONE, ONLY, ONE<Cmc>},                                     // cmc
    /* F6 */ {MODRM_TEST_IMM8, BY_REG_M, GROUP_F6<0>},                  // test/not/neg/mul/imul/div/idiv r/m8
    /* F7 */ {MODRM_TEST_IMM16, BY_REG_M, GROUP_F6<1>},                 // test/not/neg/mul/imul/div/idiv r/m16
    /* F8 */ {NONE, ONLY, ONE<SetFlag<CARRY, false>>},                   // clc
    /* F9 */ {NONE, ONLY, ONE<SetFlag<CARRY, true>>},                    // stc
    /* FA */ {NONE, ONLY, ONE<SetFlag<INTERRUPT_ENABLE, false>>},        // cli
    /* FB */ {NONE, ONLY, ONE<SetFlag<INTERRUPT_ENABLE, true>>},         // sti
    /* FC */ {NONE, ONLY, ONE<SetFlag<DIRECTION, false>>},               // cld
    /* FD */ {NONE, ONLY, ONE<SetFlag<DIRECTION, true>>},                // std
    /* FE */ {MODRM, BY_REG_M, GROUP_FF<0>},                            // inc/dec r/m8 (reg 2-7 as FFh)
    /* FF */ {MODRM, BY_REG_M, GROUP_FF<1>},                            // inc/dec/call/call far/jmp/jmp far/push r/m16
};

}  // namespace opcodes

using opcodes::OPCODES;

}  // namespace cpu8086
