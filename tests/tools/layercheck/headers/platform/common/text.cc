#include <iconv.h>
#include <fontconfig/fontconfig.h>
