(ref a, ref mut b, &mut Some(ref c))
