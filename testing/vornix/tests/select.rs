// select! end to end: the branch count and mask come from `select_priv_declare_output_enum!`,
// each output is checked against its pattern through `select_priv_clean_pattern!`, and the
// winning handler binds from the owned output with the pattern as written.

use std::future::{ready, Future, Ready};
use std::pin::{pin, Pin};
use std::task::{Context, Poll, Waker};

// Polls on the calling thread. Every future in these tests that is pending has already asked
// to be polled again, so a busy loop suffices; the cap turns a select! that never finishes into
// a failure instead of a hang.
fn block_on<F: Future>(future: F) -> F::Output {
    let mut future = pin!(future);
    let mut cx = Context::from_waker(Waker::noop());
    for _ in 0..10_000 {
        if let Poll::Ready(value) = future.as_mut().poll(&mut cx) {
            return value;
        }
    }
    panic!("the future never completed");
}

// Pending for `polls` polls, then ready with `value`.
struct After<T> {
    polls: u32,
    value: Option<T>,
}

impl<T: Unpin> Future for After<T> {
    type Output = T;
    fn poll(mut self: Pin<&mut Self>, cx: &mut Context<'_>) -> Poll<T> {
        if self.polls == 0 {
            return Poll::Ready(self.value.take().expect("polled after completion"));
        }
        self.polls -= 1;
        cx.waker().wake_by_ref();
        Poll::Pending
    }
}

fn after<T: Unpin>(polls: u32, value: T) -> After<T> {
    After {
        polls,
        value: Some(value),
    }
}

// A branch whose pattern `Some(..)` never matches. `Ready` panics when polled again after
// completing, so these also check that a finished branch stays disabled.
fn miss(_branch: u32) -> Ready<Option<u32>> {
    ready(None)
}

#[test]
fn one_branch() {
    assert_eq!(
        block_on(async {
            vornix::select! { v = ready(20) => v + 1 }
        }),
        21
    );
    assert_eq!(
        block_on(async {
            vornix::select! { v = async { after(2, 5).await } => { v * 2 } }
        }),
        10
    );
}

#[test]
fn two_branches_first_to_complete_wins() {
    let cases = [((3, 1), "second"), ((1, 3), "first"), ((0, 5), "first")];
    for ((first, second), winner) in cases {
        let got = block_on(async {
            vornix::select! {
                a = after(first, "first") => a,
                b = after(second, "second") => b,
            }
        });
        assert_eq!(
            got, winner,
            "first after {first} polls, second after {second}"
        );
    }
}

#[test]
fn handlers_are_blocks_or_expressions_and_may_await() {
    let got = block_on(async {
        vornix::select! {
            Some(v) = miss(0) => { v }
            v = ready(1u32) => after(2, v + 1).await,
        }
    });
    assert_eq!(got, 2);
}

#[test]
fn unmatched_output_falls_through_to_the_next_branch() {
    let got = block_on(async {
        vornix::select! {
            Some(v) = miss(0) => v,
            Ok(v) = ready(Err::<u32, &str>("no")) => v,
            v = after(3, 7u32) => v + 100,
        }
    });
    assert_eq!(got, 107);
}

#[test]
fn else_runs_when_every_branch_is_disabled() {
    let got = block_on(async {
        vornix::select! {
            Some(v) = miss(0) => v,
            Some(v) = async { after(2, None::<u32>).await } => v,
            else => 99,
        }
    });
    assert_eq!(got, 99);
}

#[test]
#[should_panic(expected = "every branch is disabled and there is no `else` branch")]
fn without_else_every_branch_disabled_panics() {
    block_on(async {
        vornix::select! {
            Some(v) = miss(0) => v,
        }
    });
}

#[test]
fn two_selects_in_one_scope() {
    let got = block_on(async {
        let a = vornix::select! { v = ready(1) => v };
        let b = vornix::select! { v = ready(2) => v, Some(w) = miss(1) => w as i32 };
        a + b
    });
    assert_eq!(got, 3);
}

