#pragma once

#include "ViewsRig.h"

#include "timing/scales/Scales.h"
#include "ui/browsers/views/ScaleFileChooser.h"
#include "ui/browsers/views/ScalesUi.h"

#include <deque>

namespace scaletest
{
/** Answers each dialog at once with what the test queued; remembers what was asked. */
class ScriptedChooser : public scale::ScaleFileChooser
{
public:
    void chooseFilesToOpen(const juce::String& title, const juce::File& folder, const juce::String& patterns,
                           FilesChosen chosen) override
    {
        titles.add(title);
        // The three records grow together, so the same index in titles, starts and patternsAsked
        // describes one dialog. For a save the entry here is the proposed file, not a folder.
        starts.add(folder);
        patternsAsked.add(patterns);
        chosen(take());
    }

    void chooseFileToSave(const juce::String& title, const juce::File& initial, const juce::String& patterns,
                          FilesChosen chosen) override
    {
        titles.add(title);
        starts.add(initial);
        patternsAsked.add(patterns);
        chosen(take());
    }

    juce::Array<juce::File> take()
    {
        // An empty queue answers with no files, as a cancelled dialog does, so a test that queues
        // nothing needs no special setup.
        if (answers.empty())
            return {};
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::deque<juce::Array<juce::File>> answers;
    juce::StringArray titles, patternsAsked;
    juce::Array<juce::File> starts;
};

/** A scales window over a library with the built-ins, an editor that keeps every step, an empty "Scales"
    folder. */
class ScalesRig : public testsupport::WindowFixture
{
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        if (IsSkipped())
            return;
        scales.addBuiltInScales();
        editor.main.setSize(1000, 800);
        ASSERT_TRUE(folder().createDirectory());
        makeWindow();
    }

    void TearDown() override
    {
        // The box goes first, while the window that opened the form in it still exists.
        editor.closeHoverBox();
        window.reset();
    }

    void makeWindow()
    {
        window = std::make_unique<scale::ScalesUi>(
            scales, scale::ScalesUi::Services{editor, chooser, [this] { return folder(); }});
        window->setBounds(0, 0, 400, 500);
    }

    juce::File folder() const { return temp.get().getChildFile("Scales"); }

    // Adds to the library without going through the editor, so setup leaves no undo step. The
    // broadcast brings the window's rows up to date.
    void addUserScale(const juce::String& name, scale::Mask mask)
    {
        scales.addUserScale(std::make_unique<scale::Scale>(name, mask));
        scales.broadcast();
    }

    juce::StringArray names() const
    {
        juce::StringArray result;
        for (int i = 0; i < scales.getNumUserScales(); ++i)
            result.add(scales.getUserScale(i)->getName());
        return result;
    }

    std::vector<int> selected() const
    {
        std::vector<int> rows;
        auto set = window->getList().getSelectedRows();
        for (int i = 0; i < set.size(); ++i)
            rows.push_back(set[i]);
        return rows;
    }

    void select(std::initializer_list<int> rows)
    {
        juce::SparseSet<int> set;
        // Ranges exclude their end, so {r, r + 1} is the single row r.
        for (auto r : rows)
            set.addRange({r, r + 1});
        window->getList().setSelectedRows(set, juce::sendNotification);
    }

    testsupport::TempFolder temp;
    scale::Scales scales;
    viewstest::HistoryEditor editor;
    ScriptedChooser chooser;
    // Declared last and so destroyed first, before the library, editor and chooser it was built
    // with.
    std::unique_ptr<scale::ScalesUi> window;
};
} // namespace scaletest
