// The handlers the decoder chooses from, each the body of one instruction
// wrapped by thread<> (it may fall through to the next op) or finish<> (it
// ends the block and sets ip: the control transfers, HLT, POP CS and
// MOV CS). Families are
// tables indexed by operation, width (W: 0 byte, 1 word) and operand form
// (M: 0 register, 1 memory), so that those choices are made once, at decode
// time. Defined in arithmetic.cpp, transfer.cpp, control.cpp, strings.cpp;
// dispatch.cpp lists every one of them for the switched dispatch, so a
// handler added here is added to that list too.
#pragma once

#include "cpu8086/state.h"

namespace cpu8086 {

// arithmetic.cpp
enum AluOp : uint8_t { ALU_ADD, ALU_OR, ALU_ADC, ALU_SBB, ALU_AND, ALU_SUB, ALU_XOR, ALU_CMP };
extern const Handler ALU_RM_REG[8][2][2];    // [op][W][M]  r/m op= reg
extern const Handler ALU_REG_RM[8][2][2];    // [op][W][M]  reg op= r/m
extern const Handler ALU_ACC_IMM[8][2];      // [op][W]
extern const Handler ALU_RM_IMM[8][2][2];    // [op][W][M]  imm already sign-extended
extern const Handler TEST_RM_REG[2][2];
extern const Handler TEST_ACC_IMM[2];
extern const Handler TEST_RM_IMM[2][2];
extern const Handler INC_REG, DEC_REG;
extern const Handler INC_RM[2][2], DEC_RM[2][2];
extern const Handler NOT_RM[2][2], NEG_RM[2][2];
extern const Handler MUL_RM[2][2], IMUL_RM[2][2], DIV_RM[2][2], IDIV_RM[2][2];
extern const Handler SHIFT_RM[8][2][2][2];   // [op][W][M][by CL]
extern const Handler DAA, DAS, AAA, AAS, AAM, AAD, CBW, CWD, SALC;

// transfer.cpp
extern const Handler MOV_RM_REG[2][2], MOV_REG_RM[2][2], MOV_RM_IMM[2][2];
extern const Handler MOV_REG_IMM[2];
extern const Handler MOV_ACC_MEM[2], MOV_MEM_ACC[2];
extern const Handler MOV_RM_SREG[2], MOV_SREG_RM[2], MOV_CS_RM[2];
extern const Handler XCHG_RM_REG[2][2];
extern const Handler XCHG_AX_REG, NOP;
extern const Handler LEA, LES, LDS;
extern const Handler PUSH_REG, POP_REG, PUSH_SREG, POP_SREG, POP_CS, PUSH_RM[2], POP_RM[2];
extern const Handler PUSHF, POPF, LAHF, SAHF, XLAT;
extern const Handler IN_IMM[2], IN_DX[2], OUT_IMM[2], OUT_DX[2];
extern const Handler CLC, STC, CMC, CLI, STI, CLD, STD, HLT;

// control.cpp
extern const Handler JCC[16];
extern const Handler JMP_NEAR, JMP_FAR, JMP_RM[2], JMP_FAR_RM;
extern const Handler CALL_NEAR, CALL_FAR, CALL_RM[2], CALL_FAR_RM;
extern const Handler RET_NEAR, RET_FAR, IRET;
extern const Handler INT_N, INTO, LOOP, LOOPE, LOOPNE, JCXZ;

// strings.cpp
extern const Handler MOVS[2], CMPS[2], STOS[2], LODS[2], SCAS[2];

}  // namespace cpu8086
