// Calls that go around the platform, and look-alikes that do not.
#include <cstdio>
#include <cstdlib>

FILE* Open(const char* name) { return std::fopen(name, "rb"); }
const char* Home() { return getenv("HOME"); }
void Quit() { std::exit(1); }
FILE* Global() { return ::fopen("a", "r"); }
long Now() { return time (nullptr); }
void Die() { abort(); _Exit(2); }
// exit(1) in a comment, std::fopen("x") too
/* getenv("HOME");
   exit(2); */
const char* kText = "exit(1); fopen(\"x\", \"r\")";
const char* kRaw = R"x(time(nullptr) )" exit(1))x";
char kQuote = '"'; int kMillion = 1'000'000; void Leave() { exit(3); }
void Members(Clock& c, Proc* p) { c.time(); p->exit(0); plat::ExitProcess(0); plat::exit(0); Clock::time(); }
int exit_code(int); int my_time(); void Uses() { exit_code(1); my_time(); std::chrono::time(); }
void (*kOut)(int) = &exit;
#define DIE() exit(4)
