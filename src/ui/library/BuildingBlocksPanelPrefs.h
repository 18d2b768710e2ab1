#pragma once

#include "foundation/notification/Broadcaster.h"

class Dictionary;

namespace library
{

/**
    What a page keeps of its building-blocks panel in its settings group
    "palette": whether the panel is shown ("visible") and whether its
    information pane is ("infoPanelVisible"), both true by default. Read when
    made, written back when destroyed. The setters broadcast only on a change.

    Owned by the page; borrows the page's settings, which must outlive it.
    Message thread.
*/
class BuildingBlocksPanelPrefs : public Broadcaster
{
public:
    /** Takes the group "palette" of the page's settings, made when missing. */
    explicit BuildingBlocksPanelPrefs(Dictionary& pageSettings);
    ~BuildingBlocksPanelPrefs() override;

    bool isVisible() const noexcept { return visible; }
    bool isInfoPanelVisible() const noexcept { return infoPanelVisible; }
    void setVisible(bool shouldBeVisible);
    void setInfoPanelVisible(bool shouldBeVisible);

    /** The group "palette", which the panel also keeps its pane height and tree state in. */
    Dictionary& getPalette() noexcept { return palette; }

private:
    Dictionary& palette;
    bool visible;
    bool infoPanelVisible;
};

} // namespace library
