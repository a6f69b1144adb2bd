// This case names a file that does not exist; the tool cannot read it.
