// Reads HOME directly under tests/, which the call check leaves alone.
const char* Home() { return getenv("HOME"); }
