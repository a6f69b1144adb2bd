// The output enum is declared from one group holding a tree per branch; bare tokens stop it.
mod util {
    vornix::select_priv_declare_output_enum!(_ _ _);
}

fn main() {}
