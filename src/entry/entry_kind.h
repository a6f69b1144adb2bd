#pragma once

namespace vornix::entry {

// Which entry-point attribute was invoked, and what the runtime crate was built with. The two
// always travel together; write them with their names, `{.rt_multi_thread = true, .is_test =
// false}`, so that neither can be taken for the other.
struct EntryKind {
  bool rt_multi_thread = false;  // the runtime library has its multi-thread runtime
  bool is_test = false;          // `#[vornix::test]` rather than `#[vornix::main]`
};

}  // namespace vornix::entry
