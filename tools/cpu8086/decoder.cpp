// The 8086 opcode map: prefixes, ModR/M, immediates, and the handler for
// each opcode (aliases included: 60-6F as 70-7F, 82 as 80, C0/C1 as C2/C3,
// C8/C9 as CA/CB, F6/F7 /1 as /0, FF /7 as /6, C6/C7 and 8F with any reg
// field as their /0 form, F1 as LOCK).
#include "cpu8086/decoder.h"

#include "cpu8086/handlers.h"

namespace cpu8086 {

namespace {

// More prefixes than this in a row are taken as an instruction of their own
// that does nothing, so that an op's length fits its byte.
constexpr unsigned MAX_PREFIXES = 14;

class Reader {
 public:
  Reader(const State& s, uint16_t cs, uint16_t ip) : s_(s), cs_(cs), ip_(ip) {}
  uint8_t byte() { return s_.mem[linear(cs_, static_cast<uint16_t>(ip_ + length_++))]; }
  uint16_t word() {
    uint16_t lo = byte();
    return static_cast<uint16_t>(lo | byte() << 8);
  }
  uint16_t signed_byte() { return static_cast<uint16_t>(static_cast<int8_t>(byte())); }
  unsigned length() const { return length_; }

 private:
  const State& s_;
  uint16_t cs_, ip_;
  unsigned length_ = 0;
};

// Reads ModR/M and its displacement into op; `segment` is the override, or
// 0xFF for none.
void read_modrm(Reader& in, Op& op, uint8_t segment) {
  uint8_t modrm = in.byte();
  uint8_t mod = modrm >> 6;
  op.reg = (modrm >> 3) & 7;
  op.rm = modrm & 7;
  if (mod == 3) {
    op.ea = EA_REGISTER;
    return;
  }
  static const uint8_t BASE[8] = {BX, BX, BP, BP, NO_REG, NO_REG, BP, BX};
  static const uint8_t INDEX[8] = {SI, DI, SI, DI, SI, DI, NO_REG, NO_REG};
  if (mod == 0 && op.rm == 6) {
    op.ea = EA_DIRECT;
    op.disp = in.word();
  } else {
    op.ea = op.rm;
    op.base = BASE[op.rm];
    op.index = INDEX[op.rm];
    op.disp = mod == 1 ? in.signed_byte() : mod == 2 ? in.word() : 0;
  }
  bool stack_based = op.ea == 2 || op.ea == 3 || op.ea == 6;
  op.seg = segment != 0xFF ? segment : static_cast<uint8_t>(stack_based ? SS : DS);
}

inline bool memory(const Op& op) { return op.ea != EA_REGISTER; }

}  // namespace

bool decode(const State& s, uint16_t cs, uint16_t ip, Op& op) {
  Reader in(s, cs, ip);
  uint8_t segment = 0xFF;
  uint8_t code = 0;
  op = Op{};
  for (unsigned prefixes = 0;; ++prefixes) {
    if (prefixes == MAX_PREFIXES) {
      op.fn = NOP;
      op.len = static_cast<uint8_t>(in.length());
      return false;
    }
    code = in.byte();
    if (!is_prefix(code)) break;
    if ((code & 0xE7) == 0x26) segment = (code >> 3) & 3;
    else if (code == 0xF2 || code == 0xF3) op.rep = code;
  }
  op.opcode = code;
  op.seg = segment != 0xFF ? segment : static_cast<uint8_t>(DS);
  bool ends = false;
  const unsigned w = code & 1;

  if (code < 0x40 && (code & 7) < 6) {  // the eight ALU operations
    unsigned alu = code >> 3;
    if ((code & 7) < 4) {
      read_modrm(in, op, segment);
      bool to_reg = code & 2;
      op.fn = to_reg ? ALU_REG_RM[alu][w][memory(op)] : ALU_RM_REG[alu][w][memory(op)];
    } else {
      op.imm = w ? in.word() : in.byte();
      op.fn = ALU_ACC_IMM[alu][w];
    }
  } else if (code < 0x40) {
    switch (code) {
      case 0x06: case 0x0E: case 0x16: case 0x1E:
        op.reg = (code >> 3) & 3;
        op.fn = PUSH_SREG;
        break;
      case 0x07: case 0x0F: case 0x17: case 0x1F:
        op.reg = (code >> 3) & 3;
        ends = op.reg == CS;
        op.fn = ends ? POP_CS : POP_SREG;
        break;
      case 0x27: op.fn = DAA; break;
      case 0x2F: op.fn = DAS; break;
      case 0x37: op.fn = AAA; break;
      default: op.fn = AAS; break;  // 0x3F
    }
  } else if (code < 0x60) {
    op.reg = code & 7;
    static const Handler ONE_REGISTER[4] = {INC_REG, DEC_REG, PUSH_REG, POP_REG};
    op.fn = ONE_REGISTER[(code - 0x40) >> 3];
  } else if (code < 0x80) {
    op.imm = in.signed_byte();
    op.fn = JCC[code & 0x0F];  // a side exit: the block goes on
  } else if (code >= 0xB0 && code <= 0xBF) {
    op.reg = code & 7;
    op.imm = code & 8 ? in.word() : in.byte();
    op.fn = MOV_REG_IMM[(code >> 3) & 1];
  } else if (code >= 0x91 && code <= 0x97) {
    op.reg = code & 7;
    op.fn = XCHG_AX_REG;
  } else {
    switch (code) {
      case 0x80: case 0x81: case 0x82: case 0x83:
        read_modrm(in, op, segment);
        op.imm = code == 0x81 ? in.word() : code == 0x83 ? in.signed_byte() : in.byte();
        op.fn = ALU_RM_IMM[op.reg][w][memory(op)];
        break;
      case 0x84: case 0x85:
        read_modrm(in, op, segment);
        op.fn = TEST_RM_REG[w][memory(op)];
        break;
      case 0x86: case 0x87:
        read_modrm(in, op, segment);
        op.fn = XCHG_RM_REG[w][memory(op)];
        break;
      case 0x88: case 0x89: case 0x8A: case 0x8B:
        read_modrm(in, op, segment);
        op.fn = code & 2 ? MOV_REG_RM[w][memory(op)] : MOV_RM_REG[w][memory(op)];
        break;
      case 0x8C:
        read_modrm(in, op, segment);
        op.reg &= 3;
        op.fn = MOV_RM_SREG[memory(op)];
        break;
      case 0x8D:
        read_modrm(in, op, segment);
        op.fn = LEA;
        break;
      case 0x8E:
        read_modrm(in, op, segment);
        op.reg &= 3;
        ends = op.reg == CS;
        op.fn = ends ? MOV_CS_RM[memory(op)] : MOV_SREG_RM[memory(op)];
        break;
      case 0x8F:
        read_modrm(in, op, segment);
        op.fn = POP_RM[memory(op)];
        break;
      case 0x90: op.fn = NOP; break;
      case 0x98: op.fn = CBW; break;
      case 0x99: op.fn = CWD; break;
      case 0x9A: case 0xEA:
        op.imm = in.word();
        op.imm2 = in.word();
        op.fn = code == 0x9A ? CALL_FAR : JMP_FAR;
        ends = true;
        break;
      case 0x9B: op.fn = NOP; break;  // WAIT: no coprocessor to wait for
      case 0x9C: op.fn = PUSHF; break;
      case 0x9D: op.fn = POPF; break;
      case 0x9E: op.fn = SAHF; break;
      case 0x9F: op.fn = LAHF; break;
      case 0xA0: case 0xA1: case 0xA2: case 0xA3:
        op.ea = EA_DIRECT;
        op.disp = in.word();
        op.fn = code & 2 ? MOV_MEM_ACC[w] : MOV_ACC_MEM[w];
        break;
      case 0xA4: case 0xA5: op.fn = MOVS[w]; break;
      case 0xA6: case 0xA7: op.fn = CMPS[w]; break;
      case 0xA8: case 0xA9:
        op.imm = w ? in.word() : in.byte();
        op.fn = TEST_ACC_IMM[w];
        break;
      case 0xAA: case 0xAB: op.fn = STOS[w]; break;
      case 0xAC: case 0xAD: op.fn = LODS[w]; break;
      case 0xAE: case 0xAF: op.fn = SCAS[w]; break;
      case 0xC0: case 0xC2: case 0xC8: case 0xCA:
        op.imm = in.word();
        op.fn = code & 8 ? RET_FAR : RET_NEAR;
        ends = true;
        break;
      case 0xC1: case 0xC3: case 0xC9: case 0xCB:
        op.fn = code & 8 ? RET_FAR : RET_NEAR;
        ends = true;
        break;
      case 0xC4: case 0xC5:
        read_modrm(in, op, segment);
        op.fn = code == 0xC4 ? LES : LDS;
        break;
      case 0xC6: case 0xC7:
        read_modrm(in, op, segment);
        op.imm = w ? in.word() : in.byte();
        op.fn = MOV_RM_IMM[w][memory(op)];
        break;
      case 0xCC: case 0xCD:
        op.imm = code == 0xCC ? 3 : in.byte();
        op.fn = INT_N;
        ends = true;
        break;
      case 0xCE: op.fn = INTO; ends = true; break;
      case 0xCF: op.fn = IRET; ends = true; break;
      case 0xD0: case 0xD1: case 0xD2: case 0xD3:
        read_modrm(in, op, segment);
        op.fn = SHIFT_RM[op.reg][w][memory(op)][(code >> 1) & 1];
        break;
      case 0xD4: op.imm = in.byte(); op.fn = AAM; break;
      case 0xD5: op.imm = in.byte(); op.fn = AAD; break;
      case 0xD6: op.fn = SALC; break;
      case 0xD7: op.fn = XLAT; break;
      case 0xD8: case 0xD9: case 0xDA: case 0xDB: case 0xDC: case 0xDD: case 0xDE: case 0xDF:
        read_modrm(in, op, segment);  // ESC: the operand is addressed, nothing else happens
        op.fn = NOP;
        break;
      case 0xE0: case 0xE1: case 0xE2: case 0xE3: {
        op.imm = in.signed_byte();
        static const Handler LOOPS[4] = {LOOPNE, LOOPE, LOOP, JCXZ};
        op.fn = LOOPS[code & 3];  // a side exit, as Jcc
        break;
      }
      case 0xE4: case 0xE5: op.imm = in.byte(); op.fn = IN_IMM[w]; break;
      case 0xE6: case 0xE7: op.imm = in.byte(); op.fn = OUT_IMM[w]; break;
      case 0xE8: case 0xE9:
        op.imm = in.word();
        op.fn = code == 0xE8 ? CALL_NEAR : JMP_NEAR;
        ends = true;
        break;
      case 0xEB:
        op.imm = in.signed_byte();
        op.fn = JMP_NEAR;
        ends = true;
        break;
      case 0xEC: case 0xED: op.fn = IN_DX[w]; break;
      case 0xEE: case 0xEF: op.fn = OUT_DX[w]; break;
      case 0xF4: op.fn = HLT; ends = true; break;
      case 0xF5: op.fn = CMC; break;
      case 0xF6: case 0xF7:
        read_modrm(in, op, segment);
        switch (op.reg) {
          case 0: case 1:
            op.imm = w ? in.word() : in.byte();
            op.fn = TEST_RM_IMM[w][memory(op)];
            break;
          case 2: op.fn = NOT_RM[w][memory(op)]; break;
          case 3: op.fn = NEG_RM[w][memory(op)]; break;
          case 4: op.fn = MUL_RM[w][memory(op)]; break;
          case 5: op.fn = IMUL_RM[w][memory(op)]; break;
          case 6: op.fn = DIV_RM[w][memory(op)]; break;
          default: op.fn = IDIV_RM[w][memory(op)]; break;
        }
        break;
      case 0xF8: op.fn = CLC; break;
      case 0xF9: op.fn = STC; break;
      case 0xFA: op.fn = CLI; break;
      case 0xFB: op.fn = STI; break;
      case 0xFC: op.fn = CLD; break;
      case 0xFD: op.fn = STD; break;
      case 0xFE: case 0xFF:
        read_modrm(in, op, segment);
        switch (op.reg) {
          case 0: op.fn = INC_RM[w][memory(op)]; break;
          case 1: op.fn = DEC_RM[w][memory(op)]; break;
          case 2: op.fn = CALL_RM[memory(op)]; ends = true; break;
          case 3: op.fn = CALL_FAR_RM; ends = true; break;
          case 4: op.fn = JMP_RM[memory(op)]; ends = true; break;
          case 5: op.fn = JMP_FAR_RM; ends = true; break;
          default: op.fn = PUSH_RM[memory(op)]; break;
        }
        break;
      default:
        break;
    }
  }
  if (!op.fn) op.fn = NOP;
  op.len = static_cast<uint8_t>(in.length());
  return ends;
}

}  // namespace cpu8086
