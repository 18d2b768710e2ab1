#pragma once

#include "mappings/LocalMappings.h"

class MappingsEditor;

/**
    Shows the mapping dialogs of an editor window for its local mappings: the
    new-mapping dialog at the mouse, and the mappings page in the sidebar with
    the properties panel unpinned and showing the selected mapping's sheet.
    The editor must outlive it. Message thread.
*/
class MappingsPresenter : public controller::LocalMappings::Presenter
{
public:
    explicit MappingsPresenter(MappingsEditor& editor) : editor(editor) {}

    void showNewMappingDialog(const controller::Tag& target) override;
    void showMappingsPage(const controller::Tag& target) override;

private:
    MappingsEditor& editor;
};
