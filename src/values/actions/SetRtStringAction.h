#pragma once

#include "foundation/undo/AbstractAction.h"
#include "foundation/undo/Accessor.h"
#include "values/attributes/RtStringAttr.h"

#include <array>
#include <memory>

/** Sets a real-time text; both texts are kept cut to 31 bytes of whole UTF-8 characters. */
class SetRtStringAction : public AbstractAction
{
public:
    static constexpr int textBytes = 32;

    SetRtStringAction(std::shared_ptr<const Accessor<RtStringAttr>> accessor, const char* oldText,
                      const char* newText);

    bool perform() override;
    bool undo() override;

private:
    std::shared_ptr<const Accessor<RtStringAttr>> accessor;
    std::array<char, textBytes> oldText;
    std::array<char, textBytes> newText;
};

/** The old text is copied out of the attribute under its lock now. */
std::shared_ptr<SetRtStringAction>
makeSetRtStringAction(std::shared_ptr<const Accessor<RtStringAttr>> accessor, const char* newText);
