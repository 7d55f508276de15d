// Opens a file for writing under tools/, where direct calls pass.
FILE* Save() { return fopen("a", "wb"); }
