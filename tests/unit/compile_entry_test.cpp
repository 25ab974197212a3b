// compile(): the outcome as data, and what an observer is told.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "compile.h"
#include "front/reader_state.h"
#include "text/cp866.h"

namespace fs = std::filesystem;

namespace {

// Runs whole compilations inside the test process and compares what compile() returns, what it
// writes to disk and what it tells an observer. compile_source puts a source into a temporary
// directory, compiles it and hands back the result, whose output_path the tests read through
// read_bytes. RecordingObserver turns declarations and body events into text, so that one
// comparison covers both their content and their order. The later tests mostly set one run against
// another: repeated, on several threads, from memory instead of a file, and with a console sink.
std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Only text closed by CR LF counts as a line; a tail without it is dropped, so "a\r\nb" gives just
// "a". Index i holds output line i + 1.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

std::string type_text(const ObservedType& type) {
  // The order is name/reference level/size, then the dimensions. The size is that of the whole
  // variable: table[2][4] of 5-byte pairs reads "pair/0/40[2][4]", while a reference counts 4
  // bytes at level 1 and level 2 alike.
  std::string text = std::string(type.type_name) + "/" + std::to_string(type.ref_level) + "/" +
                     std::to_string(type.size);
  for (uint16_t count : type.dimensions) text += "[" + std::to_string(count) + "]";
  return text;
}

std::string variable_text(const ObservedVariable& v) {
  return std::string(v.name) + ":" + type_text(v.type) + "@" + std::to_string(v.offset) + " line " +
         std::to_string(v.source_line);
}

// Every event as one line of text, in the order told.
struct RecordingObserver : CompileObserver {
  std::vector<std::pair<uint32_t, uint64_t>> lines;  // (asm line, source line)
  // Each event becomes text during the call, so nothing here depends on the observed objects once
  // the call returns.
  std::vector<std::string> events;

  void line_written(uint32_t asm_line, uint64_t source_line) override { lines.emplace_back(asm_line, source_line); }
  void structure_declared(const ObservedStructure& s) override {
    std::string text = "struct " + std::string(s.name) + " #" + std::to_string(s.type) + " size " +
                       std::to_string(s.size) + " line " + std::to_string(s.source_line);
    for (const ObservedField& f : s.fields) {
      // "+2s0" at the end of a field means offset 2 in section 0; offsets start again at 0 in each
      // section.
      text += " " + std::string(f.name) + ":" + type_text(f.type) + "+" + std::to_string(f.offset) + "s" +
              std::to_string(f.section);
    }
    events.push_back(text);
  }
  void global_declared(const ObservedVariable& v) override { events.push_back("global " + variable_text(v)); }
  void body_begun(const ObservedBody& b) override {
    std::string text = std::string(b.kind == BodyKind::MAIN_PROGRAM ? "main" : "function ") + std::string(b.name) +
                       " line " + std::to_string(b.source_line) + " label " + std::to_string(b.label) +
                       " result " + type_text(b.result);
    for (const ObservedVariable& p : b.parameters) text += " (" + variable_text(p) + ")";
    events.push_back(text);
  }
  void local_declared(const ObservedVariable& v) override { events.push_back("local " + variable_text(v)); }
  void scope_closed(uint16_t locals_in_scope) override {
    events.push_back("scope " + std::to_string(locals_in_scope));
  }
  void body_ended(const ObservedBodyEnd& e) override {
    events.push_back("end frame " + std::to_string(e.frame_size) + " line " + std::to_string(e.source_line));
  }
};

class CompileEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's files.
    // Tests within one process share the path one after another, which works because TearDown
    // removes it.
    directory_ = fs::temp_directory_path() / ("compile_entry_" + std::to_string(getpid()));
    fs::create_directories(directory_);
  }
  void TearDown() override { fs::remove_all(directory_); }

  // Writes NAME.VLD and compiles "DIR/name".
  CompileResult compile_source(const std::string& name, const std::string& source,
                               CompileObserver* observer = nullptr) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // compile() reads the file. Binary mode keeps CR and 0x1A bytes as the test gave them.
    std::ofstream(directory_ / (name + ".VLD"), std::ios::binary) << source;
    CompileInput input;
    input.name = (directory_ / name).string();
    input.observer = observer;
    return compile(input);
  }

  fs::path directory_;
};

// Each literal is one source line, numbered at its right. The expected events and the line checks
// quote these numbers, so a line added here shifts all that follow it.
const char* const DECLARATIONS =
    "struct pair\n"              // 1
    "  word w;\n"                // 2
    "  byte b[3];\n"             // 3
    "section\n"                  // 4
    "  char @c;\n"               // 5
    "end\n"                      // 6
    "pair table[2][4];\n"        // 7
    "word count, @@where;\n"     // 8
    "byte sum(byte a; pair @p, @q)\n"  // 9
    "  word x = 1;\n"            // 10
    "  if x > 0 then\n"          // 11
    "    byte inner[6];\n"       // 12
    "    asm nop\n"              // 13
    "  end\n"                    // 14
    "  return a;\n"              // 15
    "end\n"                      // 16
    "begin\n"                    // 17
    "  byte c;\n"                // 18
    "  c = sum(1, @table[0][0], @table[1][3]);\n"  // 19
    "end\n";                     // 20

