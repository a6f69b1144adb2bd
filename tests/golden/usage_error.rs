// The runtime choice is not one that exists.