#[test]
fn nine_branches_use_the_ninth_mask_bit() {
    let got = block_on(async {
        vornix::select! {
            Some(v) = miss(0) => v,
            Some(v) = miss(1) => v,
            Some(v) = miss(2) => v,
            Some(v) = miss(3) => v,
            Some(v) = miss(4) => v,
            Some(v) = miss(5) => v,
            Some(v) = miss(6) => v,
            Some(v) = miss(7) => v,
            v = after(2, 8u32) => v * 10,
        }
    });
    assert_eq!(got, 80);
}

// `Some(v) = miss(i) => v,` for each listed branch, then `$last`.
macro_rules! select_after_misses {
    ($($branch:literal)* ; $($last:tt)*) => {
        vornix::select! {
            $( Some(v) = miss($branch) => v, )*
            $($last)*
        }
    };
}

#[test]
fn sixty_four_branches() {
    // 63 misses and a winner in the last branch, whose bit is the mask's highest.
    let got = block_on(async {
        select_after_misses! {
            0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31
            32 33 34 35 36 37 38 39 40 41 42 43 44 45 46 47 48 49 50 51 52 53 54 55 56 57 58 59 60
            61 62;
            v = after(2, 63u32) => v + 1,
        }
    });
    assert_eq!(got, 64);

    // 64 misses: every bit of the mask set, and the `else` runs.
    let got = block_on(async {
        select_after_misses! {
            0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31
            32 33 34 35 36 37 38 39 40 41 42 43 44 45 46 47 48 49 50 51 52 53 54 55 56 57 58 59 60
            61 62 63;
            else => 0,
        }
    });
    assert_eq!(got, 0);
}

struct Pair {
    left: Vec<u8>,
    right: u8,
}

// Checked against a reference, `ref` and `mut` would not compile (or would move out of the
// reference); the cleaned pattern checks, and the handler still gets the modes as written.
#[test]
fn binding_modes_bind_as_written() {
    let got = block_on(async {
        vornix::select! {
            Some(mut list) = ready(Some(vec![1])) => {
                list.push(2);
                list
            }
        }
    });
    assert_eq!(got, vec![1, 2]);

    let got = block_on(async {
        vornix::select! {
            (ref n, ref mut s) = ready((3usize, String::from("ab"))) => {
                let n: &usize = n;
                let s: &mut String = s;
                s.push_str(&"c".repeat(*n));
                s.clone()
            }
        }
    });
    assert_eq!(got, "abccc");

    let got = block_on(async {
        vornix::select! {
            Pair { ref mut left, right: mut r } = ready(Pair { left: vec![7], right: 1 }) => {
                r += 1;
                left.push(r);
                left.clone()
            }
        }
    });
    assert_eq!(got, vec![7, 2]);

    let got = block_on(async {
        vornix::select! {
            ref whole @ Some(ref inner) = ready(Some(String::from("x"))) => {
                let whole: &Option<String> = whole;
                let inner: &String = inner;
                format!("{whole:?} {inner}")
            }
        }
    });
    assert_eq!(got, "Some(\"x\") x");
}

#[test]
fn binding_modes_in_patterns_that_do_not_match() {
    let got = block_on(async {
        vornix::select! {
            Some(mut s) = ready(None::<String>) => {
                s.push('!');
                s
            }
            Some([ref mut first, ..]) = ready(None::<[String; 2]>) => first.clone(),
            Some([ref mut first, _]) = after(1, Some([String::from("a"), String::new()])) => {
                first.push('b');
                first.clone()
            }
        }
    });
    assert_eq!(got, "ab");
}

// The helper itself, in pattern position: the cleaned pattern binds by reference through the
// default binding modes, where the pattern as written would not compile against a reference.
#[test]
fn clean_pattern_in_pattern_position() {
    let output = (Some(String::from("kept")), 2u8);
    match &output {
        vornix::select_priv_clean_pattern!((Some(ref mut s), mut n)) => {
            let s: &String = s;
            let n: &u8 = n;
            assert_eq!((s.as_str(), *n), ("kept", 2));
        }
        _ => unreachable!(),
    }
    // Not one pattern at the top level: back as written, and still a pattern here.
    let got = match &Ok::<u8, u8>(4) {
        vornix::select_priv_clean_pattern!(Ok(n) | Err(n)) => *n,
    };
    assert_eq!(got, 4);
}