TEST_F(CompileEntryTest, ObserverToldEachDeclarationLayout) {
  RecordingObserver observer;
  CompileResult result = compile_source("decl", DECLARATIONS, &observer);
  ASSERT_EQ(result.status, 0) << result.console;
  // Parameters: a byte in a 2-byte slot above two 4-byte references, the
  // first parameter highest; locals below BP, the block's array released
  // before "return".
  std::vector<std::string> expected = {
      "struct pair #5 size 5 line 6 w:word/0/2+0s0 b:byte/0/3[3]+2s0 c:char/1/4+0s1",
      "global table:pair/0/40[2][4]@0 line 7",
      "global count:word/0/2@40 line 8",
      "global where:word/2/4@42 line 8",
      "function sum line 9 label 2 result byte/0/1 (a:byte/0/1@12 line 9) (p:pair/1/4@8 line 9) "
      "(q:pair/1/4@4 line 9)",
      "local x:word/0/2@-2 line 10",
      "local inner:byte/0/6[6]@-8 line 12",
      "scope 1",
      "end frame 8 line 16",
      "main line 17 label 6 result void/0/0",
      "local c:byte/0/1@-2 line 18",
      "end frame 2 line 20",
  };
  // The sizes add up as follows: pair is the larger of its sections, 2 + 3 = 5 against 4; table
  // takes 2 * 4 * 5 = 40 bytes, which puts count at 40 and where at 42. In sum, x takes 2 bytes
  // and inner 6 more, down to -8, hence the frame of 8. The single byte c in main still takes a
  // 2-byte slot.
  EXPECT_EQ(observer.events, expected);

  // The labels told are those of the bodies' "push BP" lines.
  std::vector<std::string> asm_lines = lines_of(read_bytes(result.output_path));
  // Finds the first line equal to the whole text and numbers it from 1, as line_written does, so
  // the results can be compared with asm_line.
  auto line_of = [&](const std::string& text) {
    for (size_t i = 0; i < asm_lines.size(); ++i) {
      if (asm_lines[i] == text) return static_cast<uint32_t>(i + 1);
    }
    ADD_FAILURE() << "no line " << text;
    return 0u;
  };
  uint32_t sum_entry = line_of("@00002: push    BP");
  uint32_t main_entry = line_of("@00006: push    BP");
  uint32_t nop = line_of("        nop");

  // One event per line of the file, numbered in order; each with the source
  // line being read when it was written.
  ASSERT_EQ(observer.lines.size(), asm_lines.size());
  for (size_t i = 0; i < observer.lines.size(); ++i) EXPECT_EQ(observer.lines[i].first, i + 1);
  EXPECT_EQ(observer.lines[nop - 1].second, 13u);
  EXPECT_EQ(observer.lines[sum_entry - 1].second, 10u);  // the first token of the body is read
  EXPECT_EQ(observer.lines[main_entry - 1].second, 17u);
}

TEST_F(CompileEntryTest, ObserverStopsAtTheError) {
  RecordingObserver observer;
  CompileResult result = compile_source("stop", "word g;\nbegin\n  word x = y;\nend\n", &observer);
  EXPECT_EQ(result.status, 2);
  std::vector<std::string> expected = {"global g:word/0/2@0 line 1", "main line 2 label 2 result void/0/0"};
  // There is no "local x" event, because the unknown y in its initial value stops the compilation
  // first, and no end event for the body.
  EXPECT_EQ(observer.events, expected);
  // Only the lines that reached the file were told.
  EXPECT_EQ(observer.lines.size(), lines_of(read_bytes(result.output_path)).size());
}

struct ErrorCase {
  const char* source;
  Msg message;
  uint64_t line;
  uint32_t column;
  const char* line_text;
};

