// Two compile observers told the same events, for a build that gathers
// debug information and warnings at once; either may be nullptr.
#pragma once

#include "compile_observer.h"

class ObserverPair : public CompileObserver {
 public:
  ObserverPair(CompileObserver* first, CompileObserver* second) : first_(first), second_(second) {}

  // The one observer to hand the compiler: nullptr when neither is given
  // (so that nothing is gathered), the only one, or this pair.
  CompileObserver* combined() {
    if (!first_ || !second_) return first_ ? first_ : second_;
    return this;
  }

  void line_written(uint32_t asm_line, uint64_t source_line) override {
    first_->line_written(asm_line, source_line);
    second_->line_written(asm_line, source_line);
  }
  void structure_declared(const ObservedStructure& s) override {
    first_->structure_declared(s);
    second_->structure_declared(s);
  }
  void global_declared(const ObservedVariable& g) override {
    first_->global_declared(g);
    second_->global_declared(g);
  }
  void body_begun(const ObservedBody& b) override {
    first_->body_begun(b);
    second_->body_begun(b);
  }
  void local_declared(const ObservedVariable& l) override {
    first_->local_declared(l);
    second_->local_declared(l);
  }
  void scope_closed(uint16_t locals_in_scope) override {
    first_->scope_closed(locals_in_scope);
    second_->scope_closed(locals_in_scope);
  }
  void body_ended(const ObservedBodyEnd& e) override {
    first_->body_ended(e);
    second_->body_ended(e);
  }
  void warning(const ObservedWarning& w) override {
    first_->warning(w);
    second_->warning(w);
  }

 private:
  CompileObserver* first_;
  CompileObserver* second_;
};
