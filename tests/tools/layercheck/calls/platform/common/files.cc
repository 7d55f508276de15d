// Opens a file directly under platform/, where the call check reports nothing.
FILE* Open() { return std::fopen("a", "rb"); }
