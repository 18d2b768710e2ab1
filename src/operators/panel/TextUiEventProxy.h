#pragma once

#include "foundation/queues/MessageQueue.h"

class AttrString;

/**
    Receives a panel text's messages (the text's bytes and a terminating zero)
    and stores the text in the operator's "text" attribute with notification.
    Registered with the queue under the operator's runtime serial for as long
    as it lives. Message thread.
*/
class TextUiEventProxy final : public ui::MessageQueue::Listener
{
public:
    TextUiEventProxy(ui::MessageQueue& queue, int serial, AttrString& text);
    ~TextUiEventProxy() override;

    TextUiEventProxy(const TextUiEventProxy&) = delete;
    TextUiEventProxy& operator=(const TextUiEventProxy&) = delete;

    /** Reads up to the first zero byte, never beyond `length`. */
    void handleMessage(int targetId, const void* data, int length) override;

private:
    ui::MessageQueue& queue;
    AttrString& text;
};
