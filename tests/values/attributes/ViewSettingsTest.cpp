/*
 * Covers two pieces of saved view state: which property groups are open, and the scale and
 * position of a view. Both go through saveToXml and loadFromXml; the view tests also count
 * notifications. Open groups depend on call order, because declaring a default resets what was
 * opened before.
 */
#include "values/attributes/PropertiesSettings.h"
#include "values/attributes/ViewTransform.h"

#include "AttributeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST(PropertiesSettings, openGroupsSaveInNameOrderAndLoadBackAlone)
{
    PropertiesSettings settings;
    settings.addDefaultOpenGroup("General");
    settings.openGroup("Steps");
    settings.openGroup("Colours");
    settings.closeGroup("General");

    juce::XmlElement e("openProperties");
    settings.saveToXml(e);
    // Steps was opened first but Colours is saved first, so the same open groups give the same XML
    // whatever order they were opened in.
    ASSERT_EQ(e.getNumChildElements(), 2);
    EXPECT_EQ(e.getChildElement(0)->getAllSubText(), "Colours");
    EXPECT_EQ(e.getChildElement(1)->getAllSubText(), "Steps");

    PropertiesSettings loaded;
    loaded.addDefaultOpenGroup("General");
    // Loading replaces the open groups instead of adding to them, so the default General is closed
    // afterwards until resetToDefaults.
    ASSERT_TRUE(loaded.loadFromXml(e));
    EXPECT_TRUE(loaded.isGroupOpen("Colours"));
    EXPECT_TRUE(loaded.isGroupOpen("Steps"));
    EXPECT_FALSE(loaded.isGroupOpen("General"));

    loaded.resetToDefaults();
    EXPECT_TRUE(loaded.isGroupOpen("General"));
    EXPECT_FALSE(loaded.isGroupOpen("Steps"));
}

TEST(PropertiesSettings, declaringADefaultDiscardsAGroupOpenedBefore)
{
    PropertiesSettings settings;
    settings.openGroup("Steps");
    // Defaults must be declared before groups are opened or loaded, or that state is lost.
    settings.addDefaultOpenGroup("General");
    EXPECT_FALSE(settings.isGroupOpen("Steps"));
    EXPECT_TRUE(settings.isGroupOpen("General"));

    // An element without children means that no group is open, not that the defaults apply.
    juce::XmlElement empty("openProperties");
    settings.loadFromXml(empty);
    EXPECT_FALSE(settings.isGroupOpen("General"));
}

TEST(ViewTransform, aLoadedScaleIsAtLeastOneThousandth)
{
    struct Case
    {
        const char* xml;
        double scale, position;
    };

    // A missing scale does not keep the view's 1 but ends at the minimum 0.001, as do zero,
    // negative and NaN scales. A missing position becomes 0.
    for (auto& c : std::vector<Case>{{"<v><Scale>2.5</Scale><Position>-3</Position></v>", 2.5, -3},
                                     {"<v><Scale>0</Scale></v>", 0.001, 0},
                                     {"<v><Position>4</Position></v>", 0.001, 4},
                                     {"<v><Scale>-7</Scale></v>", 0.001, 0},
                                     {"<v><Scale>nan</Scale></v>", 0.001, 0}})
    {
        ui::ViewTransform view(1, 0);
        int notified = 0;
        countNotifications(view, notified);
        ASSERT_TRUE(view.loadFromXml(*juce::parseXML(juce::String(c.xml)))) << c.xml;
        EXPECT_DOUBLE_EQ(view.getScale(), c.scale) << c.xml;
        EXPECT_DOUBLE_EQ(view.getPosition(), c.position) << c.xml;
        // Scale and position are loaded as one change, so even the row that alters both notifies
        // once.
        EXPECT_EQ(notified, 1);
    }
}

TEST(ViewTransform, settingTheCurrentValuesSendsNoNotification)
{
    ui::ViewTransform view(10, 0);
    int notified = 0;
    countNotifications(view, notified);

    view.set(10, 0);
    EXPECT_EQ(notified, 0);
    view.set(12, 0);
    view.set(12, 5);
    EXPECT_EQ(notified, 2);
    // NaN never equals itself, so both calls count as changes and the total goes from 2 to 4.
    view.set(std::nan(""), 5);
    view.set(std::nan(""), 5);
    EXPECT_EQ(notified, 4);

    juce::XmlElement e("viewTransform");
    view.set(0.1234567, 2);
    view.saveToXml(e);
    EXPECT_EQ(e.getChildByName("Scale")->getAllSubText(), "0.123457");
    EXPECT_EQ(e.getChildByName("Position")->getAllSubText(), "2");
}