TEST_F(CompileEntryTest, ErrorGivesMessageLineColumnText) {
  const ErrorCase cases[] = {
      {"begin\n  x = 1;\nend\n", Msg::NO_IDENTIFIER, 2, 3, "  x = 1;"},
      {"begin\n                      \t  x = 1;\nend\n", Msg::NO_IDENTIFIER, 2, 26, "                      \t  x = 1;"},
      {"begin\r\n\tword w = 70000;\r\nend\r\n", Msg::CONSTANT_TOO_LARGE, 2, 11, "\tword w = 70000;"},
      {"begin\n  word w;\n", Msg::END_OF_FILE, 3, 1, ""},
      {"define @s \"abc\nbegin end\n", Msg::NO_DOUBLE_QUOTE, 1, 11, "define @s \"abc"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.source);
    CompileResult result = compile_source("error", c.source);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.message, c.message);
    EXPECT_EQ(result.line, c.line);
    EXPECT_EQ(result.column, c.column);
    EXPECT_EQ(result.line_text, c.line_text);
    // Only the tail is compared, since progress output comes before the message. The console holds
    // CP866 bytes, so the message text has to be encoded first.
    EXPECT_TRUE(result.console.ends_with("\n" + encode_cp866(message_text(c.message))));
  }
}

TEST_F(CompileEntryTest, UndefinedFunctionIsTheSubject) {
  CompileResult result = compile_source("undef", "void f();\nbegin\n  f();\nend\n");
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.message, Msg::FUNCTION_UNDEFINED);
  // The name is kept apart from the message in the result, but on the console it stands directly
  // before the message text.
  EXPECT_EQ(result.message_subject, "f");
  EXPECT_TRUE(result.console.ends_with("\nf" + encode_cp866(message_text(Msg::FUNCTION_UNDEFINED))));
}

TEST_F(CompileEntryTest, MissingSourceIsStatus1NoOutput) {
  CompileInput input;
  input.name = (directory_ / "absent").string();
  CompileResult result = compile(input);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.message, Msg::CANNOT_OPEN);
  EXPECT_EQ(result.console, encode_cp866(message_text(Msg::CANNOT_OPEN)));
  EXPECT_TRUE(result.output_path.empty());
  // The output takes the upper-case name, so this is where an .ASM file would have appeared.
  EXPECT_FALSE(fs::exists(directory_ / "ABSENT.ASM"));
}

// A compilation starts from the initial state whatever ran before it: the
// second program's labels, data offsets and console are what they are alone.
TEST_F(CompileEntryTest, SuccessiveCompilationsShareNothing) {
  const std::string program = "word a, b;\nvoid f() end\nbegin\n  b = 2;\n  f();\nend\n";
  CompileResult alone = compile_source("first", program);
  // Read now, because the third compilation writes to the same output path.
  std::string expected_output = read_bytes(alone.output_path);
  // This program leaves a structure, a global and a function behind and breaks off inside its main
  // program for want of an "end", so what a failed run leaves over is covered too.
  compile_source("other", "struct s word w; end\ns many[100];\nvoid g(word x) end\nbegin\n  g(1);\n");
  CompileResult again = compile_source("first", program);
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.console, alone.console);
  EXPECT_EQ(read_bytes(again.output_path), expected_output);
}

// Compilations on several threads at once each give what they give alone.
TEST_F(CompileEntryTest, ThreadsShareNothing) {
  std::vector<std::string> names, alone;
  for (int i = 0; i < 4; ++i) {
    // The four programs differ in array size, number of functions and names, so state leaking
    // between threads would show in the output. The smallest array has 2 elements, which keeps
    // index 1 in range for all of them.
    std::string source = "word g" + std::to_string(i) + "[" + std::to_string(2 + i) + "];\n";
    for (int f = 0; f <= i; ++f) source += "void f" + std::to_string(f) + "(byte b) g" + std::to_string(i) + "[1] = b; end\n";
    source += "begin\n";
    for (int line = 0; line < 2000; ++line) source += "  f0(" + std::to_string(line % 200) + ");\n";
    source += i == 3 ? "  x = 1;\nend\n" : "end\n";
    names.push_back("thread" + std::to_string(i));
    CompileResult result = compile_source(names.back(), source);
    alone.push_back(std::to_string(result.status) + result.console + read_bytes(result.output_path));
  }
  // Sized before the threads start and not resized afterwards: each thread writes only its own
  // element, so no lock is needed.
  std::vector<std::string> together(names.size());
  std::vector<std::thread> threads;
  for (size_t i = 0; i < names.size(); ++i) {
    threads.emplace_back([&, i] {
      for (int round = 0; round < 3; ++round) {
        CompileInput input;
        input.name = (directory_ / names[i]).string();
        CompileResult result = compile(input);
        std::string outcome = std::to_string(result.status) + result.console + read_bytes(result.output_path);
        // The first round's outcome is kept as it is; a later one is added only if it differs. A
        // single deviating round thus makes the string longer than the one in alone, and the
        // comparison fails.
        if (round == 0 || outcome != together[i]) together[i] += outcome;
      }
    });
  }
  // All threads must be joined before together is read, and before the vector is destroyed, since
  // destroying a joinable std::thread ends the process.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(together, alone);
}

