// Linked into the test programs that host third-party plug-ins, in the AddressSanitizer build only.
// LeakSanitizer reports at exit and can name a module only while it is still mapped. The plug-ins and
// the graphics drivers they pull in are unloaded long before that, so their leaks would all read
// "<unknown module>" and no suppression could tell them from ours. Unloading nothing keeps the names,
// so that lsan.supp can hold each third-party module apart.
#include <dlfcn.h>

extern "C" int dlclose(void*)
{
    return 0;
}
