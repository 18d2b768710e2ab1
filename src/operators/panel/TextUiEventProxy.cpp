/*
 * Turns the messages queued for one serial into values of a text attribute, listening from
 * construction to destruction; a null or empty message clears the text.
 */
#include "operators/panel/TextUiEventProxy.h"

#include "values/attributes/AttrString.h"

#include <cstring>

TextUiEventProxy::TextUiEventProxy(ui::MessageQueue& queueToUse, int serial, AttrString& textToUse)
    : queue(queueToUse), text(textToUse)
{
    queue.addListener(serial, this);
}

TextUiEventProxy::~TextUiEventProxy()
{
    queue.removeListener(this);
}

void TextUiEventProxy::handleMessage(int, const void* data, int length)
{
    if (data == nullptr || length <= 0)
    {
        text.setValue({});
        return;
    }

    const auto* bytes = static_cast<const char*>(data);
    // Without a zero byte the whole `length` is text; the four bytes a, b, 0, c store "ab".
    const auto* end = static_cast<const char*>(std::memchr(bytes, 0, static_cast<size_t>(length)));
    const auto size = end != nullptr ? static_cast<size_t>(end - bytes) : static_cast<size_t>(length);
    text.setValue(juce::String::fromUTF8(bytes, static_cast<int>(size)));
}
