// Exits on what getenv answers; setup/ is exempt from the call check.
int main() { exit(getenv("A") != nullptr); }
