// Nested tuple types with trailing commas: each level used to measure all of its content again.
async fn main() -> ((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((u8,),),),),),),),),),),),),),),),),),),),),),),),),),),),),),),),),),),),),),),),),),),),),),),),),),),),),),),),),),),),) {}
