void S() { const char* s = "never closed
void T() { exit(3); }
