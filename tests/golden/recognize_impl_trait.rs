struct Service;

impl Service {
    #[vornix::test]
    async fn method(&self) {}
}

unsafe impl<T: Fn() -> u8> Marker<{ 2 }> for Wrapper<T> where T: Copy {
    #[vornix::main(flavor = "current_thread")]
    async fn start() {}
}

trait Checks {
    #[vornix::test]
    async fn provided() {
        assert!(true);
    }
}

mod outer {
    mod inner {
        impl super::Service {
            #[vornix::test]
            async fn deep() {}
        }
    }
}
