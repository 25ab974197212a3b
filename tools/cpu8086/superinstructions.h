// Superinstructions: runs of two to seven instructions that compiled code
// repeats all the time (a load of a local, a byte register cleared, a
// compare and its conditional jump), run by one handler in place of one
// handler each. The decoder looks for them in a block once it is decoded
// (fuse_block in decoder.h) and gives the first op of a run the group's
// handler; the ops of the run stay in place, one per instruction, each with
// its own handler, so that everything that goes by ops is as before: the
// instructions counted by ops, the profile's ops, a block cut short by the
// budget (a group the budget cuts runs as its single instructions, see
// Op::group), a store into code or a stop in the middle of a group (the
// group ends there, as its block does). A group runs the same bodies as its
// instructions do, in order, and checks after each what the instruction's
// trait asks for.
#pragma once

#include "cpu8086/opcodes.h"

namespace cpu8086 {

constexpr uint32_t MAX_GROUP = 7;

namespace superinstructions {

// Runs O on `op` and the rest of the group on the ops after it, leaving the
// block as O's trait says when O leaves it.
template <typename O, typename... Rest>
[[gnu::always_inline]] inline const Op* run_group(State& s, const Op* op) {
  if constexpr (O::leaves == Leaves::NEVER) {
    O::run(s, *op);
  } else if constexpr (O::leaves == Leaves::MAYBE) {
    O::run(s, *op);
    if (s.leave != STAY) [[unlikely]] {
      if (s.leave == LEAVE_NEXT) s.ip = next_ip(s, *op);
      return end_run(s, op + 1);
    }
  } else if constexpr (O::leaves == Leaves::ON_BRANCH) {
    if (O::run(s, *op)) return next_block(s, op + 1);
  } else {
    static_assert(sizeof...(Rest) == 0, "an instruction that ends its block ends its group");
    O::run(s, *op);
    return next_block(s, op + 1);
  }
  if constexpr (sizeof...(Rest) == 0) return go_on(s, op + 1);
  else return run_group<Rest...>(s, op + 1);
}

template <typename... Os>
const Op* group(State& s, const Op* op) {
  return run_group<Os...>(s, op);
}

}  // namespace superinstructions

// What a group asks of each of its instructions: its plain handler, and
// the operand fields a form fixes (ANY: whatever the instruction has).
constexpr uint8_t ANY = 0xFF;
enum MemoryForm : uint8_t {
  NO_MEMORY = ANY,
  SS_BP = 0,  // ss:[bp+disp], the compiler's locals and parameters
  DS_DI = 1,  // ds:[di+disp], the compiler's array elements
  ES_DI = 2,  // es:[di+disp], what a reference points to
};

struct Part {
  Handler fn = nullptr;
  uint8_t reg = ANY, rm = ANY, memory = NO_MEMORY;
};

namespace superinstructions {

// Operation O with the operand fields REG, RM and the memory form MEM fixed
// at compile time rather than read from its op, so that the compiler sees
// which registers and segment a group's instructions use and passes values
// from one to the next in host registers. The decoder checks that an op
// has these fields before it puts it in a group.
template <typename O, uint8_t REG = ANY, uint8_t RM = ANY, uint8_t MEM = NO_MEMORY>
struct Fixed {
  static constexpr Leaves leaves = O::leaves;
  static constexpr Part part = {entry<O>().fn, REG, RM, MEM};
  [[gnu::always_inline]] static auto run(State& s, const Op& op) {
    Op fixed = op;
    if constexpr (REG != ANY) fixed.reg = REG;
    if constexpr (RM != ANY) fixed.rm = RM;
    if constexpr (MEM == SS_BP) {
      fixed.ea = 6, fixed.base = BP, fixed.index = NO_REG, fixed.seg = SS;
    } else if constexpr (MEM == DS_DI || MEM == ES_DI) {
      fixed.ea = 5, fixed.base = NO_REG, fixed.index = DI, fixed.seg = MEM == DS_DI ? DS : ES;
    }
    return O::run(s, fixed);
  }
};

}  // namespace superinstructions

// A group: what each of its instructions must be, in order, and the handler
// that runs them all.
struct Superinstruction {
  Part parts[MAX_GROUP] = {};
  uint32_t size = 0;
  Handler fn = nullptr;
};

template <typename... Os>
constexpr Superinstruction superinstruction() {
  static_assert(sizeof...(Os) >= 2 && sizeof...(Os) <= MAX_GROUP);
  return {{Os::part...}, sizeof...(Os), superinstructions::group<Os...>};
}

// Whether `op` is what `part` asks for.
inline bool fits(const Part& part, const Op& op) {
  if (op.fn != part.fn) return false;
  if (part.reg != ANY && op.reg != part.reg) return false;
  if (part.rm != ANY && op.rm != part.rm) return false;
  if (part.memory == SS_BP) return op.ea == 6 && op.seg == SS;
  if (part.memory == DS_DI) return op.ea == 5 && op.seg == DS;
  if (part.memory == ES_DI) return op.ea == 5 && op.seg == ES;
  return true;
}

namespace superinstructions {

using namespace arithmetic;
using namespace control;
using namespace transfer;

// Byte registers by number: AL CL DL BL AH CH DH BH.
enum Byte : uint8_t { AL, CL, DL, BL, AH, CH, DH, BH };

// The instructions of the groups, their registers fixed or (ANY) not.
template <uint8_t R = ANY, uint8_t MEM = NO_MEMORY>
using LoadWord = Fixed<MovRegRm<true, true>, R, ANY, MEM>;       // mov r16, [mem]
template <uint8_t R = ANY, uint8_t MEM = NO_MEMORY>
using StoreWord = Fixed<MovRmReg<true, true>, R, ANY, MEM>;      // mov [mem], r16
template <uint8_t TO = ANY, uint8_t FROM = ANY>
using CopyWord = Fixed<MovRmReg<true, false>, FROM, TO>;         // mov r16, r16 (89 /r)
template <uint8_t TO = ANY, uint8_t FROM = ANY>
using CopyByte = Fixed<MovRmReg<false, false>, FROM, TO>;        // mov r8, r8 (88 /r)
template <uint8_t R = ANY>
using SetByte = Fixed<MovRegImm<false>, R>;                      // mov r8, imm8
template <uint8_t R = ANY>
using ClearByte = Fixed<AluRmReg<ALU_XOR, false, false>, R, R>;  // xor r8, r8 (30 /r), R or any
template <uint8_t R = ANY>
using TestByte = Fixed<AluRmReg<ALU_OR, false, false>, R, R>;    // or r8, r8 (08 /r), R or any
template <uint8_t A = ANY, uint8_t B = ANY>
using CompareWords = Fixed<AluRmReg<ALU_CMP, true, false>, B, A>;  // cmp a, b (39 /r)
template <uint8_t R = ANY>
using DoubleWord = Fixed<ShiftBy1<SHL, true, false>, ANY, R>;    // shl r16, 1
template <uint8_t R = ANY>
using IncWord = Fixed<StepReg<true>, R>;                         // inc r16
template <uint8_t A, uint8_t B>
using AddWords = Fixed<AluRmReg<ALU_ADD, true, false>, B, A>;   // add a, b (01 /r)
template <uint8_t A, uint8_t B>
using SubtractWords = Fixed<AluRmReg<ALU_SUB, true, false>, B, A>;  // sub a, b (29 /r)
template <uint8_t A, uint8_t B>
using OrBytes = Fixed<AluRmReg<ALU_OR, false, false>, B, A>;    // or a, b (08 /r)
template <uint8_t R>
using SubtractImmediate = Fixed<AluRmImm<ALU_SUB, true, false>, ANY, R>;  // sub r16, imm (81 or 83 /5)
template <uint8_t R>
using PushWord = Fixed<PushReg, R>;
template <uint8_t R>
using PopWord = Fixed<PopReg, R>;
using LoadReference = Fixed<LoadFarPointer<ES>, DI, ANY, SS_BP>;  // les di, [ss:bp+n]
template <unsigned CC>
using Branch = Fixed<Jcc<CC>>;
using Jump = Fixed<JmpNear>;
using Call = Fixed<CallNear>;
using Return = Fixed<RetNear>;
using Pass = Fixed<Nop>;

// The compiler's comparison of AX with BX loaded as a byte: mov bl, imm /
// xor bh, bh / mov ax, [mem] / xor cl, cl / cmp ax, bx / jcc.
template <uint8_t MEM, unsigned CC>
constexpr Superinstruction COMPARE = superinstruction<SetByte<BL>, ClearByte<BH>, LoadWord<AX, MEM>, ClearByte<CL>,
                                                      CompareWords<AX, BX>, Branch<CC>>();
template <uint8_t MEM, unsigned CC>
constexpr Superinstruction PASS_COMPARE = superinstruction<Pass, SetByte<BL>, ClearByte<BH>, LoadWord<AX, MEM>,
                                                           ClearByte<CL>, CompareWords<AX, BX>, Branch<CC>>();
// Two words compared: mov bx, [bp+n] / mov ax, [mem] / xor cl, cl / cmp ax, bx / jcc.
template <uint8_t MEM, unsigned CC>
constexpr Superinstruction COMPARE_WORDS = superinstruction<LoadWord<BX, SS_BP>, LoadWord<AX, MEM>, ClearByte<CL>,
                                                            CompareWords<AX, BX>, Branch<CC>>();
// Its end, where the loads before it were others: xor cl, cl / cmp ax, bx / jcc.
template <unsigned CC>
constexpr Superinstruction COMPARED = superinstruction<ClearByte<CL>, CompareWords<AX, BX>, Branch<CC>>();

// Longest first: the decoder takes the first that fits at each op. The
// forms are those of the compiler's output (bench/nim's .ASM shows them).
inline constexpr Superinstruction SUPERINSTRUCTIONS[] = {
    PASS_COMPARE<SS_BP, 2>, PASS_COMPARE<SS_BP, 3>,
    PASS_COMPARE<SS_BP, 4>, PASS_COMPARE<SS_BP, 5>,
    PASS_COMPARE<SS_BP, 6>, PASS_COMPARE<SS_BP, 7>,
    COMPARE<SS_BP, 2>, COMPARE<SS_BP, 3>,
    COMPARE<SS_BP, 4>, COMPARE<SS_BP, 5>,
    COMPARE<SS_BP, 6>, COMPARE<SS_BP, 7>,
    COMPARE<DS_DI, 2>, COMPARE<DS_DI, 3>,
    COMPARE<DS_DI, 4>, COMPARE<DS_DI, 5>,
    COMPARE<DS_DI, 6>, COMPARE<DS_DI, 7>,
    COMPARE_WORDS<SS_BP, 2>, COMPARE_WORDS<SS_BP, 3>, COMPARE_WORDS<SS_BP, 4>, COMPARE_WORDS<SS_BP, 5>,
    COMPARE_WORDS<SS_BP, 6>, COMPARE_WORDS<SS_BP, 7>, COMPARE_WORDS<DS_DI, 2>, COMPARE_WORDS<DS_DI, 3>,
    COMPARE_WORDS<DS_DI, 4>, COMPARE_WORDS<DS_DI, 5>, COMPARE_WORDS<DS_DI, 6>, COMPARE_WORDS<DS_DI, 7>,
    // mov bl, al / pop ax / or al, bl / or al, al / jnz / jmp: two results or-ed and tested
    superinstruction<CopyByte<BL, AL>, PopWord<AX>, OrBytes<AL, BL>, TestByte<AL>, Branch<5>, Jump>(),
    // mov bx, [bp-n] / mov ax, [di] / add ax, bx / pop di / mov [di], ax: an element updated
    superinstruction<LoadWord<BX, SS_BP>, LoadWord<AX, DS_DI>, AddWords<AX, BX>, PopWord<DI>, StoreWord<AX, DS_DI>>(),
    superinstruction<LoadWord<BX, SS_BP>, LoadWord<AX, DS_DI>, SubtractWords<AX, BX>, PopWord<DI>,
                     StoreWord<AX, DS_DI>>(),
    // mov bx, [bp-n] / mov si, bx / shl si, 1 / push di / mov di, si: a second element's offset
    superinstruction<LoadWord<BX, SS_BP>, CopyWord<SI, BX>, DoubleWord<SI>, PushWord<DI>, CopyWord<DI, SI>>(),
    // mov ax, [bp+n] / mov dx, [bp+n] / push dx / push ax: a reference passed on
    superinstruction<LoadWord<AX, SS_BP>, LoadWord<DX, SS_BP>, PushWord<DX>, PushWord<AX>>(),
    // les di, [bp+n] / mov ax, [bp-n] / mov es:[di], ax: a store through a reference
    superinstruction<LoadReference, LoadWord<AX, SS_BP>, StoreWord<AX, ES_DI>>(),
    // push bp / mov bp, sp / sub sp, imm: a frame's entry; mov sp, bp / pop bp / ret: its exit
    superinstruction<PushWord<BP>, CopyWord<BP, SP>, SubtractImmediate<SP>>(),
    superinstruction<CopyWord<SP, BP>, PopWord<BP>, Return>(),
    // mov al, cl / push ax: a result kept
    superinstruction<CopyByte<AL, CL>, PushWord<AX>>(),
    // nop / mov bx, [bp-n] / mov si, bx / shl si, 1 / mov di, si: an element's offset
    superinstruction<Pass, LoadWord<BX, SS_BP>, CopyWord<SI, BX>,
                     DoubleWord<SI>, CopyWord<DI, SI>>(),
    // nop / mov ax, [bp-n] / inc ax / mov [bp-n], ax / jmp: the end of a counting loop
    superinstruction<Pass, LoadWord<AX, SS_BP>, IncWord<AX>,
                     StoreWord<AX, SS_BP>, Jump>(),
    // mov cl, 1 / mov al, cl / or al, al / jnz / jmp: a comparison's result tested
    superinstruction<SetByte<CL>, CopyByte<AL, CL>, TestByte<AL>,
                     Branch<5>, Jump>(),
    superinstruction<LoadWord<BX, SS_BP>, CopyWord<SI, BX>,
                     DoubleWord<SI>, CopyWord<DI, SI>>(),
    superinstruction<Pass, LoadWord<AX, SS_BP>, IncWord<AX>,
                     StoreWord<AX, SS_BP>>(),
    superinstruction<LoadWord<AX, SS_BP>, IncWord<AX>,
                     StoreWord<AX, SS_BP>, Jump>(),
    superinstruction<CopyByte<AL, CL>, TestByte<AL>, Branch<5>,
                     Jump>(),
    superinstruction<SetByte<CL>, CopyByte<AL, CL>, TestByte<AL>,
                     Branch<5>>(),
    // nop / mov al, imm / xor ah, ah / mov [bp-n], ax: a local set to a byte constant
    superinstruction<Pass, SetByte<AL>, ClearByte<AH>,
                     StoreWord<AX, SS_BP>>(),
    COMPARED<2>, COMPARED<3>, COMPARED<4>,
    COMPARED<5>, COMPARED<6>, COMPARED<7>,
    superinstruction<LoadWord<AX, SS_BP>, IncWord<AX>,
                     StoreWord<AX, SS_BP>>(),
    superinstruction<SetByte<AL>, ClearByte<AH>,
                     StoreWord<AX, SS_BP>>(),
    superinstruction<CopyByte<AL, CL>, TestByte<AL>,
                     Branch<5>>(),
    // Any registers: a byte register set and its pair cleared; two loads;
    // a load and a store.
    superinstruction<SetByte<>, ClearByte<>>(),
    superinstruction<LoadWord<>, LoadWord<>>(),
    superinstruction<LoadWord<>, StoreWord<>>(),
    superinstruction<LoadWord<>, ClearByte<>>(),
};

inline constexpr uint32_t SUPERINSTRUCTION_COUNT = std::size(SUPERINSTRUCTIONS);

}  // namespace superinstructions

using superinstructions::SUPERINSTRUCTION_COUNT;
using superinstructions::SUPERINSTRUCTIONS;

}  // namespace cpu8086
