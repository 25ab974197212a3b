// The adapter line by line: every instruction text the compiler writes, the
// common hand-written forms, and the refusals. Each translated line is also
// given to nasm: the whole table must assemble for the 8086, and the lines
// whose meaning hangs on the operand syntax (memory or immediate, segment
// override, operand size) must give the machine code of that meaning.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dialect/refusal.h"
#include "scratch_dir.h"
#include "toolchain.h"
#include "vasm2nasm/translation.h"

using test_support::ProcessRun;
using test_support::ScratchDir;
using test_support::assemble_with_nasm;

namespace {

// One row of the tables below. The three checkers read different fields: expect_translations
// compares `dialect` with `nasm`, expect_machine_code assembles `nasm` and compares with `code`,
// and expect_all_assemble translates `dialect` again and looks at neither of the others.
struct LineCase {
  const char* dialect;  // as the compiler writes it, after its 8-column prefix
  // Written without the indentation, which expected_line adds. A text without a label must begin
  // with a small letter, because a capital in first place marks a labelled line.
  const char* nasm;
  // Rows that name or define a label leave this empty, as each line is assembled alone and a label
  // it names would be undefined there. Example: "mov ax, [ss:bp-200]" gives 36 for the SS
  // override, 8B 86 for the load with a word displacement, and 38 FF, which is FF38H = 65536 - 200
  // with the low byte first.
  const char* code;     // machine code in hex, or "" when not checked
};

// The compiler's instruction texts: program head and frames, register saves,
// loads, second-operand and pointer loads, stores, operators, conditions,
// statements, indexing and calls.
const LineCase COMPILER_LINES[] = {
    // head, frames, exit
    {"mov     DX,CS", "mov dx, cs", "8C CA"},
    {"add     DX,4096", "add dx, 4096", "81 C2 00 10"},
    {"mov     DS,DX", "mov ds, dx", "8E DA"},
    {"mov     SS,DX", "mov ss, dx", "8E D2"},
    {"jmp     @00002", "jmp L00002", ""},
    {"push    BP", "push bp", "55"},
    {"mov     BP,SP", "mov bp, sp", "89 E5"},
    {"sub     SP,00000", "sub sp, 0", ""},
    {"sub     SP,00012", "sub sp, 12", "83 EC 0C"},
    {"sub     SP,65520", "sub sp, 65520", "83 EC F0"},
    {"mov     SP,BP", "mov sp, bp", "89 EC"},
    {"pop     BP", "pop bp", "5D"},
    {"retn    0", "retn 0", ""},
    {"retn    6", "retn 6", "C2 06 00"},
    {"mov     AX,4C00H", "mov ax, 19456", "B8 00 4C"},
    {"int     21H", "int 33", "CD 21"},
    {"nop", "nop", "90"},
    {"call    near ptr @00007", "call L00007", ""},
    // register saves
    {"push    AX", "push ax", "50"},
    {"push    DX", "push dx", "52"},
    {"push    SI", "push si", "56"},
    {"push    DI", "push di", "57"},
    {"push    ES", "push es", "06"},
    {"pop     AX", "pop ax", "58"},
    {"pop     DX", "pop dx", "5A"},
    {"pop     SI", "pop si", "5E"},
    {"pop     DI", "pop di", "5F"},
    {"pop     ES", "pop es", "07"},
    // addresses into DX:AX
    {"xor     DX,DX", "xor dx, dx", "31 D2"},
    {"xor     AX,AX", "xor ax, ax", "31 C0"},
    {"mov     AX,offset @65535 + 0", "mov ax, L65535", ""},
    {"mov     AX,offset @65535 + 12", "mov ax, L65535+12", ""},
    {"mov     AX,10", "mov ax, 10", "B8 0A 00"},
    {"add     AX,DI", "add ax, di", "01 F8"},
    {"mov     DX,DS", "mov dx, ds", "8C DA"},
    {"add     AX,BP", "add ax, bp", "01 E8"},
    {"mov     DX,SS", "mov dx, ss", "8C D2"},
    {"mov     DX,4", "mov dx, 4", "BA 04 00"},
    {"mov     AX,BP", "mov ax, bp", "89 E8"},
    {"sub     AX,DX", "sub ax, dx", "29 D0"},
    {"mov     DX,ES", "mov dx, es", "8C C2"},
    {"mov     AX,DI", "mov ax, di", "89 F8"},
    // values into AL, AX, DX
    {"mov     AL,200", "mov al, 200", "B0 C8"},
    {"mov     AL,DS:[DI+3]", "mov al, [ds:di+3]", "3E 8A 45 03"},
    {"mov     AL,DS:[7]", "mov al, [ds:7]", "3E A0 07 00"},
    {"mov     AL,SS:[BP][DI+6]", "mov al, [ss:bp+di+6]", "36 8A 43 06"},
    {"mov     AL,SS:[BP+4]", "mov al, [ss:bp+4]", "36 8A 46 04"},
    {"mov     AL,SS:[BP][DI-6]", "mov al, [ss:bp+di-6]", "36 8A 43 FA"},
    {"mov     AL,SS:[BP-2]", "mov al, [ss:bp-2]", "36 8A 46 FE"},
    {"mov     AL,ES:[DI+3]", "mov al, [es:di+3]", "26 8A 45 03"},
    {"mov     AL,ES:[DI]", "mov al, [es:di]", "26 8A 05"},
    {"mov     AL,AH", "mov al, ah", "88 E0"},
    {"mov     AL,DL", "mov al, dl", "88 D0"},
    {"mov     AL,DH", "mov al, dh", "88 F0"},
    {"mov     AH,DL", "mov ah, dl", "88 D4"},
    {"mov     AX,300", "mov ax, 300", "B8 2C 01"},
    {"mov     AX,DS:[DI+300]", "mov ax, [ds:di+300]", "3E 8B 85 2C 01"},
    {"mov     AX,DS:[65535]", "mov ax, [ds:65535]", "3E A1 FF FF"},
    {"mov     AX,SS:[BP][DI+8]", "mov ax, [ss:bp+di+8]", "36 8B 43 08"},
    {"mov     AX,SS:[BP+8]", "mov ax, [ss:bp+8]", "36 8B 46 08"},
    {"mov     AX,SS:[BP][DI-8]", "mov ax, [ss:bp+di-8]", "36 8B 43 F8"},
    {"mov     AX,SS:[BP-200]", "mov ax, [ss:bp-200]", "36 8B 86 38 FF"},
    {"mov     AX,ES:[DI+3]", "mov ax, [es:di+3]", "26 8B 45 03"},
    {"mov     AX,ES:[DI]", "mov ax, [es:di]", "26 8B 05"},
    {"mov     AX,DX", "mov ax, dx", "89 D0"},
    {"mov     DX,DS:[DI+5]", "mov dx, [ds:di+5]", "3E 8B 55 05"},
    {"mov     DX,DS:[12]", "mov dx, [ds:12]", "3E 8B 16 0C 00"},
    {"mov     DX,SS:[BP][DI+10]", "mov dx, [ss:bp+di+10]", "36 8B 53 0A"},
    {"mov     DX,SS:[BP+10]", "mov dx, [ss:bp+10]", "36 8B 56 0A"},
    {"mov     DX,SS:[BP][DI-4]", "mov dx, [ss:bp+di-4]", "36 8B 53 FC"},
    {"mov     DX,SS:[BP-4]", "mov dx, [ss:bp-4]", "36 8B 56 FC"},
    {"mov     DX,SS:[BP-0]", "mov dx, [ss:bp]", "36 8B 56 00"},
    {"mov     DX,ES:[DI+5]", "mov dx, [es:di+5]", "26 8B 55 05"},
    {"mov     DX,ES:[DI+2]", "mov dx, [es:di+2]", "26 8B 55 02"},
    // right operands into BL, BX, CX
    {"mov     BL,5", "mov bl, 5", "B3 05"},
    {"mov     BL,AL", "mov bl, al", "88 C3"},
    {"mov     BL,DS:[DI+1]", "mov bl, [ds:di+1]", "3E 8A 5D 01"},
    {"mov     BL,DS:[1]", "mov bl, [ds:1]", "3E 8A 1E 01 00"},
    {"mov     BL,SS:[BP][DI+4]", "mov bl, [ss:bp+di+4]", "36 8A 5B 04"},
    {"mov     BL,SS:[BP+4]", "mov bl, [ss:bp+4]", "36 8A 5E 04"},
    {"mov     BL,SS:[BP][DI-4]", "mov bl, [ss:bp+di-4]", "36 8A 5B FC"},
    {"mov     BL,SS:[BP-4]", "mov bl, [ss:bp-4]", "36 8A 5E FC"},
    {"mov     BL,ES:[DI+4]", "mov bl, [es:di+4]", "26 8A 5D 04"},
    {"mov     BL,ES:[DI]", "mov bl, [es:di]", "26 8A 1D"},
    {"mov     BX,300", "mov bx, 300", "BB 2C 01"},
    {"mov     BX,AX", "mov bx, ax", "89 C3"},
    {"mov     BX,DS:[DI+2]", "mov bx, [ds:di+2]", "3E 8B 5D 02"},
    {"mov     BX,DS:[2]", "mov bx, [ds:2]", "3E 8B 1E 02 00"},
    {"mov     BX,SS:[BP][DI+6]", "mov bx, [ss:bp+di+6]", "36 8B 5B 06"},
    {"mov     BX,SS:[BP+6]", "mov bx, [ss:bp+6]", "36 8B 5E 06"},
    {"mov     BX,SS:[BP][DI-6]", "mov bx, [ss:bp+di-6]", "36 8B 5B FA"},
    {"mov     BX,SS:[BP-6]", "mov bx, [ss:bp-6]", "36 8B 5E FA"},
    {"mov     BX,ES:[DI+6]", "mov bx, [es:di+6]", "26 8B 5D 06"},
    {"mov     BX,ES:[DI]", "mov bx, [es:di]", "26 8B 1D"},
    {"mov     CX,DX", "mov cx, dx", "89 D1"},
    {"mov     CX,DS:[DI+8]", "mov cx, [ds:di+8]", "3E 8B 4D 08"},
    {"mov     CX,DS:[8]", "mov cx, [ds:8]", "3E 8B 0E 08 00"},
    {"mov     CX,ES:[DI+8]", "mov cx, [es:di+8]", "26 8B 4D 08"},
    {"mov     CX,ES:[DI+2]", "mov cx, [es:di+2]", "26 8B 4D 02"},
    // pointers into ES:DI
    {"mov     ES,DX", "mov es, dx", "8E C2"},
    {"mov     DI,AX", "mov di, ax", "89 C7"},
    {"les     DI,DS:[DI+4]", "les di, [ds:di+4]", "3E C4 7D 04"},
    {"les     DI,DS:[4]", "les di, [ds:4]", "3E C4 3E 04 00"},
    {"les     DI,SS:[BP][DI+6]", "les di, [ss:bp+di+6]", "36 C4 7B 06"},
    {"les     DI,SS:[BP+6]", "les di, [ss:bp+6]", "36 C4 7E 06"},
    {"les     DI,SS:[BP][DI-8]", "les di, [ss:bp+di-8]", "36 C4 7B F8"},
    {"les     DI,SS:[BP-8]", "les di, [ss:bp-8]", "36 C4 7E F8"},
    {"les     DI,ES:[DI+4]", "les di, [es:di+4]", "26 C4 7D 04"},
    {"les     DI,ES:[DI]", "les di, [es:di]", "26 C4 3D"},
    // stores
    {"mov     DS:[DI+5],AL", "mov [ds:di+5], al", "3E 88 45 05"},
    {"mov     DS:[0],AL", "mov [ds:0], al", "3E A2 00 00"},
    {"mov     SS:[BP][DI+4],AL", "mov [ss:bp+di+4], al", "36 88 43 04"},
    {"mov     SS:[BP+4],AL", "mov [ss:bp+4], al", "36 88 46 04"},
    {"mov     SS:[BP][DI-6],AL", "mov [ss:bp+di-6], al", "36 88 43 FA"},
    {"mov     SS:[BP-2],AL", "mov [ss:bp-2], al", "36 88 46 FE"},
    {"mov     ES:[DI+1],AL", "mov [es:di+1], al", "26 88 45 01"},
    {"mov     ES:[DI],AL", "mov [es:di], al", "26 88 05"},
    {"mov     DS:[DI+5],AX", "mov [ds:di+5], ax", "3E 89 45 05"},
    {"mov     DS:[7],AX", "mov [ds:7], ax", "3E A3 07 00"},
    {"mov     SS:[BP][DI+4],AX", "mov [ss:bp+di+4], ax", "36 89 43 04"},
    {"mov     SS:[BP+4],AX", "mov [ss:bp+4], ax", "36 89 46 04"},
    {"mov     SS:[BP][DI-6],AX", "mov [ss:bp+di-6], ax", "36 89 43 FA"},
    {"mov     SS:[BP-2],AX", "mov [ss:bp-2], ax", "36 89 46 FE"},
    {"mov     ES:[DI+2],AX", "mov [es:di+2], ax", "26 89 45 02"},
    {"mov     ES:[DI],AX", "mov [es:di], ax", "26 89 05"},
    {"mov     ES:[DI],  AX", "mov [es:di], ax", "26 89 05"},
    {"mov     DS:[DI+7],DX", "mov [ds:di+7], dx", "3E 89 55 07"},
    {"mov     DS:[9],DX", "mov [ds:9], dx", "3E 89 16 09 00"},
    {"mov     SS:[BP][DI+6],DX", "mov [ss:bp+di+6], dx", "36 89 53 06"},
    {"mov     SS:[BP+6],DX", "mov [ss:bp+6], dx", "36 89 56 06"},
    {"mov     SS:[BP][DI-4],DX", "mov [ss:bp+di-4], dx", "36 89 53 FC"},
    {"mov     SS:[BP-4],DX", "mov [ss:bp-4], dx", "36 89 56 FC"},
    {"mov     ES:[DI+4],DX", "mov [es:di+4], dx", "26 89 55 04"},
    {"mov     ES:[DI+2],DX", "mov [es:di+2], dx", "26 89 55 02"},
    // operators
    {"or      AL,BL", "or al, bl", "08 D8"},
    {"or      AX,BX", "or ax, bx", "09 D8"},
    {"xor     AL,BL", "xor al, bl", "30 D8"},
    {"xor     AX,BX", "xor ax, bx", "31 D8"},
    {"and     AL,BL", "and al, bl", "20 D8"},
    {"and     AX,BX", "and ax, bx", "21 D8"},
    {"add     AL,BL", "add al, bl", "00 D8"},
    {"add     AX,BX", "add ax, bx", "01 D8"},
    {"sub     AL,BL", "sub al, bl", "28 D8"},
    {"sub     AX,BX", "sub ax, bx", "29 D8"},
    {"mul     BL", "mul bl", "F6 E3"},
    {"mul     BX", "mul bx", "F7 E3"},
    {"xor     AH,AH", "xor ah, ah", "30 E4"},
    {"div     BL", "div bl", "F6 F3"},
    {"div     BX", "div bx", "F7 F3"},
    {"xor     CL,CL", "xor cl, cl", "30 C9"},
    {"cmp     AL,BL", "cmp al, bl", "38 D8"},
    {"cmp     AX,BX", "cmp ax, bx", "39 D8"},
    {"jae     @00012", "jae L00012", ""},
    {"ja      @00012", "ja L00012", ""},
    {"jne     @00012", "jne L00012", ""},
    {"je      @00012", "je L00012", ""},
    {"jb      @00012", "jb L00012", ""},
    {"jbe     @00012", "jbe L00012", ""},
    {"mov     CL,1", "mov cl, 1", "B1 01"},
    {"mov     AL,CL", "mov al, cl", "88 C8"},
    // "!", NULL comparisons, conditions, inc and dec
    {"xor     AL,1", "xor al, 1", "34 01"},
    {"not     AL", "not al", "F6 D0"},
    {"not     AX", "not ax", "F7 D0"},
    {"or      DX,AX", "or dx, ax", "09 C2"},
    {"jnz     @00040", "jnz L00040", ""},
    {"jz      @00040", "jz L00040", ""},
    {"or      AL,AL", "or al, al", "08 C0"},
    {"inc     AL", "inc al", "FE C0"},
    {"dec     AL", "dec al", "FE C8"},
    {"inc     AX", "inc ax", "40"},
    {"dec     AX", "dec ax", "48"},
    // indices and calls
    {"xor     BH,BH", "xor bh, bh", "30 FF"},
    {"mov     SI,BX", "mov si, bx", "89 DE"},
    {"mul     SI", "mul si", "F7 E6"},
    {"mov     SI,AX", "mov si, ax", "89 C6"},
    {"shl     SI,1", "shl si, 1", "D1 E6"},
    {"mov     DI,SI", "mov di, si", "89 F7"},
    {"add     DI,SI", "add di, si", "01 F7"},
    {"shl     BX,1", "shl bx, 1", "D1 E3"},
    {"add     DI,BX", "add di, bx", "01 DF"},
    // data and labels
    {"db      \"Hi\",0", "db 72, 105, 0", "48 69 00"},
    {"", "", ""},
};

// Forms that hand-written "asm" lines commonly use.
const LineCase HAND_WRITTEN_LINES[] = {
    {"mov dl,ss:[bp+4]", "mov dl, [ss:bp+4]", "36 8A 56 04"},
    {"mov     AH,09H", "mov ah, 9", "B4 09"},
    {"mov     AX,0FFFFh", "mov ax, 65535", "B8 FF FF"},
    {"mov     AL,-1", "mov al, 255", "B0 FF"},
    {"mov     DL,'A'", "mov dl, 65", "B2 41"},
    {"mov     CL,1010B", "mov cl, 10", "B1 0A"},
    {"mov     byte ptr DS:[5],3", "mov byte [ds:5], 3", "3E C6 06 05 00 03"},
    {"mov     word ptr ES:[DI+2],1000", "mov word [es:di+2], 1000", "26 C7 45 02 E8 03"},
    {"add     word ptr SS:[BP-2],1", "add word [ss:bp-2], 1", "36 83 46 FE 01"},
    {"cmp     byte ptr [BX],0", "cmp byte [bx], 0", "80 3F 00"},
    {"inc     word ptr SS:[BP-2]", "inc word [ss:bp-2]", "36 FF 46 FE"},
    {"mov     AX,[BX+SI+4]", "mov ax, [bx+si+4]", "8B 40 04"},
    {"mov     AL,[BP]", "mov al, [bp]", "8A 46 00"},
    {"mov     AX,CS:[BX]", "mov ax, [cs:bx]", "2E 8B 07"},
    {"lds     DX,SS:[BP+4]", "lds dx, [ss:bp+4]", "36 C5 56 04"},
    {"lea     SI,[BX+DI+2]", "lea si, [bx+di+2]", "8D 71 02"},
    {"push    DS", "push ds", "1E"},
    {"pop     DS", "pop ds", "1F"},
    {"push    word ptr SS:[BP+4]", "push word [ss:bp+4]", "36 FF 76 04"},
    {"push    SS:[BP+4]", "push word [ss:bp+4]", "36 FF 76 04"},
    {"xchg    AX,BX", "xchg ax, bx", ""},
    {"shr     AX,CL", "shr ax, cl", "D3 E8"},
    {"rcl     byte ptr [SI],1", "rcl byte [si], 1", "D0 14"},
    {"test    AL,80H", "test al, 128", "A8 80"},
    {"in      AL,DX", "in al, dx", "EC"},
    {"out     60H,AL", "out 96, al", "E6 60"},
    {"rep     movsb", "rep movsb", "F3 A4"},
    {"cld", "cld", "FC"},
    {"xlat", "xlatb", "D7"},
    {"int     20H", "int 32", "CD 20"},
    {"ret", "ret", "C3"},
    {"jc      done", "jc U_DONE", ""},
    {"jmp     short @00003", "jmp short L00003", ""},
    {"jmp     BX", "jmp bx", "FF E3"},
    {"call    word ptr DS:[6]", "call word [ds:6]", "3E FF 16 06 00"},
    {"loop    again", "loop U_AGAIN", ""},
    {"done:   mov AH,4CH  ; leave", "U_DONE: mov ah, 76", ""},
    {"@00003: ", "L00003:", ""},
    {"db      'It''s',13,10,'$'", "db 73, 116, 39, 115, 13, 10, 36", "49 74 27 73 0D 0A 24"},
    {"dw      1234H,@00003", "dw 4660, L00003", ""},
};

// A line that translate_line must refuse, written like LineCase::dialect without its prefix, and a
// piece of the message that tells this refusal from the others.
struct RefusedCase {
  const char* line;
  // Matched as a substring with its case, so the wording around it may change without touching the
  // table.
  const char* reason_part;
};

// Several rows sit next to a form that is accepted: 65536 is one more than the largest word, and
// -129 is one below the smallest signed byte, while -1 is taken above and becomes 255. The last
// row is refused only because the line stands alone; translate_program accepts the same directive.
const RefusedCase REFUSED_LINES[] = {
    {"mov     DS:[5],3", "operand size unknown"},
    {"inc     SS:[BP-2]", "operand size unknown"},
    {"shl     ES:[DI],1", "operand size unknown"},
    {"mov     AL,300", "does not fit in a byte"},
    {"mov     AL,-129", "does not fit in a byte"},
    {"mov     AX,65536", "does not fit in a word"},
    {"mov     AX,BL", "registers of different sizes"},
    {"mov     byte ptr DS:[5],AX", "does not match the register"},
    {"mov     DS:[5],ES:[6]", "two memory operands"},
    {"mov     AX,DS:5", "needs a bracketed address"},
    {"mov     AX,[AX]", "cannot address memory"},
    {"mov     AX,[BX+BP]", "two base registers"},
    {"mov     AX,[SI+DI]", "two index registers"},
    {"mov     AX,[BX-SI]", "cannot be subtracted"},
    {"mov     AX,4[BX]", "a number before an address"},
    {"mov     AX,data", "only allowed as a jump or call target"},
    {"mov     AL,offset @65535", "does not fit in a byte"},
    {"mov     DS,5", "segment registers move only"},
    {"mov     CS,AX", "CS cannot be loaded"},
    {"add     DS,AX", "segment registers can only be moved"},
    {"shl     AX,2", "shifts by 1 or by CL"},
    {"push    5", "cannot push a constant"},
    {"pop     CS", "CS cannot be popped"},
    {"push    AL", "takes word registers"},
    {"jmp     far ptr somewhere", "far jumps"},
    {"call    dword ptr [BX]", "far jumps and calls"},
    {"jae     near ptr @00001", "only short conditional jumps"},
    {"jmp     @0001", "five digits"},
    {"jmp     AX,BX", "expected 1 operand"},
    {"nop     AX", "expected 0 operands"},
    {"mov     AX,$", "unexpected character"},
    {"mov     AX,12G", "bad number"},
    {"mov     AL,'AB'", "one character in quotes"},
    {"les     DI,AX", "needs a memory operand"},
    {"les     DI,byte ptr [BX]", "does not fit les"},
    {"in      BL,DX", "transfers AL or AX"},
    {"rep     add AX,BX", "string instruction"},
    {"int     300", "does not fit in a byte"},
    {"frobnicate AX", "unknown instruction"},
    {"proc    near", "unknown instruction"},
    {"db      \"open", "unterminated quote"},
    {"db      300", "does not fit in a byte"},
    {"db      DS:[5]", "strings and constants"},
    {"mov     AX,", "empty operand"},
    {"org     100H", "needs the whole program"},
};

// The eight blanks fill the columns that a compiler label such as "@00001: " takes: the sign, five
// digits, the colon and a blank. Rows that carry a label of their own get the blanks as well, so
// they also check that a label is found behind leading blanks.
std::string with_prefix(const char* text) { return std::string("        ") + text; }

// Reads hex pairs parted by blanks, so "B8 00 4C" becomes the three bytes 184, 0 and 76. An empty
// string gives no bytes. A group that does not start with a hex digit makes std::stoul throw, and
// one above FF would silently lose its upper bits in the cast.
std::vector<uint8_t> bytes_of_hex(const std::string& hex) {
  std::vector<uint8_t> bytes;
  std::istringstream in(hex);
  std::string byte;
  while (in >> byte) bytes.push_back(static_cast<uint8_t>(std::stoul(byte, nullptr, 16)));
  return bytes;
}

// The expected output line: a labelled line (its nasm text starts with the
// label, in capitals) as it is, any other indented by eight blanks.
std::string expected_line(const char* nasm) {
  std::string text = nasm;
  // The capital is enough to know a label, since translated labels begin with L or U_ and the
  // instructions in the tables are in small letters. "U_DONE: mov ah, 76" stays as it is and "nop"
  // gets its indentation. The empty text stays empty because a blank line is translated to
  // nothing, not to eight blanks.
  if (text.empty() || (text[0] >= 'A' && text[0] <= 'Z')) return text;
  return "        " + text;
}

// Compares the text of each row and goes on after a mismatch, so one run reports every row that
// differs. Nothing here starts nasm.
void expect_translations(const LineCase* cases, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    // Names the row in each failure reported before the end of this turn of the loop; the
    // assertion's own line is the same for the whole table.
    SCOPED_TRACE(cases[i].dialect);
    // Without the catch, the first refused row would leave the function as an exception and the
    // rows after it would go unchecked.
    try {
      EXPECT_EQ(translate_line(with_prefix(cases[i].dialect)), expected_line(cases[i].nasm));
    } catch (const Refusal& refusal) {
      ADD_FAILURE() << "refused: " << refusal.what();
    }
  }
}

