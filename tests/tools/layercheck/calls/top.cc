// Exits directly from a top-level file, which the call check passes over.
void Top() { exit(1); }
