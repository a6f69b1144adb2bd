async fn main() {
    work().await;
}