// Assembles the expected nasm text, not the output of translate_line. The bytes therefore speak
// for the adapter only together with expect_translations, which shows that the two texts are
// equal; a table must be run through both.
void expect_machine_code(const LineCase* cases, size_t count) {
  // One directory serves all rows. Each call overwrites the files of the last one, and `binary` is
  // emptied on failure, so no bytes pass from one row to the next.
  ScratchDir dir;
  for (size_t i = 0; i < count; ++i) {
    // An empty `code` means not checked, rather than that no bytes are expected.
    if (std::string(cases[i].code).empty()) continue;
    SCOPED_TRACE(cases[i].dialect);
    std::string binary;
    // "cpu 8086" makes nasm reject instructions of later processors, and "bits 16" fixes the
    // operand and address size on which the encodings depend. The three directives emit no bytes,
    // so the output is the code of the one line.
    ProcessRun nasm =
        assemble_with_nasm(dir.path(), std::string("bits 16\ncpu 8086\norg 0x100\n") + cases[i].nasm + "\n", binary);
    // A failed ASSERT returns from this function only: the remaining rows are skipped, but the
    // calling test goes on with its next statement.
    ASSERT_EQ(nasm.status, 0) << nasm.err;
    std::vector<uint8_t> expected = bytes_of_hex(cases[i].code);
    // Both sides are vectors of uint8_t, so bytes from 80H up compare by value even where char is
    // signed, and a mismatch is printed as numbers. The whole output is compared, so an extra or
    // missing prefix fails too: "mov al, [ds:di+3]" must keep its 3E although DS is the default
    // segment there.
    EXPECT_EQ(std::vector<uint8_t>(binary.begin(), binary.end()), expected);
  }
}

