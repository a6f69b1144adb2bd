fn body() {
    let x = 1;
    #[vornix::test]
    async fn in_body() {}
}

fn closure() {
    let run = || {
        #[vornix::main]
        async fn in_closure() {}
    };
}

const SETUP: () = {
    #[vornix::test]
    async fn in_const() {}
};

fn arms(x: u8) {
    match x {
        _ => { #[vornix::test] async fn in_arm() {} }
    }
}
