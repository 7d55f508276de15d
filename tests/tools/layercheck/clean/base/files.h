// exit(1) is the platform's, not ours.
#include <vector>
