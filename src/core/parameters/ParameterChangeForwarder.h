#pragma once

#include <utility>
#include <vector>

/**
    Hands host-parameter changes on to the widgets bound to them: a list of
    (parameter index, client) pairs. A client removed while a change is being
    handed on is not called any more for it. Message thread.
*/
class ParameterChangeForwarder
{
public:
    class Client
    {
    public:
        virtual ~Client() = default;
        virtual void hostParameterChanged(int index, float value) = 0;
    };

    /** Appends a pair. */
    void add(int index, Client* client);

    /** Removes every pair of the client. */
    void remove(Client* client);

    /** Calls every client bound to the index, in the order they were added. */
    void notify(int index, float value);

private:
    bool isLive(const std::pair<int, Client*>& pair) const;

    std::vector<std::pair<int, Client*>> pairs;
};
