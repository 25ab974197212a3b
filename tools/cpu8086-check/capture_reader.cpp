/*
 * Turns the JSON parser's events straight into CaptureTest records. The parser drives it: each
 * start event is judged by the innermost open container and the last key, then pushes a place that
 * tells how the values inside are taken, and each end event pops one. Opening an initial or final
 * state aims a pointer at it, through which register values and memory pairs are then stored. A
 * wrong shape throws out of the callback, so the caller gets either the full list or an exception.
 */
#include "capture_reader.h"

#include <cstdint>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace cpu8086_check {

namespace {

using nlohmann::json;

// What an open container is, from its parent and the key it stands under.
enum class Place { TESTS, TEST, STATE, REGS, RAM, RAM_PAIR, SKIPPED };

// The handler nlohmann::json::sax_parse calls for each event of the text.
// `places_` holds the open containers; `key_` the last key of the innermost
// object; `pair_items_` how many items the open ram pair has had.
class CaptureEvents {
 public:
  explicit CaptureEvents(std::vector<CaptureTest>& tests) : tests_(tests) {}

  bool null() { return scalar("null"); }
  bool boolean(bool) { return scalar("a boolean"); }
  bool number_integer(json::number_integer_t value) { return integer(value); }
  bool number_unsigned(json::number_unsigned_t value) { return integer(static_cast<int64_t>(value)); }
  bool number_float(json::number_float_t, const std::string&) { return scalar("a fraction"); }
  bool binary(json::binary_t&) { return scalar("binary data"); }

  bool string(std::string& value) {
    // The only string that is kept; the others go on to scalar(), which refuses them or lets them
    // pass by where they stand.
    if (inside(Place::TEST) && key_ == "name") {
      tests_.back().name = value;
      return true;
    }
    return scalar("a string");
  }

  bool start_object(std::size_t) {
    // The stack is empty only at the outermost value, which has to be the array of tests.
    if (places_.empty()) fail("an array of tests", "an object");
    switch (places_.back()) {
      // The test is appended as it opens, so tests_.back() is the current one until the next
      // opens.
      case Place::TESTS: tests_.emplace_back(); return open(Place::TEST);
      case Place::TEST:
        if (key_ == "initial") state_ = &tests_.back().initial;
        else if (key_ == "final") state_ = &tests_.back().final;
        else return open(Place::SKIPPED);
        return open(Place::STATE);
      case Place::STATE:
        if (key_ == "ram") fail("an array", "an object");
        return open(key_ == "regs" ? Place::REGS : Place::SKIPPED);
      // fail() never returns, so these cases do not run on into the next.
      case Place::REGS: fail("a register's value", "an object");
      case Place::RAM: fail("an [address, value] pair", "an object");
      // pair_item() counts as it answers, so it must be called just once per item. The `false`
      // after fail() is never reached; it gives both branches the type bool.
      case Place::RAM_PAIR: return pair_item() ? open(Place::SKIPPED) : (fail("a number", "an object"), false);
      case Place::SKIPPED: return open(Place::SKIPPED);
    }
    return false;
  }

  bool start_array(std::size_t) {
    if (places_.empty()) return open(Place::TESTS);
    switch (places_.back()) {
      case Place::TESTS: fail("a test object", "an array");
      case Place::TEST:
        if (key_ == "initial" || key_ == "final") fail("an object", "an array");
        return open(Place::SKIPPED);
      case Place::STATE:
        if (key_ == "regs") fail("an object", "an array");
        return open(key_ == "ram" ? Place::RAM : Place::SKIPPED);
      case Place::REGS: fail("a register's value", "an array");
      // One counter is enough, since pairs cannot nest: a container inside a pair is refused or
      // opened as SKIPPED.
      case Place::RAM: pair_items_ = 0; return open(Place::RAM_PAIR);
      case Place::RAM_PAIR: return pair_item() ? open(Place::SKIPPED) : (fail("a number", "an array"), false);
      case Place::SKIPPED: return open(Place::SKIPPED);
    }
    return false;
  }

  bool key(std::string& name) {
    key_ = name;
    return true;
  }

  bool end_object() { return close(); }

  bool end_array() {
    // Catches [4096] or [], which no value event would refuse. A longer pair has passed its two
    // numbers by now.
    if (places_.back() == Place::RAM_PAIR && pair_items_ < 2) fail("an [address, value] pair", "a shorter array");
    return close();
  }

  // Throwing, rather than returning false, makes broken JSON leave sax_parse the same way as a
  // wrong shape does.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
    throw std::runtime_error(error.what());
  }

 private:
  bool inside(Place place) const { return !places_.empty() && places_.back() == place; }

  bool open(Place place) {
    places_.push_back(place);
    return true;
  }

  bool close() {
    places_.pop_back();
    return true;
  }

  // True when the item just begun in a ram pair lies past the address and
  // the value, where anything may stand.
  bool pair_item() { return ++pair_items_ > 2; }

  bool integer(int64_t value) {
    if (places_.empty()) fail("an array of tests", "a number");
    switch (places_.back()) {
      case Place::REGS: state_->regs[key_] = static_cast<uint16_t>(value); return true;
      case Place::RAM_PAIR:
        // For [4096, 18, 5] the first number sets the address, the second stores byte 18 there,
        // and the third returns here unused.
        if (pair_item()) return true;
        if (pair_items_ == 1) address_ = static_cast<uint32_t>(value) & cpu8086::ADDRESS_MASK;
        else state_->ram.emplace_back(address_, static_cast<uint8_t>(value));
        return true;
      // Ram pairs are handled above and never reach scalar() from here, so their items are not
      // counted twice.
      default: return scalar("a number");
    }
  }

  // A value other than a number where only it may stand: refused unless
  // it is skipped, or past the two numbers of a ram pair.
  bool scalar(const char* what) {
    if (places_.empty()) fail("an array of tests", what);
    switch (places_.back()) {
      case Place::TEST:
        if (key_ == "name") fail("a string", what);
        if (key_ == "initial" || key_ == "final") fail("an object", what);
        return true;
      case Place::STATE:
        if (key_ == "regs") fail("an object", what);
        if (key_ == "ram") fail("an array", what);
        return true;
      case Place::SKIPPED: return true;
      case Place::RAM_PAIR:
        if (pair_item()) return true;
        fail("a number", what);
      case Place::TESTS: fail("a test object", what);
      case Place::REGS: fail("a register's value", what);
      case Place::RAM: fail("an [address, value] pair", what);
    }
    return false;
  }

  [[noreturn]] void fail(const char* expected, const char* found) const {
    // The index is that of the last test opened: inside the third test it is #2, and a stray value
    // behind that test is reported under #2 too.
    std::string where = tests_.empty() ? "" : " in test #" + std::to_string(tests_.size() - 1);
    throw std::runtime_error(std::string("expected ") + expected + ", got " + found + where);
  }

  std::vector<CaptureTest>& tests_;
  std::vector<Place> places_;
  std::string key_;
  // Points into the last element of `tests_`, which may move when the vector grows. That happens
  // only when a new test opens, and its own state sets the pointer again before any register or
  // pair uses it.
  MachineState* state_ = nullptr;
  uint32_t address_ = 0;
  int pair_items_ = 0;
};

}  // namespace

std::vector<CaptureTest> parse_captures(std::string_view text) {
  std::vector<CaptureTest> tests;
  CaptureEvents events(tests);
  // The result needs no check, because each failure throws.
  json::sax_parse(text, &events);
  return tests;
}

}  // namespace cpu8086_check