// All lines in one program, with every label they name and do not define
// defined after them.
void expect_all_assemble(const LineCase* cases, size_t count) {
  // Joining the rows lets nasm see the lines that expect_machine_code skips, above all the jumps
  // and calls. The program is only assembled, never run, so the order of its instructions has no
  // meaning.
  std::string source = "bits 16\ncpu 8086\norg 0x100\n";
  // `defined` collects labels that stand at the start of a line, `named` those used as operands.
  // Their difference is what has to be added at the end.
  std::set<std::string> defined, named;
  for (size_t i = 0; i < count; ++i) {
    // There is no catch here: a refused row leaves the function as an exception and ends the test.
    std::string text = translate_line(with_prefix(cases[i].dialect));
    // Only a labelled line starts without a blank, so the text up to the colon is the label:
    // "U_DONE: mov ah, 76" gives "U_DONE".
    if (!text.empty() && text[0] != ' ') defined.insert(text.substr(0, text.find(':')));
    // The blank in front limits the search to operands, since a label being defined stands in the
    // first column. Instructions and registers are in small letters and quoted text has become
    // numbers, so neither can look like a label.
    for (const char* prefix : {" L", " U_"}) {
      std::string::size_type at = text.find(prefix);
      // The name runs from behind the blank to the next blank, comma or plus. In "        mov ax,
      // L65535+12" the blank is at 15 and the plus at 22, so 22 - 15 - 1 = 6 characters give
      // "L65535". When the name ends the line, the search gives npos, the count becomes huge and
      // substr stops at the end of the text. One label of each prefix is taken per line, so a row
      // naming two of the same kind would leave the second out.
      if (at != std::string::npos) named.insert(text.substr(at + 1, text.find_first_of(" ,+", at + 1) - at - 1));
    }
    source += text + "\n";
  }
  // The set holds a label once however many rows name it, which matters because nasm rejects a
  // second definition: six conditional jumps share L00012. Labels defined by a row, such as
  // L00003, are left out for the same reason. The additions follow the last row, so "loop U_AGAIN"
  // must stay near the end of its table: a loop reaches at most 127 bytes forward.
  for (const std::string& label : named)
    if (!defined.count(label)) source += label + ": nop\n";
  ScratchDir dir;
  std::string binary;
  ProcessRun nasm = assemble_with_nasm(dir.path(), source, binary);
  // The source is printed along with the messages because nasm counts lines in this generated
  // text, which exists nowhere else once the scratch directory is gone.
  EXPECT_EQ(nasm.status, 0) << nasm.err << "\n" << source;
}

}  // namespace

