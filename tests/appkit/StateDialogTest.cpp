// The standalone program's state dialogs, where the desktop offers none of
// its own: a file's name can be typed as soon as one opens.

#include "StandaloneRig.h"
#include "support/BareDisplay.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
using test_support::StandaloneRig;

class StandaloneStateDialogs : public ::testing::Test
{
protected:
    test_support::BareDisplayFirst display;
    juce::ScopedJuceInitialiser_GUI framework;
};

TEST_F (StandaloneStateDialogs, ANameTypedAsSoonAsADialogOpensGoesIntoItsNameBox)
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "the desktop's own dialogs are used here";
    StandaloneRig rig ({ { "Fake Two", 2 } });
    using Open = void (juce::StandalonePluginHolder::*)();
    const std::pair<const char*, Open> dialogs[] = { { "save", &juce::StandalonePluginHolder::askUserToSaveState },
                                                     { "load", &juce::StandalonePluginHolder::askUserToLoadState } };
    for (const auto& [what, open] : dialogs)
    {
        SCOPED_TRACE (what);
        ((*rig.holder).*open)();
        auto* box = dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent());
        ASSERT_NE (box, nullptr);
        auto* peer = box->getPeer();
        ASSERT_NE (peer, nullptr);
        testing_support::pumpMessages (200);
        // A window manager gives the new window the focus only later.
        juce::Component::unfocusAllComponents();
        peer->handleFocusGain();
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        auto* name = dynamic_cast<juce::TextEditor*> (focused);
        ASSERT_NE (name, nullptr) << "the focus is on "
                                  << (focused != nullptr ? typeid (*focused).name() : "nothing");
        EXPECT_TRUE (box->isParentOf (name));
        for (const char c : juce::String ("mine.state"))
            peer->handleKeyPress (juce::KeyPress (c, {}, c));
        EXPECT_TRUE (name->getText().endsWith ("mine.state"));

        // Escape still cancels.
        peer->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
        testing_support::pumpUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }, 2000);
        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr) << "Escape left the dialog open";
        if (auto* left = juce::Component::getCurrentlyModalComponent())
            left->exitModalState (0);
        testing_support::pumpMessages (100);
    }
}
} // namespace
