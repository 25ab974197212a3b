// Look-up by name through the hash chains, across cutting a table back and
// filling it again (the locals of sibling blocks).
#include <gtest/gtest.h>

#include <string>

#include "decl/tables.h"

namespace {

using Table = NamedTable<VariableEntry, 128>;

void enter(Table& table, const std::string& name) {
  VariableEntry& entry = table.next();
  entry = VariableEntry{};
  entry.name.set(name.c_str());
  table.append();
}

TEST(NamedTable, FindsEveryEntryAndNothingElse) {
  static Table table;
  table.clear();
  for (int i = 0; i < 128; ++i) enter(table, "n" + std::to_string(i));
  for (int i = 0; i < 128; ++i) EXPECT_EQ(table.find(("n" + std::to_string(i)).c_str()), i);
  EXPECT_EQ(table.find("n128"), 128);
  EXPECT_EQ(table.find(""), 128);
  EXPECT_EQ(table.find("n1_and_much_longer_than_a_name"), 128);
}

TEST(NamedTable, CutBackForgetsNewestRefillReusesRows) {
  static Table table;
  table.clear();
  enter(table, "outer");
  enter(table, "i");
  enter(table, "x");
  table.truncate(1);
  EXPECT_EQ(table.find("i"), 1);  // not found: the count
  EXPECT_EQ(table.find("x"), 1);
  EXPECT_EQ(table.find("outer"), 0);
  enter(table, "x");  // row 1 again, a name that had row 2 before
  enter(table, "i");
  EXPECT_EQ(table.find("x"), 1);
  EXPECT_EQ(table.find("i"), 2);
  table.truncate(0);
  EXPECT_EQ(table.find("outer"), 0);
  EXPECT_EQ(table.count, 0);
}

// A padded text's key is the key of its text: the same words, and none for
// a text too long to be a name.
TEST(NamedTable, PaddedTextGivesTheKeyOfItsText) {
  for (const std::string& text : {std::string(), std::string("x"), std::string(MAX_NAME, 'q'),
                                  std::string(MAX_NAME + 1, 'q'), std::string(40, 'r')}) {
    char padded[64] = {};
    text.copy(padded, sizeof padded - 1);
    NameKey expected = NameKey::of(padded);
    NameKey got = NameKey::of_padded(padded);
    EXPECT_EQ(got.valid, expected.valid) << text;
    if (expected.valid) {
      EXPECT_EQ(got.words[0], expected.words[0]) << text;
      EXPECT_EQ(got.words[1], expected.words[1]) << text;
    }
  }
  static Table table;
  table.clear();
  enter(table, std::string(MAX_NAME, 'q'));
  EXPECT_EQ(table.find(NameKey::of_padded(std::string(MAX_NAME, 'q').append(8, '\0').c_str())), 0);
}

}  // namespace
