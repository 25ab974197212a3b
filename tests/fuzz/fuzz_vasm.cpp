// libFuzzer target: vasm against vasm2nasm + nasm. The input bytes choose a
// program: lines of instructions from the adapter's table with operands
// fitting their form now and then replaced by any operand (registers,
// memory with every size, override and address shape, constants in every
// radix, label offsets, jump targets with and without "short" or "near
// ptr"), labels before them, data, and runs of bytes that put targets out
// of a short jump's reach. vasm and nasm (run as a process on
// vasm2nasm's text) must give the same image, or both refuse.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dialect/instructions.h"
#include "vasm/assembler.h"
#include "vasm2nasm/translation.h"

// POSIX has the program declare this itself; nasm_image passes it on so that nasm inherits the
// environment.
extern char** environ;

namespace {

// ---- choices from the input ------------------------------------------------------

class Choices {
 public:
  // Keeps the pointer without copying, so the input must outlive the object.
  Choices(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool exhausted() const { return pos_ >= size_; }
  // Past the end it gives 0 forever, so a line begun with the last byte can still be finished,
  // from the first entry of each list.
  unsigned next() { return pos_ < size_ ? data_[pos_++] : 0; }
  // One byte is drawn per choice, so values from 256 up are out of reach; n must not be 0.
  unsigned below(unsigned n) { return next() % n; }
  template <typename T, size_t N>
  const T& pick(const T (&items)[N]) { return items[below(N)]; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

const char* const REGISTERS[] = {"AL", "CL", "DL", "BL", "AH", "CH", "DH", "BH", "AX", "CX",
                                 "DX", "BX", "SP", "BP", "SI", "DI", "ES", "CS", "SS", "DS"};
// Values on both sides of the byte and word limits, such as 255 and 256 or -128 and -129, where
// the two assemblers could differ on what still fits.
const char* const NUMBERS[] = {"0", "1", "2", "5", "127", "128", "255", "256", "300", "32767", "32768",
                               "65535", "65536", "0FFh", "80H", "7FH", "0FF80H", "1010B", "17O", "12Q",
                               "99D", "-1", "-128", "-129", "-32768", "-32769", "'A'", "'''"};
// A program may use one it never defines, or define one twice; the assemblers must then agree on
// that too. @00000 is left out because program_of defines it itself.
const char* const LABELS[] = {"@00001", "@00002", "@00003", "@00004", "done", "@00009"};
const char* const STRING_INSTRUCTIONS[] = {"movsb", "movsw", "cmpsb", "cmpsw", "scasb", "scasw", "lodsb", "stosw"};

std::string register_operand(Choices& in) { return in.pick(REGISTERS); }

std::string memory_operand(Choices& in) {
  // The repeated empty entries, here and in the lists below, make the plain form likelier: two in
  // five operands have no size.
  static const char* const SIZES[] = {"", "", "byte ptr ", "word ptr ", "dword ptr "};
  static const char* const SEGMENTS[] = {"", "", "ES:", "CS:", "SS:", "DS:"};
  static const char* const BASES[] = {"", "BX", "BP"};
  static const char* const INDICES[] = {"", "SI", "DI"};
  static const char* const DISPLACEMENTS[] = {"", "", "+0", "+4", "-6", "+127", "+128", "-128", "-129",
                                              "+300", "+65535", "-32768", "+0FFFFH"};
  std::string base = in.pick(BASES), index = in.pick(INDICES), displacement = in.pick(DISPLACEMENTS);
  std::string inside;
  // With no register the address is a plain number, such as "[300]", and the displacement already
  // drawn is dropped.
  if (base.empty() && index.empty()) {
    inside = "[" + std::string(in.pick(NUMBERS)) + "]";
  } else if (!base.empty() && !index.empty() && in.below(2)) {
    // The same address in two spellings: BX, SI and +4 give "[BX][SI+4]" here and "[BX+SI+4]"
    // below.
    inside = "[" + base + "][" + index + displacement + "]";
  } else {
    inside = "[" + base + (base.empty() || index.empty() ? "" : "+") + index + displacement + "]";
  }
  return std::string(in.pick(SIZES)) + in.pick(SEGMENTS) + inside;
}

std::string immediate_operand(Choices& in) {
  // One in five is a label's offset, with sums that may run past 16 bits or below zero.
  if (in.below(5) == 0) {
    static const char* const ADDED[] = {"", " + 0", " + 3", " - 2", " + 65535", " - 300"};
    return "offset " + std::string(in.pick(LABELS)) + in.pick(ADDED);
  }
  return in.pick(NUMBERS);
}

std::string target_operand(Choices& in) {
  static const char* const QUALIFIERS[] = {"", "", "", "short ", "near ptr "};
  return std::string(in.pick(QUALIFIERS)) + in.pick(LABELS);
}

std::string any_operand(Choices& in) {
  switch (in.below(4)) {
    case 0: return register_operand(in);
    case 1: return memory_operand(in);
    case 2: return immediate_operand(in);
    default: return target_operand(in);
  }
}

std::string register_or_memory(Choices& in) { return in.below(2) ? register_operand(in) : memory_operand(in); }

std::string source_operand(Choices& in) {
  switch (in.below(3)) {
    case 0: return register_operand(in);
    case 1: return memory_operand(in);
    default: return immediate_operand(in);
  }
}

// Operands that fit the form; any operand in their place one time in eight.
std::vector<std::string> operands_for(Form form, Choices& in) {
  std::vector<std::string> ops;
  switch (form) {
    case Form::NO_OPERANDS: break;
    case Form::RETURN:
      if (in.below(2)) ops = {in.pick(NUMBERS)};
      break;
    case Form::ARITHMETIC:
    case Form::MOVE:
    case Form::TEST:
    case Form::EXCHANGE: ops = {register_or_memory(in), source_operand(in)}; break;
    case Form::ADDRESS_LOAD: ops = {register_operand(in), memory_operand(in)}; break;
    case Form::UNARY:
    case Form::PUSH:
    case Form::POP: ops = {register_or_memory(in)}; break;
    case Form::SHIFT: ops = {register_or_memory(in), in.below(2) ? "1" : "CL"}; break;
    case Form::INTERRUPT: ops = {in.pick(NUMBERS)}; break;
    case Form::JUMP:
    case Form::CALL: ops = {in.below(4) ? target_operand(in) : register_or_memory(in)}; break;
    case Form::BRANCH: ops = {target_operand(in)}; break;
    case Form::PORT_IN: ops = {in.below(2) ? "AL" : "AX", in.below(2) ? "DX" : in.pick(NUMBERS)}; break;
    case Form::PORT_OUT: ops = {in.below(2) ? "DX" : in.pick(NUMBERS), in.below(2) ? "AL" : "AX"}; break;
    case Form::PREFIX: ops = {in.pick(STRING_INSTRUCTIONS)}; break;
  }
  // Replacing works on operands already there, so their number still fits the form. Once the input
  // has run out, below(8) is 0 each time and every operand becomes AL.
  for (std::string& op : ops)
    if (in.below(8) == 0) op = any_operand(in);
  return ops;
}

std::string instruction_line(Choices& in) {
  const auto& forms = instruction_forms();
  // The byte picks by position in the table, so a change to the table can give a saved input
  // another program.
  auto entry = std::next(forms.begin(), static_cast<long>(in.below(static_cast<unsigned>(forms.size()))));
  std::vector<std::string> ops = operands_for(entry->second, in);
  std::string line = entry->first;
  for (size_t i = 0; i < ops.size(); ++i) line += (i ? "," : " ") + ops[i];
  return line;
}

// A run of zero bytes long enough, now and then, to put a label out of a
// short jump's reach.
std::string padding_line(Choices& in) {
  // Gives 1 to 160 bytes. Drawing 3 and 7 makes 1 + 120 + 7 = 128, one more than a short forward
  // jump can span.
  unsigned count = 1 + in.below(4) * 40 + in.below(40);
  std::string line = "db 0";
  for (unsigned i = 1; i < count; ++i) line += ",0";
  return line;
}

std::string data_line(Choices& in) {
  // The doubled quote stands inside a string, which both assemblers must read alike.
  if (in.below(2)) return "db 'It''s'," + std::string(in.pick(NUMBERS));
  return "dw " + std::string(in.pick(LABELS)) + "," + in.pick(NUMBERS);
}

// Puts up to 24 chosen lines into a fixed frame. The end of the input is tested only between
// lines, so the last one is completed with zeros, and an empty input gives the frame alone.
std::string program_of(Choices& in) {
  std::string program = "code segment\r\nassume CS:code\r\norg 100H\r\n@00000: nop\r\n";
  for (int lines = 0; lines < 24 && !in.exhausted(); ++lines) {
    std::string line;
    if (in.below(4) == 0) line = std::string(in.pick(LABELS)) + ": ";
    // Of 16 kinds, one is padding, one is data and the other 14 are instructions.
    unsigned kind = in.below(16);
    if (kind == 0) line += padding_line(in);
    else if (kind == 1) line += data_line(in);
    else line += instruction_line(in);
    program += line + "\r\n";
  }
  return program + "code ends\r\nend @00000\r\n";
}

// ---- nasm as a process ------------------------------------------------------------

std::filesystem::path work_directory;

// Runs at exit, where an exception would end the process, hence the overload that takes an error
// code.
void remove_work_directory() {
  std::error_code ignored;
  std::filesystem::remove_all(work_directory, ignored);
}

// The image nasm makes of `nasm_text`, or false when nasm refuses.
bool nasm_image(const std::string& nasm_text, std::string& image) {
  const std::string source = (work_directory / "f.nasm").string();
  const std::string output = (work_directory / "f.com").string();
  // The temporary stream is closed at the end of this statement, so the text is complete on disk
  // before nasm starts.
  std::ofstream(source, std::ios::binary) << nasm_text;
  // The file name is the same for every input, so an earlier image must not be there to be read as
  // this one's.
  std::filesystem::remove(output);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const char* nasm = NASM_PATH;
  // With -w+error a mere warning, such as for a value too large for a byte, makes nasm fail and
  // counts as a refusal.
  std::vector<std::string> args = {nasm, "-f", "bin", "-w+error", "-o", output, source};
  std::vector<char*> argv;
  // These pointers lead into the strings of `args`, which must stay unchanged until the spawn; the
  // null after them ends the list.
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid;
  int spawned = posix_spawn(&pid, nasm, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Stops the fuzzer, because a nasm that cannot run would otherwise look like one that refuses
  // every program.
  if (spawned != 0) {
    std::fprintf(stderr, "vasm fuzz: cannot run %s\n", nasm);
    std::abort();
  }
  // libFuzzer's timer interrupts the wait now and then.
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      std::perror("vasm fuzz: waitpid");
      std::abort();
    }
  }
  // A nasm killed by a signal also counts as refusing. `image` is then left as it was.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  std::ifstream in(output, std::ios::binary);
  image.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// Prints the whole program, since the input bytes do not show it; the abort makes libFuzzer keep
// the input.
[[noreturn]] void report(const std::string& what, const std::string& program) {
  std::fprintf(stderr, "vasm fuzz finding: %s\n---- program\n%s", what.c_str(), program.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string pattern = (std::filesystem::temp_directory_path() / "vasm-fuzz.XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    std::perror("vasm fuzz: mkdtemp");
    std::abort();
  }
  // mkdtemp has replaced the X's in `pattern` itself, so it now holds the real name.
  work_directory = pattern;
  std::atexit(remove_work_directory);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Choices choices(data, size);
  const std::string program = program_of(choices);
  const Assembly assembly = assemble_program(program);
  const ProgramTranslation translation = translate_program(program, "FUZZ.ASM");
  // A refusal by the adapter leaves no text for nasm, so the two refusals are compared and the
  // input ends here.
  if (translation.refused) {
    if (!assembly.refused) report("vasm2nasm refuses, vasm assembles", program);
    // vasm reads with the adapter's checks and adds refusals of its own for
    // what nasm would refuse, so it stops at the adapter's line or before.
    const RefusedLine& ours = *assembly.refused;
    const RefusedLine& adapters = *translation.refused;
    if (ours.line > adapters.line || (ours.line == adapters.line && ours.reason != adapters.reason))
      report("vasm refuses " + std::to_string(ours.line) + ": " + ours.reason + "; vasm2nasm refuses " +
                 std::to_string(adapters.line) + ": " + adapters.reason,
             program);
    return 0;
  }
  std::string image;
  const bool nasm_assembles = nasm_image(translation.nasm, image);
  // When both refuse, nothing more is compared, as nasm's reason is not read.
  if (nasm_assembles && assembly.refused) report("nasm assembles, vasm refuses: " + assembly.refused->reason, program);
  if (!nasm_assembles && !assembly.refused) report("nasm refuses, vasm assembles", program);
  if (nasm_assembles && assembly.image != image) report("the images differ", program);
  return 0;
}