// One compilation at a time on a thread: an observer that starts another
// gets an exception, and the first compilation ends with it.
TEST_F(CompileEntryTest, NestedCompileIsRefused) {
  struct Nesting : CompileObserver {
    std::string name;
    void global_declared(const ObservedVariable&) override {
      CompileInput input;
      input.name = name;
      // The result is not looked at: a refused call throws, and the exception passes out of this
      // callback through the outer compile().
      compile(input);
    }
  } nesting;
  nesting.name = (directory_ / "inner").string();
  std::ofstream(directory_ / "INNER.VLD") << "begin end\n";
  EXPECT_THROW(compile_source("outer", "word g;\nbegin end\n", &nesting), std::logic_error);
  // The refusal must not leave the thread marked as busy: the same source compiles normally
  // afterwards.
  EXPECT_EQ(compile_source("outer", "word g;\nbegin end\n").status, 0);
}

// The column of a token that begins in one block read and ends in the
// next, of one whose line began in the block before it, and of one wholly
// in the next block: each where its line shows it.
TEST_F(CompileEntryTest, ErrorColumnAcrossTheBlocksRead) {
  // Where the line of the unknown name begins, from the first block's end.
  for (int from_end : {-6, -1, 100}) {
    SCOPED_TRACE(from_end);
    std::string source = "begin\n";
    uint64_t lines = 1;
    // At -6 the name starts 4 bytes before the block's end and runs into the next block; at -1
    // only the first space of its line is in the first block; at 100 the whole line lies in the
    // second.
    const size_t line_start = static_cast<size_t>(READ_BUFFER_SIZE + from_end);
    // Each padding line has 10 bytes, so the loop stops with 11 to 20 bytes left to fill, enough
    // for one last line of adjustable length.
    while (source.size() + 20 < line_start) {
      source += "  asm nop\n";
      ++lines;
    }
    // The 7 bytes subtracted are "  asm " and the newline; the run of n's, 4 to 13 long, makes the
    // source end exactly at line_start.
    source += "  asm " + std::string(line_start - source.size() - 7, 'n') + "\n";
    ++lines;
    ASSERT_EQ(source.size(), line_start);
    source += "  unknown_name_here = 1;\nend\n";
    CompileResult result = compile_source("columns", source);
    EXPECT_EQ(result.message, Msg::NO_IDENTIFIER);
    EXPECT_EQ(result.line, lines + 1);
    EXPECT_EQ(result.column, 3u);
    EXPECT_EQ(result.line_text, "  unknown_name_here = 1;");
  }
}

// A source given as bytes compiles as the same bytes in NAME.VLD do, with
// no file there: text-file reading (CRs dropped, the end at 0x1A), blocks of
// any size, and an error's line and column.
TEST_F(CompileEntryTest, SourceInMemoryIsReadAsItsFile) {
  std::string long_source = "begin\r\n";
  while (long_source.size() < 150000) long_source += "  asm nop ; /* a line of padding */\r\n";
  // The first source has text after 0x1A that would be an error if it were read. The two long ones
  // exceed 150000 bytes, one valid and one failing on its next to last line, so line counting
  // across many blocks is compared as well.
  const std::string sources[] = {
      "begin\r\n  asm nop\r\nend\r\n\x1a  x = 1;",
      "word w;\nbegin\n  w = 70000;\nend\n",
      long_source + "end\n",
      long_source + "  y = 2;\nend\n",
      "",
  };
  for (const std::string& source : sources) {
    SCOPED_TRACE(source.substr(0, 40));
    CompileResult from_file = compile_source("file", source);
    std::string file_output = read_bytes(from_file.output_path);
    fs::remove(directory_ / "FILE.VLD");
    // Without this, the output of the first run could pass for that of the second.
    fs::remove(from_file.output_path);
    CompileInput input;
    input.name = (directory_ / "file").string();
    input.source = source;
    CompileResult from_memory = compile(input);
    EXPECT_FALSE(fs::exists(directory_ / "FILE.VLD"));
    EXPECT_EQ(from_memory.status, from_file.status);
    EXPECT_EQ(from_memory.console, from_file.console);
    EXPECT_EQ(read_bytes(from_memory.output_path), file_output);
    EXPECT_EQ(from_memory.line, from_file.line);
    EXPECT_EQ(from_memory.column, from_file.column);
    EXPECT_EQ(from_memory.line_text, from_file.line_text);
  }
}

TEST_F(CompileEntryTest, ConsoleSinkTakesTheBytes) {
  CompileResult gathered = compile_source("sink", "begin\n\n\nend\n");
  std::string taken;
  CompileInput input;
  input.name = (directory_ / "sink").string();
  // The bytes may arrive in several pieces, so they are appended and compared only after the run.
  input.console = [&](std::string_view bytes) { taken.append(bytes); };
  CompileResult result = compile(input);
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(result.console.empty());
  EXPECT_EQ(taken, gathered.console);
  EXPECT_NE(taken.find("SINK.VLD(4)"), std::string::npos);
}

}  // namespace
