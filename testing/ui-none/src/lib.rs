//! Holds no code: the package exists for its tests, which need their own feature set of `vornix`.
