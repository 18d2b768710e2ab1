#pragma once

class Module;

/**
    The unit-generator modules of the core's engine, by chain and id, for the
    editor's views that show what a module publishes (a level, say). Message
    thread.
*/
class IGetModule
{
public:
    virtual ~IGetModule() = default;

    /** The module, or null when the chain holds none of that id (or there is no such chain). */
    virtual Module* findModule(int chain, int moduleId) const = 0;

    /**
        The address of the value the module publishes; null when there is no
        such module, or it publishes nothing. It is the module's own storage:
        valid while the module exists, never a number made of an address.
    */
    virtual const void* getModuleValue(int chain, int moduleId) const = 0;
};
