/*
 * Puts a version badge on top of an update checker that gets scripted replies instead of using the
 * network. The fixture makes the checker in its set-up; a test then scripts the service and calls
 * makeBadge(). The reply is shared between the service and the factory given to the checker, so a
 * test can change the answer after the checker exists. The badge is built on a reference to the
 * checker, so it is destroyed first wherever the checker is replaced or dropped.
 */
#pragma once

// The version badge's tests: a checker whose requests are scripted, a
// settings file of their own, and the Config the editor fills.

#include "DesktopSupport.h"

#include "appkit/ProductRecord.h"
#include "appkit/Translation.h"
#include "appkit/VersionBadge.h"
#include "appkit/chrome/Logo.h"

#include <cstring>
#include <memory>
#include <string>

namespace tarnwick::test
{

struct Reply
{
    bool connects = true;
    std::string body;
};

// Answers every request with the reply it holds at the time of asking.
class ScriptedService
{
public:
    std::shared_ptr<Reply> reply = std::make_shared<Reply>();

    quorvane::appkit::UpdateChecker::RequestFactory factory()
    {
        // The lambda holds the shared pointer, not the service, and copies the Reply when a
        // request is made. A later answer() therefore reaches the next request, while one already
        // made keeps its script.
        auto shared = reply;
        return [shared] (const juce::String&, const juce::String&, int) -> std::unique_ptr<UpdateChecker::Request> {
            return std::make_unique<Request> (*shared);
        };
    }

    // The version goes into the JSON unescaped, and outdated is true whatever the version is. This
    // also ends an earlier goOffline().
    void answer (const std::string& latest)
    {
        reply->connects = true;
        reply->body = R"({"schema":1,"latest":")" + latest + R"(","outdated":true})";
    }
    void goOffline() { reply->connects = false; }

private:
    class Request : public UpdateChecker::Request
    {
    public:
        explicit Request (Reply r) : script (std::move (r)) {}
        bool connect() override { return script.connects; }
        int statusCode() override { return 200; }
        int read (void* buffer, int count) override
        {
            // Hands out the body in pieces: 50 bytes read with a count of 32 give 32, then 18,
            // then 0.
            const auto n = std::min<std::size_t> (static_cast<std::size_t> (count), script.body.size() - position);
            std::memcpy (buffer, script.body.data() + position, n);
            position += n;
            return static_cast<int> (n);
        }
        bool finished() override { return position == script.body.size(); }
        void cancel() override {}

    private:
        Reply script;
        std::size_t position = 0;
    };
};

inline const juce::String reverbPage { testProduct.productPage.data(), testProduct.productPage.size() };

// The Config the editor gives its badge.
inline quorvane::appkit::VersionBadge::Config editorConfig()
{
    using namespace quorvane::appkit;
    VersionBadge::Config c;
    c.product = testProduct;
    c.productLink = reverbPage + "?utm_source=reverb&utm_medium=plugin";
    c.edition = "Freeware";
    c.buildHash = "1ba3b18";
    c.buildTime = 20261206141030;
    c.buildParts = { { "quorvane-core", {}, {}, "f224b04", "local" } };
    c.iconDrawer = [] (juce::Graphics& g, float x, float y, float s) {
        chrome::drawProductLogo (g, { x - s / 2.0f, y - s / 2.0f, s, s }, 1.0f);
    };
    c.frameColour = juce::Colour (0xFF9778FF);
    c.linkColour = juce::Colour (0xFFB9A6FF);
    c.actionColour = juce::Colour (0xFFFF8A3D);
    c.textColour = juce::Colour (0xFFDEDDE8);
    c.backgroundColour = juce::Colour (0xFF111119);
    return c;
}

class BadgeTest : public DesktopTest
{
protected:
    void SetUp() override
    {
        quorvane::appkit::languageOverride() = "en";
        makeChecker ("v0.1.4");
    }

    void TearDown() override
    {
        // The override is not part of the fixture, so it is cleared here for the tests that
        // follow.
        quorvane::appkit::languageOverride() = {};
        badge.reset();
        checker.reset();
    }

    void makeChecker (const juce::String& version)
    {
        badge.reset();
        auto c = quorvane::appkit::UpdateChecker::makeConfig (testProduct, version);
        c.settings = settings.provider();
        c.requestFactory = service.factory();
        checker = std::make_unique<quorvane::appkit::UpdateChecker> (c);
    }

    // Needs the checker that SetUp() has made. The returned reference holds until the next
    // makeBadge(), makeChecker() or TearDown().
    quorvane::appkit::VersionBadge& makeBadge (quorvane::appkit::VersionBadge::Config config = editorConfig(),
                                               const juce::String& format = "VST3")
    {
        badge = std::make_unique<quorvane::appkit::VersionBadge> (*checker, std::move (config), format);
        return *badge;
    }

    // Declared before the checker, whose provider points into it, so that it is destroyed later.
    TempSettings settings;
    ScriptedService service;
    std::unique_ptr<quorvane::appkit::UpdateChecker> checker;
    std::unique_ptr<quorvane::appkit::VersionBadge> badge;
};

} // namespace tarnwick::test
