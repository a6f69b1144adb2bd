//! The C entry points of the core (src/abi.h) and the buffers that it hands over.

/// Bytes malloc'd by the core; released only through `vornix_macros_free`.
#[repr(C)]
pub struct VornixBuffer {
    pub data: *mut u8,
    pub len: usize,
}

pub const STATUS_OUTPUT: i32 = 0;
pub const STATUS_STOP: i32 = 1;
pub const STATUS_INTERNAL: i32 = 2;

extern "C" {
    pub fn vornix_macros_expand(
        macro_index: u32,
        input: *const u8,
        input_len: usize,
        out: *mut VornixBuffer,
    ) -> i32;
    pub fn vornix_macros_free(buffer: *mut VornixBuffer);
}

/// Owns a buffer from the core and hands it back on drop, also when a panic unwinds.
pub struct CoreBuffer(pub VornixBuffer);

impl CoreBuffer {
    pub fn new() -> Self {
        CoreBuffer(VornixBuffer {
            data: std::ptr::null_mut(),
            len: 0,
        })
    }

    pub fn bytes(&self) -> &[u8] {
        if self.0.data.is_null() {
            return &[];
        }
        // SAFETY: the core hands over `len` initialised bytes at `data`, untouched until
        // `vornix_macros_free`, which only `drop` calls.
        unsafe { std::slice::from_raw_parts(self.0.data, self.0.len) }
    }
}

impl Drop for CoreBuffer {
    fn drop(&mut self) {
        // SAFETY: the buffer came from the core and is released once.
        unsafe { vornix_macros_free(&mut self.0) }
    }
}
