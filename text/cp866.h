// The DOS code page CP866, the compiler's and its programs' own, to and from
// UTF-8: the whole page, so that every message leaves as the bytes DOS
// shows, any byte of a source file or of a program's output reads on a
// UTF-8 display, and text typed in UTF-8 reaches the compiler as the bytes
// it shows. ASCII passes unchanged; 80h-FFh are Cyrillic letters,
// box-drawing characters and the few signs of the page's last row.
#pragma once

#include <string>
#include <string_view>

std::string decode_cp866(std::string_view bytes);

// The inverse of decode_cp866: each character the page holds becomes its
// byte, any other character (and a malformed UTF-8 sequence) '?'.
std::string encode_cp866(std::string_view utf8);
