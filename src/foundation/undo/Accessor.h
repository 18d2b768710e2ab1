#pragma once

/**
    Names an edited object by stable keys and finds the live object again on every
    get(), so that actions survive the object being deleted and re-created.

    Held by shared pointer, shared by a controller and every action it makes.
    Implementations live with the owners of their targets.
*/
template <typename T>
class Accessor
{
public:
    Accessor() = default;
    virtual ~Accessor() = default;

    Accessor(const Accessor&) = delete;
    Accessor& operator=(const Accessor&) = delete;

    /** Never null: a target that cannot be found throws std::bad_cast. */
    virtual T* get() const = 0;
};