TEST(AdapterLines, CompilerInstructionTexts) {
  expect_translations(COMPILER_LINES, std::size(COMPILER_LINES));
}

// Rows with an empty `code` are passed over here; the next test at least has them assembled.
TEST(AdapterLines, CompilerInstructionsKeepMeaning) {
  expect_machine_code(COMPILER_LINES, std::size(COMPILER_LINES));
}

TEST(AdapterLines, CompilerInstructionsAssembleFor8086) {
  expect_all_assemble(COMPILER_LINES, std::size(COMPILER_LINES));
}

// The three checks run in this order in one test. A mismatch in one does not keep the next from
// running, but a refusal thrown by the last ends the test.
TEST(AdapterLines, HandWrittenForms) {
  expect_translations(HAND_WRITTEN_LINES, std::size(HAND_WRITTEN_LINES));
  expect_machine_code(HAND_WRITTEN_LINES, std::size(HAND_WRITTEN_LINES));
  expect_all_assemble(HAND_WRITTEN_LINES, std::size(HAND_WRITTEN_LINES));
}

// These lines go in without with_prefix, so the label stands in the first column as the compiler
// writes it.
TEST(AdapterLines, CompilerAndHandWrittenLabels) {
  EXPECT_EQ(translate_line("@00001: mov     DX,CS"), "L00001: mov dx, cs");
  EXPECT_EQ(translate_line("@65535: db      \"\",0"), "L65535: db 0");
  // Definition and use differ in case and must still meet. The adapter turns both into capitals,
  // because nasm tells labels apart by case and would otherwise report "again" as undefined.
  EXPECT_EQ(translate_line("Again:  jmp again"), "U_AGAIN: jmp U_AGAIN");
  EXPECT_EQ(translate_line("        "), "");
}

// A row passes only if translate_line throws a Refusal whose message holds the expected piece.
// Being refused for another reason is a failure as well.
TEST(AdapterLines, RefusalsGiveTheReason) {
  for (const RefusedCase& c : REFUSED_LINES) {
    SCOPED_TRACE(c.line);
    try {
      std::string text = translate_line(with_prefix(c.line));
      // Reached only when nothing was thrown. The text is kept so that the failure can show what
      // the adapter made of a line it should have refused.
      ADD_FAILURE() << "translated as \"" << text << "\"";
    } catch (const Refusal& refusal) {
      EXPECT_NE(std::string(refusal.what()).find(c.reason_part), std::string::npos) << refusal.what();
    }
  }
}
