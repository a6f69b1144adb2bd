#![allow(dead_code)]

#[vornix::main(foo = 1)]
async fn main() {}

#[vornix::main(Worker_Count = 2, flavor = 5)]
async fn upper_case() {}

#[vornix::test(core_threads = 4)]
async fn renamed() {}

#[vornix::test(core_threads)]
async fn bare_unknown() {}

#[vornix::test(multi_thread)]
async fn bare_flavor() {}

#[vornix::main(basic_scheduler)]
async fn bare_legacy_flavor() {}

#[vornix::main(flavor)]
async fn missing_value() {}

#[vornix::main(flavor("current_thread"))]
async fn list_form() {}

#[vornix::main(a::b = 1)]
async fn path_name() {}
