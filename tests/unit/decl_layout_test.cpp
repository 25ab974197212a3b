// Sizes and offsets that declarations give, read from the tables after an
// in-process compilation (the compiler starts from a clean state every run).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "decl/tables.h"
#include "front/console.h"
#include "driver.h"

namespace {

namespace fs = std::filesystem;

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
    std::string console;
    console_set_sink([&](std::string_view bytes) { console.append(bytes); });
    std::string argument = (directory_ / "layout").string();
    const char* argv[] = {"veldrin", argument.c_str()};
    int status = run_compiler(2, argv);
    console_set_sink({});
    return status;
  }

  static const TypeEntry& type(const char* name) { return TypeTable[find_type(name)]; }
  static const FieldEntry& field(const char* type_name, const char* field_name) {
    const TypeEntry& entry = type(type_name);
    for (uint16_t i = entry.first_field; i < entry.end_field; ++i) {
      if (FieldTable[i].name.is(field_name)) return FieldTable[i];
    }
    ADD_FAILURE() << "no field " << field_name;
    return FieldTable[0];
  }

  fs::path directory_;
};

TEST_F(DeclarationLayout, StructuresOverlayTheirSections) {
  ASSERT_EQ(compile("struct node word value; node @next; end\n"
                    "struct cell word x; char k; section char @p; end\n"
                    "struct grid byte b[2][3]; word w; section node n; end"),
            0);
  EXPECT_EQ(type("node").size, 6);
  EXPECT_EQ(field("node", "value").offset, 0);
  EXPECT_EQ(field("node", "next").offset, 2);
  EXPECT_EQ(type("cell").size, 4);
  EXPECT_EQ(field("cell", "k").offset, 2);
  EXPECT_EQ(field("cell", "p").offset, 0);
  EXPECT_EQ(type("grid").size, 8);
  EXPECT_EQ(field("grid", "w").offset, 6);
  EXPECT_EQ(field("grid", "n").offset, 0);
  const FieldEntry& b = field("grid", "b");
  ASSERT_EQ(b.end_dim - b.first_dim, 2);
  EXPECT_EQ(DimTable[b.first_dim], 2);
  EXPECT_EQ(DimTable[b.first_dim + 1], 3);
}

TEST_F(DeclarationLayout, GlobalsFollowEachOtherWithoutAlignment) {
  ASSERT_EQ(compile("char a, b; word w; void v; byte @r; struct S byte x[3]; end S s[2]; word last;"), 0);
  const char* names[] = {"a", "b", "w", "v", "r", "s", "last"};
  const uint16_t offsets[] = {0, 1, 2, 4, 4, 8, 14};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(GlobalTable[find_global(names[i])].offset, offsets[i]) << names[i];
  EXPECT_EQ(data_segment.data_size, 16);
}

TEST_F(DeclarationLayout, ParametersLieAboveTheReturnAddress) {
  ASSERT_EQ(compile("word f(word a; byte b; char @c; word d) end"), 0);
  const FunctionEntry& f = FunctionTable[find_function("f")];
  const uint16_t offsets[] = {12, 10, 6, 4};
  for (uint16_t i = 0; i < 4; ++i) EXPECT_EQ(ParamTable[f.first_param + i].offset, offsets[i]) << i;
}

TEST_F(DeclarationLayout, EveryRunStartsFromTheInitialState) {
  ASSERT_EQ(compile("word x; define C 1 struct S byte b; end"), 0);
  ASSERT_EQ(compile("byte y;"), 0);
  EXPECT_EQ(GlobalTable.count, 1);
  EXPECT_EQ(ConstantTable.count, 0);
  EXPECT_EQ(TypeTable.count, PREDEFINED_TYPES);
  EXPECT_EQ(data_segment.data_size, 1);
}

}  // namespace
