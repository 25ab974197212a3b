// Files handed in for the next run: engine.js stages them one by one before
// it calls engine_run, which puts them into the program's directory. The
// staged set stays until it is cleared, which engine.js does for every run.
#pragma once

#include <map>
#include <string>

const std::map<std::string, std::string>& staged_files();

extern "C" {
void engine_clear_staged_files();
void engine_stage_file(const char* name, const char* data, int size);
}
