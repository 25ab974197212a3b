// Stores into decoded code through every instruction that stores: each
// writes the immediate of the `mov ax, imm16` that follows it in the same
// block, whose block has also been decoded on its own before, so the store
// must both end the running block and drop the decoded copy. A word store
// whose second byte alone lands in code must drop that code too.
#include <gtest/gtest.h>

#include <vector>

#include "machine.h"

namespace {

using namespace cpu8086_test;
using cpu8086::Stop;

// The program: the storing instruction, then mov ax, 5A5Ah (its immediate
// the target of the store), hlt, and the data word 7766h.
constexpr uint16_t STALE = 0x5A5A;

struct StoreCase {
  const char* name;
  std::vector<uint8_t> store;  // with BX = DI = the immediate's offset
  uint16_t ax;                 // what mov ax then loads
  uint16_t cx = 0x0F0F;
  bool pops = false;           // SP at the data word rather than above the immediate
};

// Target 0104h when the store is 3 bytes long (mov [moffs] below).
const StoreCase STORES[] = {
    {"mov_rm8_reg", {0x88, 0x07}, 0x5A34},          // mov [bx], al
    {"mov_rm16_reg", {0x89, 0x07}, 0x1234},         // mov [bx], ax
    {"mov_rm8_imm", {0xC6, 0x07, 0x77}, 0x5A77},    // mov byte [bx], 77h
    {"mov_rm16_imm", {0xC7, 0x07, 0x66, 0x77}, 0x7766},
    {"mov_moffs_al", {0xA2, 0x04, 0x01}, 0x5A34},   // mov [0104h], al
    {"mov_moffs_ax", {0xA3, 0x04, 0x01}, 0x1234},
    {"mov_rm_sreg", {0x8C, 0x0F}, CODE},            // mov [bx], cs
    {"xchg_rm8", {0x86, 0x07}, 0x5A34},             // xchg [bx], al
    {"xchg_rm16", {0x87, 0x07}, 0x1234},
    {"add_rm16_reg", {0x01, 0x0F}, 0x6969},         // add [bx], cx
    {"or_rm16_reg", {0x09, 0x0F}, 0x5F5F},
    {"adc_rm16_reg", {0x11, 0x0F}, 0x6969},
    {"sbb_rm16_reg", {0x19, 0x0F}, 0x4B4B},
    {"and_rm16_reg", {0x21, 0x0F}, 0x0A0A},
    {"sub_rm16_reg", {0x29, 0x0F}, 0x4B4B},
    {"xor_rm16_reg", {0x31, 0x0F}, 0x5555},
    {"add_rm8_reg", {0x00, 0x0F}, 0x5A69},          // add [bx], cl
    {"xor_rm8_reg", {0x30, 0x0F}, 0x5A55},
    {"add_rm16_imm16", {0x81, 0x07, 0x11, 0x11}, 0x6B6B},
    {"xor_rm8_imm", {0x80, 0x37, 0xFF}, 0x5AA5},
    {"sub_rm16_imm8", {0x83, 0x2F, 0x01}, 0x5A59},
    {"inc_rm16", {0xFF, 0x07}, 0x5A5B},
    {"dec_rm8", {0xFE, 0x0F}, 0x5A59},
    {"not_rm16", {0xF7, 0x17}, 0xA5A5},
    {"neg_rm8", {0xF6, 0x1F}, 0x5AA6},
    {"shl_rm16_1", {0xD1, 0x27}, 0xB4B4},
    {"shr_rm16_cl", {0xD3, 0x2F}, 0x0000},          // by 15
    {"pop_rm16", {0x8F, 0x07}, 0x7766, 0x0F0F, true},
    {"movsw", {0xA5}, 0x7766},
    {"movsb", {0xA4}, 0x5A66},
    {"stosw", {0xAB}, 0x1234},
    {"rep_stosb", {0xF3, 0xAA}, 0x3434, 2},
    {"push_reg", {0x50}, 0x1234},                   // push ax
    {"push_sreg", {0x0E}, CODE},                    // push cs
    {"push_rm16", {0xFF, 0x34}, 0x7766},            // push word [si]
    {"pushf", {0x9C}, 0xF002},
    {"call_near", {0xE8, 0x00, 0x00}, START + 3},   // pushes the return address
};

class StoreIntoCode : public testing::TestWithParam<StoreCase> {};

TEST_P(StoreIntoCode, Runs) {
  const StoreCase& c = GetParam();
  std::vector<uint8_t> code = c.store;
  uint16_t patched = static_cast<uint16_t>(START + code.size());
  code.insert(code.end(), {0xB8, STALE & 0xFF, STALE >> 8, 0xF4});
  uint16_t data = static_cast<uint16_t>(START + code.size());
  code.insert(code.end(), {0x66, 0x77});
  cpu8086::Cpu cpu;
  load(cpu, code);
  cpu8086::Registers r = initial_registers();
  r.ds = r.es = r.ss = CODE;
  r.ax = 0x1234;
  r.cx = c.cx;
  r.bx = r.di = static_cast<uint16_t>(patched + 1);
  r.si = data;
  r.sp = c.pops ? data : static_cast<uint16_t>(patched + 3);
  // The patched instruction's own block first, then the program.
  cpu8086::Registers alone = r;
  alone.ip = patched;
  cpu.set_registers(alone);
  ASSERT_EQ(cpu.run(10).reason, Stop::HALT);
  ASSERT_EQ(cpu.registers().ax, STALE);
  cpu.set_registers(r);
  ASSERT_EQ(cpu.run(10).reason, Stop::HALT);
  EXPECT_EQ(cpu.registers().ax, c.ax);
}

INSTANTIATE_TEST_SUITE_P(, StoreIntoCode, testing::ValuesIn(STORES),
                         [](const testing::TestParamInfo<StoreCase>& info) { return info.param.name; });

// mov [bx], dx with BX at a byte no code was decoded from, the byte after it
// the opcode of a routine decoded before: mov ax, 1234h becomes mov cx, 1234h.
TEST(WordStoreIntoCode, SecondByteAlone) {
  // mov [bx], dx / jmp short +1 / (data byte) / mov ax, 1234h / hlt
  const std::vector<uint8_t> code = {0x89, 0x17, 0xEB, 0x01, 0x90, 0xB8, 0x34, 0x12, 0xF4};
  constexpr uint16_t ROUTINE = START + 5;
  cpu8086::Cpu cpu;
  load(cpu, code);
  cpu8086::Registers r = initial_registers();
  r.ds = CODE;
  r.bx = ROUTINE - 1;
  r.dx = 0xB990;
  r.ip = ROUTINE;
  cpu.set_registers(r);
  ASSERT_EQ(cpu.run(10).reason, Stop::HALT);
  ASSERT_EQ(cpu.registers().ax, 0x1234);
  r.ip = START;
  cpu.set_registers(r);
  ASSERT_EQ(cpu.run(10).reason, Stop::HALT);
  EXPECT_EQ(cpu.registers().ax, 0);
  EXPECT_EQ(cpu.registers().cx, 0x1234);
}

}  // namespace
