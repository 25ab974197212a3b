// Sizes and offsets that declarations give, as an in-process compilation
// tells its observer (the compiler starts from a clean state every run).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "compile.h"

namespace {

namespace fs = std::filesystem;

// Compiles short declarations in process and checks the sizes and offsets the compiler assigns to
// structure fields, globals and parameters. The fixture's compile() writes the declarations with
// an empty main program to a temporary file and runs the compiler with LayoutRecorder as observer,
// which copies each layout into maps and lists. Tests must call it before reading layout_, since
// each run replaces what the previous one recorded.
struct FieldLayout {
  uint16_t offset = 0;
  std::vector<uint16_t> dimensions;
};

struct StructureLayout {
  uint16_t size = 0;
  std::map<std::string, FieldLayout> fields;
};

struct VariableLayout {
  int32_t offset = 0;
  uint16_t size = 0;
};

// What the observer is told, kept beyond the calls.
struct LayoutRecorder : CompileObserver {
  std::map<std::string, StructureLayout> structures;
  std::vector<std::pair<std::string, VariableLayout>> globals;  // in declaration order
  std::map<std::string, std::vector<int32_t>> parameter_offsets;

  void structure_declared(const ObservedStructure& s) override {
    StructureLayout& layout = structures[std::string(s.name)];
    layout.size = s.size;
    for (const ObservedField& f : s.fields) {
      layout.fields[std::string(f.name)] = {f.offset, {f.type.dimensions.begin(), f.type.dimensions.end()}};
    }
  }
  void global_declared(const ObservedVariable& v) override {
    // For an array the size is that of all its elements together.
    globals.emplace_back(std::string(v.name), VariableLayout{v.offset, v.type.size});
  }
  void body_begun(const ObservedBody& b) override {
    // Indexing creates the entry, so a body without parameters gets an empty list.
    std::vector<int32_t>& offsets = parameter_offsets[std::string(b.name)];
    for (const ObservedVariable& p : b.parameters) offsets.push_back(p.offset);
  }
};

class DeclarationLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    directory_ = fs::temp_directory_path() / ("veldrin-layout-" + std::to_string(getpid()));
    fs::create_directories(directory_);
  }
  void TearDown() override { fs::remove_all(directory_); }

  // Compiles `declarations` followed by an empty main program.
  int compile(const std::string& declarations) {
    std::ofstream(directory_ / "layout.vld") << declarations << "\nbegin end";
    // The recorder only adds globals and parameter offsets, so without a new one the results of
    // two runs would mix.
    layout_ = LayoutRecorder{};
    CompileInput input;
    input.name = (directory_ / "layout").string();
    input.observer = &layout_;
    // The :: is needed because this member function hides the compiler's function of the same
    // name.
    return ::compile(input).status;
  }

  // An unknown name is inserted with size 0, so a misspelled one shows up as a failed comparison.
  // The reference holds only until the next compile().
  const StructureLayout& type(const char* name) { return layout_.structures[name]; }
  const FieldLayout& field(const char* type_name, const char* field_name) {
    return layout_.structures[type_name].fields[field_name];
  }

  fs::path directory_;
  LayoutRecorder layout_;
};

TEST_F(DeclarationLayout, StructuresOverlayTheirSections) {
  ASSERT_EQ(compile("struct node word value; node @next; end\n"
                    "struct cell word x; char k; section char @p; end\n"
                    "struct grid byte b[2][3]; word w; section node n; end"),
            0);
  EXPECT_EQ(type("node").size, 6);
  EXPECT_EQ(field("node", "value").offset, 0);
  EXPECT_EQ(field("node", "next").offset, 2);
  // The first section needs 2 + 1 = 3 bytes and the second a 4-byte reference at offset 0; the
  // structure takes the larger.
  EXPECT_EQ(type("cell").size, 4);
  EXPECT_EQ(field("cell", "k").offset, 2);
  EXPECT_EQ(field("cell", "p").offset, 0);
  // b fills 2 * 3 = 6 bytes, so w lies at 6 and the section ends at 8, beyond the 6-byte node that
  // overlays it.
  EXPECT_EQ(type("grid").size, 8);
  EXPECT_EQ(field("grid", "w").offset, 6);
  EXPECT_EQ(field("grid", "n").offset, 0);
  EXPECT_EQ(field("grid", "b").dimensions, (std::vector<uint16_t>{2, 3}));
}

TEST_F(DeclarationLayout, GlobalsFollowUnaligned) {
  ASSERT_EQ(compile("char a, b; word w; void v; byte @r; struct S byte x[3]; end S s[2]; word last;"), 0);
  const char* names[] = {"a", "b", "w", "v", "r", "s", "last"};
  // The void v takes no room, so r also lies at 4; its 4 bytes put s at 8, and two 3-byte
  // structures put last at 14.
  const int32_t offsets[] = {0, 1, 2, 4, 4, 8, 14};
  ASSERT_EQ(layout_.globals.size(), 7u);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(layout_.globals[i].first, names[i]);
    EXPECT_EQ(layout_.globals[i].second.offset, offsets[i]) << names[i];
  }
  EXPECT_EQ(layout_.globals[6].second.size, 2);
}

TEST_F(DeclarationLayout, ParametersLieAboveTheReturnAddress) {
  ASSERT_EQ(compile("word f(word a; byte b; char @c; word d) end"), 0);
  // The last parameter is at 4 and earlier ones lie higher: d takes 2 bytes, the reference c 4,
  // and the byte b a full 2-byte slot, which gives 4, 6, 10 and 12.
  EXPECT_EQ(layout_.parameter_offsets["f"], (std::vector<int32_t>{12, 10, 6, 4}));
}

TEST_F(DeclarationLayout, EveryRunStartsFromTheInitialState) {
  ASSERT_EQ(compile("word x; define C 1 struct S byte b; end"), 0);
  ASSERT_EQ(compile("byte y; struct S word w; end"), 0);
  ASSERT_EQ(layout_.globals.size(), 1u);
  // The recorder is new for each run anyway; it is offset 0 that shows the compiler's own data
  // counter started again, as a leftover x would have put y at 2.
  EXPECT_EQ(layout_.globals[0].second.offset, 0);
  EXPECT_EQ(type("S").size, 2);
}

}  // namespace
