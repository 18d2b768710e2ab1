#pragma once

namespace testsupport
{

/** How the receiver behind an operator under test answers a value the operator sends on. */
enum class Receiver
{
    accepts,
    refuses,
    // It would take the 257th nested receive: the operator is started at the depth that makes it so.
    pastTheLimit
};

inline constexpr Receiver everyReceiver[] = {Receiver::accepts, Receiver::refuses, Receiver::pastTheLimit};

/** The depth to start the operator's receive from: at the limit's edge when its receiver is past it. */
inline constexpr int startingDepthFor(Receiver receiver) noexcept
{
    return receiver == Receiver::pastTheLimit ? 255 : 10;
}

} // namespace testsupport
