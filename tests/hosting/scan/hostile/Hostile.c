/* A VST 2 library that misbehaves in its entry point, the way a faulty
   plug-in can: it crashes, hangs, or returns an effect with a bad magic
   number, as chosen when it is compiled. */
#include <signal.h>
#include <unistd.h>

typedef long (*HostCallback)(void*, int, int, long, void*, float);

__attribute__((visibility("default"))) void* VSTPluginMain(HostCallback host)
{
    (void)host;
#if defined(HOSTILE_CRASH)
    raise(SIGSEGV);
    return 0;
#elif defined(HOSTILE_HANG)
    for (;;)
        pause();
#else
    /* Large enough for any reader of the header; the magic stays 0. */
    static long effect[64];
    return effect;
#endif
}
