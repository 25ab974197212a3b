// Storing a string read from the source into the string pool.
#pragma once

#include <cstdint>

#include "text/messages.h"

// The opening double quote has been read. Reads raw characters up to the
// closing one and stores them with a NUL; gives the string's pool offset. A
// full pool ends the compilation with `pool_full`; a line end inside the
// string with "Пpопущена двойная кавычка", the end of the data with
// "Конец файла".
uint16_t read_string_into_pool(Msg pool_full);
