// The code page CP866 both ways: the compiler's messages, every byte of the
// page, and what lies outside it.
#include <gtest/gtest.h>

#include <string>

#include "text/cp866.h"
#include "text/messages.h"

TEST(Cp866, EncodesCyrillicAndTheLatinLetters) {
  // "Pаздел" starts with a Latin P; "опpеделен" has a Latin p.
  EXPECT_EQ(encode_cp866("Pаздел"), std::string("P\xA0\xA7\xA4\xA5\xAB"));
  EXPECT_EQ(encode_cp866("Ёёрп"), std::string("\xF0\xF1\xE0\xAF"));
  EXPECT_EQ(encode_cp866("abc\n"), "abc\n");
}

TEST(Cp866, DecodesThePageAndUndoesTheEncoding) {
  EXPECT_EQ(decode_cp866("\x80\x9F\xA0\xAF\xE0\xEF\xF0\xF1"), "АЯапряЁё");
  EXPECT_EQ(decode_cp866("\xB0\xC4\xDB\xFC\xFF"), "░─█№\u00A0");
  EXPECT_EQ(decode_cp866(std::string("a\0b\r\n", 5)), std::string("a\0b\r\n", 5));
  for (const MessageEntry* entry = message_table_begin(); entry != message_table_end(); ++entry)
    EXPECT_EQ(decode_cp866(encode_cp866(entry->text)), entry->text) << entry->name;
}

TEST(Cp866, EncodesEveryCharacterOfThePageBackToItsByte) {
  std::string every_byte;
  for (int byte = 0; byte < 256; ++byte) every_byte.push_back(static_cast<char>(byte));
  EXPECT_EQ(encode_cp866(decode_cp866(every_byte)), every_byte);
  // Outside the page: a character it lacks, a cut sequence, a stray continuation byte.
  EXPECT_EQ(encode_cp866("a\u20ACb\U0001F600c"), "a?b?c");
  EXPECT_EQ(encode_cp866("x\xD0"), "x?");
  EXPECT_EQ(encode_cp866("\x80y"), "?y");
}
