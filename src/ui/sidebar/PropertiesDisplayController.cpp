/*
 * Follows one source and keeps the provider, its sheet, the display's rows and the title in step.
 * Broadcasts of the source and of the UI state both end in refresh(), which decides between
 * keeping the sheet, rebuild() and clearSheet(), while a provider's disposal goes straight to
 * empty(). Where a sheet is dropped, the old provider is unregistered first, then the sheet is
 * destroyed, then the display is cleared.
 */
#include "ui/sidebar/PropertiesDisplayController.h"

#include "core/document/UiState.h"
#include "widgets/layout/TitleComp.h"
#include "widgets/properties/Properties.h"
#include "widgets/properties/PropertiesSource.h"

PropertiesDisplayController::PropertiesDisplayController(PropertiesDisplay& shownIn, TitleComp& title,
                                                         EditorBase& editorWindow, ui::UiState& state)
    : display(shownIn), titleBar(title), editor(editorWindow), uiState(state),
      shown(state.isPropertiesVisible())
{
    uiState.addListener(this);
}

PropertiesDisplayController::~PropertiesDisplayController()
{
    uiState.removeListener(this);

    if (source != nullptr)
        source->removeListener(this);

    // The source may keep its share of the provider, which would then call a destroyed listener.
    if (provider != nullptr)
        provider->removeDisposalListener(this);

    sheet.reset();
}

void PropertiesDisplayController::setSource(PropertiesSource* newSource)
{
    if (newSource == source)
        return;

    if (source != nullptr)
        source->removeListener(this);

    source = newSource;

    if (source == nullptr)
        return;

    source->addListener(this);

    if (shown)
        refresh();
    else
        clearSheet();
}

juce::String PropertiesDisplayController::getSourceName() const
{
    return source != nullptr ? source->getName() : juce::String();
}

void PropertiesDisplayController::setLocked(bool shouldLock)
{
    // Locking alone changes nothing on show; unlocking catches up with the source changes passed
    // over meanwhile.
    locked = shouldLock;

    if (!locked)
        refresh();
}

void PropertiesDisplayController::setShown(bool shouldShow)
{
    if (shouldShow == shown)
        return;

    // The UI state is not told of this; its next broadcast puts its own flag in place of this one.
    shown = shouldShow;
    refresh();
}

void PropertiesDisplayController::rebuild(std::shared_ptr<PropertiesProvider> newProvider)
{
    if (provider != nullptr)
        provider->removeDisposalListener(this);

    sheet.reset();
    display.clear();
    provider = std::move(newProvider);

    if (provider != nullptr)
    {
        titleBar.setTitle(provider->getPropertiesTitle());
        sheet = provider->createProperties(display, editor);
        provider->addDisposalListener(this);
    }
    else
    {
        titleBar.setTitle({});
    }

    // Read before the layout: laying out makes the viewport report a position, which the sheet would store.
    const auto scrollPosition = sheet != nullptr ? sheet->getSavedScrollPosition() : 0;

    if (sheet != nullptr)
        sheet->showProperties();

    display.updateLayout();
    display.setScrollPosition(scrollPosition);
}

void PropertiesDisplayController::refresh()
{
    // Tested ahead of the lock, so a hidden sidebar or a missing source clears a locked sheet too.
    // Shown again while still locked, it fills from the source's provider of that moment.
    if (source == nullptr || !shown)
    {
        clearSheet();
        return;
    }

    auto wanted = source->getProvider();

    // Unlocked, a different provider, null included, replaces the held one. Locked, a held A stays
    // although the source now offers B; B is taken only when nothing is held.
    if (!locked ? wanted != provider : (provider == nullptr && wanted != nullptr))
        rebuild(std::move(wanted));
}

void PropertiesDisplayController::clearSheet()
{
    empty(false);
}

void PropertiesDisplayController::empty(bool modelGone)
{
    if (provider != nullptr)
        provider->removeDisposalListener(this);

    sheet.reset();
    // A disposed provider's rows must not reach for its model while they go.
    display.clear(modelGone ? PropertiesDisplay::PendingInput::drop
                            : PropertiesDisplay::PendingInput::commit);
    // This may be the last share of a provider that is still announcing its own disposal.
    provider.reset();
    titleBar.setTitle({});
    display.updateLayout();
    display.setScrollPosition(0);
}

void PropertiesDisplayController::broadcasterChanged(Broadcaster& changed)
{
    // The flag is taken over before refresh() reads it.
    if (&changed == &uiState && uiState.isPropertiesVisible() != shown)
        shown = uiState.isPropertiesVisible();

    refresh();
}

void PropertiesDisplayController::providerDisposed(PropertiesProvider* disposed)
{
    // The source broadcasts by itself when its own provider changes: nothing else is looked for here.
    if (disposed == provider.get())
        empty(true);
}
