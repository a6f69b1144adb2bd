#include "syntax/deep_stack.h"

#include "syntax/parser.h"

namespace syntax {

Parser::Elsewhere Parser::go_deeper(void (*fn)(void*), void* arg) {
  struct Restore {
    Parser& p;
    platform::StackBounds bounds;
    ~Restore() { p.nesting_.stack = bounds; }
  };
  const platform::StackBounds caller = nesting_.stack;
  bool ran = false;
  {
    Restore restore{*this, caller};
    ran = run_on_fresh_stack(
        kStackSegmentBytes,
        [&](platform::StackBounds segment) {
          nesting_.stack = segment;
          fn(arg);
        },
        nesting_.options);
  }
  if (ran) return Elsewhere::Ran;
  // Bounds that were never known leave a blind guess; known ones are nearly used up.
  return !caller.known() && depth_ < kBlindNestingDepth ? Elsewhere::InPlace : Elsewhere::TooDeep;
}

}  // namespace syntax
