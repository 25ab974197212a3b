// The switched dispatch (CPU8086_SWITCHED_DISPATCH, see state.h): every
// handler gets a case number, and run_ops runs ops in one loop over a
// switch on it, each case calling its handler directly so that the handler,
// and the body it wraps, are inlined into the case. The handler families
// are compiled here, in this one unit, for their bodies to be seen; the
// threaded build compiles them each on its own and does not use this file.
#include <unordered_map>

#include "cpu8086/arithmetic.cpp"
#include "cpu8086/control.cpp"
#include "cpu8086/strings.cpp"
#include "cpu8086/transfer.cpp"

namespace cpu8086 {

namespace {

// Every handler the decoder gives an op, in a fixed order. One that two
// tables share comes twice, and handler_id gives it its first case.
constexpr uint32_t MAX_HANDLERS = 512;
struct HandlerList {
  Handler at[MAX_HANDLERS] = {};
  uint32_t size = 0;

  constexpr void add(Handler fn) { at[size++] = fn; }
  template <typename Table, size_t N>
  constexpr void add(const Table (&table)[N]) {
    for (const Table& entry : table) add(entry);
  }
};

constexpr HandlerList every_handler() {
  HandlerList list;
  // arithmetic.cpp
  list.add(ALU_RM_REG), list.add(ALU_REG_RM), list.add(ALU_ACC_IMM), list.add(ALU_RM_IMM);
  list.add(TEST_RM_REG), list.add(TEST_ACC_IMM), list.add(TEST_RM_IMM);
  list.add(INC_REG), list.add(DEC_REG), list.add(INC_RM), list.add(DEC_RM);
  list.add(NOT_RM), list.add(NEG_RM), list.add(MUL_RM), list.add(IMUL_RM), list.add(DIV_RM), list.add(IDIV_RM);
  list.add(SHIFT_RM);
  for (Handler fn : {DAA, DAS, AAA, AAS, AAM, AAD, CBW, CWD, SALC}) list.add(fn);
  // transfer.cpp
  list.add(MOV_RM_REG), list.add(MOV_REG_RM), list.add(MOV_RM_IMM), list.add(MOV_REG_IMM);
  list.add(MOV_ACC_MEM), list.add(MOV_MEM_ACC), list.add(MOV_RM_SREG), list.add(MOV_SREG_RM), list.add(MOV_CS_RM);
  list.add(XCHG_RM_REG);
  for (Handler fn : {XCHG_AX_REG, NOP, LEA, LES, LDS, PUSH_REG, POP_REG, PUSH_SREG, POP_SREG, POP_CS}) list.add(fn);
  list.add(PUSH_RM), list.add(POP_RM);
  for (Handler fn : {PUSHF, POPF, LAHF, SAHF, XLAT}) list.add(fn);
  list.add(IN_IMM), list.add(IN_DX), list.add(OUT_IMM), list.add(OUT_DX);
  for (Handler fn : {CLC, STC, CMC, CLI, STI, CLD, STD, HLT}) list.add(fn);
  // control.cpp
  list.add(JCC), list.add(JMP_RM), list.add(CALL_RM);
  for (Handler fn : {JMP_NEAR, JMP_FAR, JMP_FAR_RM, CALL_NEAR, CALL_FAR, CALL_FAR_RM, RET_NEAR, RET_FAR, IRET, INT_N,
                     INTO, LOOP, LOOPE, LOOPNE, JCXZ})
    list.add(fn);
  // strings.cpp
  list.add(MOVS), list.add(CMPS), list.add(STOS), list.add(LODS), list.add(SCAS);
  // the exit of every block
  list.add(fall_out);
  return list;
}

constexpr HandlerList HANDLERS = every_handler();
static_assert(HANDLERS.size <= MAX_HANDLERS);

// Handler number I, called directly and inlined into its case.
template <uint32_t I>
[[gnu::always_inline]] inline const Op* step(State& s, const Op* op) {
  if constexpr (I < HANDLERS.size) {
    constexpr Handler FN = HANDLERS.at[I];
    return FN(s, op);
  } else {
    __builtin_unreachable();
  }
}

// The loop; a case for every number below MAX_HANDLERS, those past the list
// never reached.
const Op* dispatch_ops(State& s, const Op* op) {
#define CASE(I) \
  case I: op = step<I>(s, op); break;
#define CASES_8(I) CASE(I) CASE(I + 1) CASE(I + 2) CASE(I + 3) CASE(I + 4) CASE(I + 5) CASE(I + 6) CASE(I + 7)
#define CASES_64(I) \
  CASES_8(I) CASES_8(I + 8) CASES_8(I + 16) CASES_8(I + 24) CASES_8(I + 32) CASES_8(I + 40) CASES_8(I + 48) CASES_8(I + 56)
  do {
    switch (op->id) {
      CASES_64(0) CASES_64(64) CASES_64(128) CASES_64(192) CASES_64(256) CASES_64(320) CASES_64(384) CASES_64(448)
      default: __builtin_unreachable();
    }
  } while (op);
#undef CASES_64
#undef CASES_8
#undef CASE
  return s.end;
}

}  // namespace

uint16_t handler_id(Handler fn) {
  static const std::unordered_map<Handler, uint16_t> IDS = [] {
    std::unordered_map<Handler, uint16_t> ids;
    for (uint32_t i = 0; i < HANDLERS.size; ++i) ids.emplace(HANDLERS.at[i], static_cast<uint16_t>(i));
    return ids;
  }();
  return IDS.at(fn);
}

// Called through a pointer the optimiser cannot see through. Otherwise a
// whole-module optimiser inlines the loop into its callers, up to the entry
// that runs a whole program, and a WebAssembly engine, which puts its
// optimised compilation of a function to use only from the function's next
// call on, would run the program to its end in the first, quick compilation
// (several times slower).
const Op* (*volatile const run_ops)(State&, const Op*) = dispatch_ops;

}  // namespace cpu8086
