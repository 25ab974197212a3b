#include "front/writer.h"

#include <algorithm>
#include <cstring>

#include "compilation.h"
#include "front/diagnostics.h"
#include "front/reader.h"

namespace {

// A line up to this length goes through the tail; a longer one straight to the file.
constexpr size_t LONG_LINE = WRITER_BUFFER_SIZE - WRITER_KEPT_BYTES;
constexpr int64_t MAX_POSITION = INT32_MAX;  // output positions are signed 32-bit
constexpr size_t FILE_PAGE = 4096;

int64_t tail_end() { return writer().tail_start + static_cast<int64_t>(writer().tail_used); }

// After the cursor or the tail moved: whether open_line may compose at the end.
void set_open_limit() {
  writer().open_limit = writer().cursor == tail_end() ? WRITER_BUFFER_SIZE - LINE_BYTES + 1 : 0;
}

[[noreturn]] void write_failed() {
  writer().tail_used = 0;  // closing the output must not try these bytes again
  set_open_limit();
  fatal_error(Msg::WRITE_ERROR);
}

// Hands the first `count` bytes of the tail to the file.
void hand_over(size_t count) {
  if (count == 0) return;
  if (!writer().output.write_at(writer().tail_start, writer().tail, count)) write_failed();
  std::memmove(writer().tail, writer().tail + count, writer().tail_used - count);
  writer().tail_used -= count;
  writer().tail_start += static_cast<int64_t>(count);
}

// Makes room for `count` more bytes at the end of the tail (count <= LONG_LINE).
// The part handed over ends on a page boundary of the file where it can,
// so that writing over an old file replaces whole pages.
void make_room(size_t count) {
  if (writer().tail_used + count > WRITER_BUFFER_SIZE) {
    size_t spare = writer().tail_used - std::min(writer().tail_used, WRITER_KEPT_BYTES);
    size_t past_page = static_cast<size_t>(writer().tail_start + static_cast<int64_t>(spare)) % FILE_PAGE;
    if (spare > past_page && writer().tail_used - spare + past_page + count <= WRITER_BUFFER_SIZE) spare -= past_page;
    hand_over(spare);
  }
}

// Stores bytes at the cursor, wherever it is: over flushed bytes with
// positioned writes, over the tail in memory, or appended at the end.
void put_bytes(const char* data, size_t count) {
  while (count > 0) {
    size_t done;
    if (writer().cursor < writer().tail_start) {
      done = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(count), writer().tail_start - writer().cursor));
      if (!writer().output.write_at(writer().cursor, data, done)) write_failed();
    } else if (writer().cursor < tail_end()) {
      size_t offset = static_cast<size_t>(writer().cursor - writer().tail_start);
      done = std::min(count, writer().tail_used - offset);
      std::memcpy(writer().tail + offset, data, done);
    } else if (count > LONG_LINE) {  // a very long line goes straight to the file
      hand_over(writer().tail_used);
      if (!writer().output.write_at(writer().cursor, data, count)) write_failed();
      writer().tail_start = writer().cursor + static_cast<int64_t>(count);
      done = count;
    } else {
      make_room(count);
      std::memcpy(writer().tail + writer().tail_used, data, count);
      writer().tail_used += count;
      done = count;
    }
    writer().cursor += static_cast<int64_t>(done);
    data += done;
    count -= done;
  }
  set_open_limit();
}

void put_prefix_bytes(uint16_t label) {
  char prefix[LINE_PREFIX];
  put_prefix(prefix, label);
  put_bytes(prefix, LINE_PREFIX);
}

// Stores text at the cursor, each line feed in it as CR LF.
void put_text_bytes(std::string_view text) {
  for (size_t line_feed; (line_feed = text.find('\n')) != std::string_view::npos;) {
    put_bytes(text.data(), line_feed);
    put_bytes("\r\n", 2);
    text.remove_prefix(line_feed + 1);
  }
  put_bytes(text.data(), text.size());
}

// A line longer than a line composed in place.
void put_line_slowly(uint16_t label, std::string_view text) {
  bool at_end = writer().cursor == tail_end();
  put_prefix_bytes(label);
  put_text_bytes(text);
  put_bytes("\r\n", 2);
  if (observer() != nullptr && at_end) {
    report_lines_written(1 + static_cast<uint32_t>(std::count(text.begin(), text.end(), '\n')));
  }
}

}  // namespace

// A line written over earlier output is composed aside and then stored;
// one at the end goes into the tail after room has been made.
char* open_line_slowly(uint16_t label) {
  if (writer().cursor != tail_end()) {
    writer().line_start = writer().patch_line;
  } else {
    make_room(LINE_BYTES);
    writer().line_start = writer().tail + writer().tail_used;
  }
  put_prefix(writer().line_start, label);
  return writer().line_start + LINE_PREFIX;
}

void close_line_slowly(char* end) { put_bytes(writer().patch_line, static_cast<size_t>(end + 2 - writer().patch_line)); }

void start_writing(WriterState& state, DosFile&& output) { state.output = std::move(output); }

void report_lines_written(uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) observer()->line_written(++writer().lines_written, reader().line_number);
}

void emit_line(uint16_t label, std::string_view text) {
  if (text.size() > LINE_ROOM) {
    put_line_slowly(label, text);
    return;
  }
  close_line(put_text(open_line(label), text));
}

OutputPosition seek_output_end() {
  int64_t end = tail_end();
  // Coming back from a patch checks the size of the file, as a seek would.
  if (writer().cursor != end && end > MAX_POSITION) write_failed();
  writer().cursor = end;
  set_open_limit();
  return end;
}

void seek_output(OutputPosition position) {
  if (position < 0 || position > MAX_POSITION) write_failed();
  if (position > tail_end()) {  // beyond the end: what is written there leaves a gap
    hand_over(writer().tail_used);
    writer().tail_start = position;
  }
  writer().cursor = position;
  set_open_limit();
}

void flush_output() { hand_over(writer().tail_used); }

void begin_long_line(uint16_t label) {
  seek_output_end();
  writer().long_line_start = writer().cursor;
  put_prefix_bytes(label);
}

void add_to_long_line(std::string_view piece) { put_text_bytes(piece); }

void end_long_line() {
  put_bytes("\r\n", 2);
  writer().long_line_start = -1;
  if (observer() != nullptr) report_lines_written(1);
}

namespace {

// Drops a line that was begun and never ended, from the tail or the file.
bool drop_unended_line() {
  int64_t start = writer().long_line_start;
  if (start < 0) return true;
  writer().long_line_start = -1;
  if (start >= writer().tail_start) {
    writer().tail_used = static_cast<size_t>(start - writer().tail_start);
    return true;
  }
  writer().tail_used = 0;
  writer().tail_start = start;
  return writer().output.cut_at(start);
}

}  // namespace

bool close_output() {
  bool ok = drop_unended_line();
  if (writer().tail_used > 0) {
    if (!writer().output.write_at(writer().tail_start, writer().tail, writer().tail_used)) ok = false;
    writer().tail_start += static_cast<int64_t>(writer().tail_used);
    writer().tail_used = 0;
  }
  writer().cursor = writer().tail_start;
  set_open_limit();
  if (!writer().output.close()) ok = false;
  return ok;
}
