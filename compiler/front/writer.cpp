#include "front/writer.h"

#include <algorithm>
#include <cstring>

#include "front/diagnostics.h"

WriterState writer;

namespace {

constexpr size_t FLUSH_THRESHOLD = 1 << 16;

// Hands the buffered lines to the file (text mode stores each LF as CR LF).
void flush_pending() {
  if (writer.pending.empty()) return;
  long written = writer.output.write(writer.pending.data(), writer.pending.size());
  if (written != static_cast<long>(writer.pending.size())) {
    writer.pending.clear();
    fatal_error(Msg::WRITE_ERROR);
  }
  writer.pending_start += writer.pending_bytes;
  writer.pending.clear();
  writer.pending_bytes = 0;
}

}  // namespace

void reset_writer(DosFile&& output) {
  writer.output = std::move(output);
  writer.label_counter = 1;
  writer.pending.clear();
  writer.pending_start = 0;
  writer.pending_bytes = 0;
  writer.patching = false;
}

void emit_line(uint16_t label, std::string_view text) {
  std::string& out = writer.pending;
  if (label != 0) {
    out.push_back('@');
    out.append(decimal_text(label, 5));
    out.append(": ");
  } else {
    out.append("        ");
  }
  out.append(text);
  out.push_back('\n');
  // The prefix, the text and the line end; embedded LFs cannot occur in
  // texts, but each would be stored as CR LF too.
  int64_t line_feeds = 1 + static_cast<int64_t>(std::count(text.begin(), text.end(), '\n'));
  writer.pending_bytes += 8 + static_cast<int64_t>(text.size()) + line_feeds * 2;
  if (out.size() >= FLUSH_THRESHOLD) flush_pending();
}

int64_t emit_jump(uint16_t label) {
  char text[32] = "jmp     @";
  std::strcat(text, label != 0 ? decimal_text(label, 5) : LABEL_PLACEHOLDER);
  emit_line(0, text);
  return seek_output(0);
}

int64_t seek_output(int64_t position) {
  if (position == 0 && !writer.patching) return writer.pending_start + writer.pending_bytes;
  flush_pending();
  int64_t result = position == 0 ? writer.output.seek(0, SeekFrom::END)
                                 : writer.output.seek(position, SeekFrom::START);
  if (result < 0) fatal_error(Msg::WRITE_ERROR);
  writer.pending_start = result;
  writer.patching = position != 0;
  return result;
}

const char* decimal_text(uint16_t value, int width) {
  static char text[16];
  char digits[8];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value = static_cast<uint16_t>(value / 10);
  } while (value != 0);
  int length = 0;
  for (int i = count; i < width && length < 5; ++i) text[length++] = '0';
  while (count > 0) text[length++] = digits[--count];
  text[length] = '\0';
  return text;
}

void increase_label_counter() {
  if (writer.label_counter >= STRING_POOL_LABEL - 1) fatal_error(Msg::TOO_MANY_LABELS);
  ++writer.label_counter;
}

void flush_output() { flush_pending(); }

bool close_output() {
  bool ok = true;
  if (!writer.pending.empty()) {
    ok = writer.output.write(writer.pending.data(), writer.pending.size()) ==
         static_cast<long>(writer.pending.size());
    writer.pending.clear();
    writer.pending_bytes = 0;
  }
  if (!writer.output.close()) ok = false;
  return ok;
}

PatchSite mark_patch_site() { return PatchSite{seek_output(0)}; }

void patch_jump(PatchSite site, uint16_t label) {
  seek_output(site.position);
  emit_jump(label);
}
