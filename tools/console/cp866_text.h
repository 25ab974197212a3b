// CP866 bytes to UTF-8 text: the whole code page, so that anything the
// compiler prints, and any byte of a source file, reads on a UTF-8 terminal.
// ASCII passes unchanged; 80h-FFh become Cyrillic letters, box-drawing
// characters and the few signs of the page's last row.
#pragma once

#include <string>
#include <string_view>

std::string decode_cp866(std::string_view bytes);
