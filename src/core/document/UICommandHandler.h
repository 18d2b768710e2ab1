#pragma once

/**
    Numeric commands that the editor sends to the core from its main menu and
    from key presses, with argument 0. Message thread.
*/
class UICommandHandler
{
public:
    static constexpr int startLearning = 1005;
    static constexpr int stopLearning = 1006;
    static constexpr int closeTemporaryViews = 1019;

    virtual ~UICommandHandler() = default;

    /** True when the command was carried out. */
    virtual bool handleCommand(int commandId, int argument) = 0;
};
