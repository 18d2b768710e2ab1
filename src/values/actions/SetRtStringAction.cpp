/*
 * Swaps a real-time text between two fixed-size copies held inside the action, so perform and undo
 * only hand over a stored buffer.
 */
#include "values/actions/SetRtStringAction.h"

#include <cstring>

namespace
{

std::array<char, SetRtStringAction::textBytes> cutText(const char* text)
{
    // The braces zero the array; with at most 31 bytes copied, a terminating zero remains. Thirty
    // ASCII letters followed by a two-byte character keep just the 30 letters.
    std::array<char, SetRtStringAction::textBytes> result{};
    const auto length = RtStringAttr::fittingLength(text, SetRtStringAction::textBytes - 1);
    // Also keeps a negative length from turning into a huge size_t.
    if (length > 0)
        std::memcpy(result.data(), text, static_cast<size_t>(length));
    return result;
}

} // namespace

SetRtStringAction::SetRtStringAction(std::shared_ptr<const Accessor<RtStringAttr>> a, const char* o,
                                     const char* n)
    : accessor(std::move(a)), oldText(cutText(o)), newText(cutText(n))
{
}

bool SetRtStringAction::perform()
{
    accessor->get()->setText(newText.data());
    return true;
}

bool SetRtStringAction::undo()
{
    accessor->get()->setText(oldText.data());
    return true;
}

std::shared_ptr<SetRtStringAction>
makeSetRtStringAction(std::shared_ptr<const Accessor<RtStringAttr>> accessor, const char* newText)
{
    // A local buffer is enough, since the constructor copies it.
    char oldText[SetRtStringAction::textBytes];
    accessor->get()->copyText(oldText, SetRtStringAction::textBytes);
    return std::make_shared<SetRtStringAction>(std::move(accessor), oldText, newText);
}
