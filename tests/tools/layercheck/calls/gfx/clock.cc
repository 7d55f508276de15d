// Every other function that goes around the platform, one a line.
FILE* a = freopen("a", "r", stdin);
FILE* b = std::tmpfile();
char* c = secure_getenv("A");
int d = setenv("A", "1", 1);
int e = putenv(buffer);
int f = clock_gettime(CLOCK_MONOTONIC, &now);
int g = gettimeofday(&tv, nullptr);
void h() { quick_exit(1); }
void i() { _exit(1); }
void j() { std::abort(); }
long k = std::time(nullptr);
