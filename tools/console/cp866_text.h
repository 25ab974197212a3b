// CP866 bytes to UTF-8 text and back: the whole code page, so that anything
// the compiler prints, and any byte of a source file, reads on a UTF-8
// terminal, and text typed in UTF-8 reaches the compiler as the bytes it
// shows. ASCII passes unchanged; 80h-FFh are Cyrillic letters, box-drawing
// characters and the few signs of the page's last row.
#pragma once

#include <string>
#include <string_view>

std::string decode_cp866(std::string_view bytes);

// The inverse of decode_cp866: each character the page holds becomes its
// byte, any other character (and a malformed UTF-8 sequence) '?'.
std::string encode_cp866_page(std::string_view text);
