/*
 * Shows the options of a transform as small panels and converts them to and from XML.
 * makePanelFactory() picks the factory for a kind of panel, and the factory's make() builds a
 * panel with its starting value. From then on setSettings() loads an element into the control and
 * getSettings() writes the control's state into a new "Options" element. When the control reports
 * a change, the panel calls broadcast(), and its listeners can ask for the settings again.
 */
#include "ui/sheets/transforms/TransformPanels.h"

#include "foundation/files/XmlHelpers.h"
#include "widgets/controls/Checkbox.h"
#include "widgets/controls/Spinner.h"
#include "widgets/factories/ComponentFactories.h"

#include <charconv>
#include <cmath>

namespace transform
{

namespace
{

/** The shortest text that reads back as the same double, independent of the locale. */
juce::String shortestText(double value)
{
    // The shortest form of a double takes at most 24 characters, as in -2.2250738585072014e-308,
    // so the buffer always suffices and the error code needs no check. std::to_chars writes no
    // terminating zero, hence the explicit length: 0.1 gives three characters.
    char text[32];
    const auto end = std::to_chars(text, text + sizeof(text), value).ptr;
    return juce::String(text, static_cast<size_t>(end - text));
}

/** A label over a spinner; writes the spinner's value under one tag. */
class SpinnerPanel : public TransformSettingsDialog, private Spinner::Listener
{
public:
    struct Setup
    {
        const char* label;
        const char* tag;
        double minimum;
        double maximum;
        double value;
        bool continuous; ///< no snapping: typed fractions stay
    };

    explicit SpinnerPanel(const Setup& s) : setup(s), label(makeLabel(s.label)), spinner(nullptr)
    {
        // The limits are set before the value, so that it is not held against the spinner's
        // default range. The listener is added last, which keeps this set-up from reaching
        // broadcast().
        spinner.setMinimum(s.minimum, false);
        spinner.setMaximum(s.maximum, false);
        if (s.continuous)
            spinner.setInterval(0.0, false);
        spinner.setValue(s.value, false);
        spinner.getTextBox().setSelectAllWhenFocused(false);
        addAndMakeVisible(*label);
        addAndMakeVisible(spinner);
        spinner.addListener(this);
    }

    // The spinner is a member and is destroyed after this body, so the listener is removed while
    // both still exist.
    ~SpinnerPanel() override { spinner.removeListener(this); }

    void setSettings(const juce::XmlElement* settings) override
    {
        if (settings == nullptr)
            return;
        // A missing child reads as 0, not as the setup's starting value: "Options" without
        // "Amount" shows 0, although a new panel starts at 1.
        const double v = setup.continuous ? xml::getChildDouble(*settings, setup.tag, 0.0)
                                          : static_cast<double>(xml::getChildInt(*settings, setup.tag, 0));
        // A double read from text may be infinite or not a number; such a value becomes 0 before
        // it reaches the spinner.
        spinner.setValue(std::isfinite(v) ? v : 0.0, false);
    }

    std::unique_ptr<juce::XmlElement> getSettings() const override
    {
        auto options = std::make_unique<juce::XmlElement>("Options");
        if (setup.continuous)
            // Full precision: the shared writer keeps six digits, which would turn 2147483647
            // into 2.14748e+09.
            xml::addChildText(*options, setup.tag, shortestText(spinner.getValue()));
        else
            xml::addChildText(*options, setup.tag, static_cast<int>(spinner.getValue()));
        return options;
    }

    void resized() override
    {
        label->setBounds(0, 0, 96, 20);
        spinner.setBounds(0, 20, 96, 22);
    }

private:
    void spinnerValueChanged(Spinner&, double) override { broadcast(); }

    // A copy, but its label and tag are bare pointers, so a Setup has to be made with texts that
    // outlive the panel, such as string literals.
    const Setup setup;
    std::unique_ptr<juce::Label> label;
    StandardSpinner spinner;
};

class ShufflePanel : public TransformSettingsDialog, private Checkbox::Listener
{
public:
    ShufflePanel() : checkbox(makeCheckbox("Coherent Shuffle"))
    {
        checkbox->addListener(this);
        addAndMakeVisible(*checkbox);
    }

    ~ShufflePanel() override { checkbox->removeListener(this); }

    void setSettings(const juce::XmlElement* settings) override
    {
        if (settings != nullptr)
            checkbox->setChecked(xml::getChildBool(*settings, "Coherent", false), false);
    }

    std::unique_ptr<juce::XmlElement> getSettings() const override
    {
        auto options = std::make_unique<juce::XmlElement>("Options");
        xml::addChildText(*options, "Coherent", checkbox->isChecked());
        return options;
    }

    void resized() override { checkbox->setBounds(0, 0, getWidth(), 22); }

private:
    void checkboxChanged(Checkbox&, bool) override { broadcast(); }

    std::unique_ptr<Checkbox> checkbox;
};

} // namespace

std::unique_ptr<TransformSettingsDialog> NumericPanelFactory::make(Transform*) const
{
    // Continuous, so a typed 2.5 stays and is written as "2.5". The transform is not consulted;
    // the panel shows 0 until setSettings() is called.
    return std::make_unique<SpinnerPanel>(
        SpinnerPanel::Setup{"Value:", "Value", -2147483648.0, 2147483647.0, 0.0, true});
}

std::unique_ptr<TransformSettingsDialog> AmountPanelFactory::make(Transform*) const
{
    return std::make_unique<SpinnerPanel>(
        SpinnerPanel::Setup{"Amount:", "Amount", -1024.0, 10924.0, 1.0, false});
}

std::unique_ptr<TransformSettingsDialog> ShufflePanelFactory::make(Transform*) const
{
    return std::make_unique<ShufflePanel>();
}

std::unique_ptr<CreateSettingsDialog> makePanelFactory(SettingsPanel panel)
{
    switch (panel)
    {
    case SettingsPanel::value:
        return std::make_unique<NumericPanelFactory>();
    case SettingsPanel::amount:
        return std::make_unique<AmountPanelFactory>();
    case SettingsPanel::shuffle:
        return std::make_unique<ShufflePanelFactory>();
    }
    // Reached only by a value that no case names. With no default case, a compiler can warn when
    // the enumeration gains a member.
    return nullptr;
}

} // namespace transform
