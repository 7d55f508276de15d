#include "base/files.h"
void F() { exit(1); }
const char* s = R"(never closed
exit(2);
