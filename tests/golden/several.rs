//! Entry points of a small service, one of them marked twice as a test.

use std::time::Duration;

/// Serves until the listener closes.
#[vornix::main(flavor = "current_thread")]
async fn main() -> Result<(), Box<dyn std::error::Error>> {
    let listener = bind("127.0.0.1:8080").await?;
    serve(listener, Duration::from_secs(30)).await
}

#[cfg(test)]
mod tests {
    use super::*;

    #[vornix::test]
    async fn answers_ping() {
        let reply = ping().await;
        assert_eq!(reply, "pong");
    }

    #[vornix::test(start_paused = true)]
    #[test]
    async fn marked_twice() {
        vornix::time::sleep(Duration::from_secs(1)).await;
    }
}
