// --version prints the version and reads no input.
