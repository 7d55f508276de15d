void G() { exit(1); } /* never closed
exit(2);
