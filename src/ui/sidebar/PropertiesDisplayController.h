#pragma once

#include "foundation/notification/Broadcaster.h"
#include "widgets/properties/PropertiesProvider.h"

#include <memory>

class EditorBase;
class Properties;
class PropertiesDisplay;
class PropertiesSource;
class TitleComp;

namespace ui
{
class UiState;
}

/**
    Binds the properties sidebar to one source at a time: shows the sheet of
    the source's current provider in the display and its title in the title
    bar, rebuilds the sheet when the provider changes, keeps it while locked
    (pinned; a locked sidebar still fills an empty sheet), drops it while the
    sidebar is hidden (the UI state's properties-visible flag) and when its
    provider's object goes. Each sheet restores its open groups and scroll
    position from the object's remembered settings.

    The display, title bar, editor and UI state must outlive the controller;
    sources are not owned, the shown provider is shared with its source.
    Message thread.
*/
class PropertiesDisplayController : private Broadcaster::Listener,
                                    private PropertiesProvider::DisposalListener
{
public:
    PropertiesDisplayController(PropertiesDisplay& display, TitleComp& titleBar, EditorBase& editor,
                                ui::UiState& uiState);
    ~PropertiesDisplayController() override;

    /** Follows the source; null keeps the sheet until the next refresh, which then clears it. */
    void setSource(PropertiesSource* source);
    PropertiesSource* getSource() const noexcept { return source; }
    /** The source's name, empty without a source. */
    juce::String getSourceName() const;

    /** Locking keeps the sheet; unlocking jumps to the source's current provider. */
    void setLocked(bool locked);
    bool isLocked() const noexcept { return locked; }
    /** Showing rebuilds from the source, hiding clears. */
    void setShown(bool shown);
    bool isShown() const noexcept { return shown; }

    /** Replaces the sheet by one of the provider (none for null) and restores its scroll position. */
    void rebuild(std::shared_ptr<PropertiesProvider> provider);
    /** Applies the follow rule: unlocked, shows the source's provider; locked, only fills an empty sheet. */
    void refresh();
    /** Drops the sheet and empties the display and the title. */
    void clearSheet();

    PropertiesProvider* getProvider() const noexcept { return provider.get(); }
    Properties* getSheet() const noexcept { return sheet.get(); }

private:
    void broadcasterChanged(Broadcaster& source) override;
    void providerDisposed(PropertiesProvider* disposed) override;
    void empty(bool modelGone);

    PropertiesDisplay& display;
    TitleComp& titleBar;
    EditorBase& editor;
    ui::UiState& uiState;
    PropertiesSource* source = nullptr;
    std::shared_ptr<PropertiesProvider> provider;
    std::unique_ptr<Properties> sheet;
    bool locked = false;
    bool shown;
};
