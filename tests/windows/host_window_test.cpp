// HostWindow with the stand-in engine, inside the test process.
#include "engine_project.h"
#include "host_window.h"
#include "message_pump.h"
#include "stand_in_engine.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using TestHostWindow = HostWindow;

// Builds the project from the "data" folder, which the first test expects to give a module path of
// data\app.so. The second argument carries non-ASCII text, to show the arguments reach the engine
// unchanged.
EngineProject TestProject() {
    EngineProject project = EngineProject::FromDataFolder(L"data");
    project.arguments = {"--flag", "değer"};
    return project;
}

// Linear search over every event the engine has recorded so far, in any position.
bool HasEvent(const StandInEngine& engine, const std::string& event) {
    const auto& events = engine.Events();
    return std::find(events.begin(), events.end(), event) != events.end();
}

} // namespace

// Besides the module and its arguments, this checks that the engine's view is a child of the host
// window and fills its client area.
TEST(HostWindow, StartsEngineWithProjectAndAdoptsItsView) {
    StandInEngine engine({});
    TestHostWindow window(engine, TestProject());
    ASSERT_TRUE(window.Open(L"Pelvoro - Dervo ERP", 10, 10, 640, 480));
    EXPECT_EQ(engine.ModulePath(), L"data\\app.so");
    EXPECT_EQ(engine.Arguments(), (std::vector<std::string>{"--flag", "değer"}));
    EXPECT_TRUE(HasEvent(engine, "plugin registered: LinkOpenerPlugin"));
    ASSERT_NE(engine.ViewWindow(), nullptr);
    EXPECT_EQ(GetParent(engine.ViewWindow()), window.WindowHandle());
    RECT client{}, content{};
    GetClientRect(window.WindowHandle(), &client);
    GetClientRect(engine.ViewWindow(), &content);
    EXPECT_EQ(content.right, client.right);
    EXPECT_EQ(content.bottom, client.bottom);
}

TEST(HostWindow, HiddenUntilFirstFrameThenRevealed) {
    StandInEngine::Options options;
    // The first frame is delayed by 150 ms, so the window can be checked while it is still hidden
    // straight after Open.
    options.frameDelayMs = 150;
    StandInEngine engine(options);
    TestHostWindow window(engine, TestProject());
    ASSERT_TRUE(window.Open(L"t", 10, 10, 640, 480));
    EXPECT_FALSE(IsWindowVisible(window.WindowHandle()));
    EXPECT_EQ(engine.FramesDrawn(), 0);
    // Dispatches messages until the window becomes visible, giving up after 5000 ms.
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(window.WindowHandle()) != 0; }, 5000));
    EXPECT_GE(engine.FramesDrawn(), 1);
    // The reveal happened from the frame callback, after the frame.
    const auto& events = engine.Events();
    const auto frame = std::find(events.begin(), events.end(), "frame 1");
    const auto after = std::find(events.begin(), events.end(), "after frame callback");
    // Both iterators point into the same event list, so < compares positions. The end check rules
    // out a missing "after frame callback" event.
    EXPECT_TRUE(frame < after && after != events.end());
}

TEST(HostWindow, ModuleThatNeverDrawsLeavesWindowHidden) {
    StandInEngine::Options options;
    // The engine never draws, so after 600 ms of pumping no frame callback has come and the window
    // must still be hidden.
    options.drawsFrames = false;
    StandInEngine engine(options);
    TestHostWindow window(engine, TestProject());
    ASSERT_TRUE(window.Open(L"t", 10, 10, 640, 480));
    PumpFor(600);
    EXPECT_FALSE(IsWindowVisible(window.WindowHandle()));
    EXPECT_EQ(engine.FramesDrawn(), 0);
}

TEST(HostWindow, ViewControllerFailureFailsOpenAndNeverShows) {
    StandInEngine::Options options;
    options.failViewController = true;
    StandInEngine engine(options);
    {
        TestHostWindow window(engine, TestProject());
        EXPECT_FALSE(window.Open(L"t", 10, 10, 640, 480));
        ASSERT_NE(window.WindowHandle(), nullptr);
        EXPECT_FALSE(IsWindowVisible(window.WindowHandle()));
        PumpFor(200);
        EXPECT_FALSE(IsWindowVisible(window.WindowHandle()));
    }
    EXPECT_FALSE(engine.EngineAlive());
    // No plugin registration is expected when the view controller fails.
    EXPECT_FALSE(HasEvent(engine, "plugin registered: LinkOpenerPlugin"));
}

TEST(HostWindow, MessagesHandledByEngineGetNoHostHandling) {
    struct Case {
        std::set<UINT> handled;
        LRESULT fontChangeResult;
        int fontReloads;
    };
    // With no handled messages, the host answers WM_FONTCHANGE with 0 and reloads fonts once. When
    // the engine handles it, the engine's kHandledResult is returned and the host reloads nothing.
    const Case cases[] = {
        {{}, 0, 1},
        {{WM_FONTCHANGE}, StandInEngine::kHandledResult, 0},
    };
    for (const Case& c : cases) {
        StandInEngine::Options options;
        options.handledMessages = c.handled;
        StandInEngine engine(options);
        TestHostWindow window(engine, TestProject());
        ASSERT_TRUE(window.Open(L"t", 10, 10, 640, 480));
        EXPECT_EQ(SendMessageW(window.WindowHandle(), WM_FONTCHANGE, 0, 0), c.fontChangeResult);
        EXPECT_EQ(engine.FontReloads(), c.fontReloads);
    }
}

TEST(HostWindow, ResizeHandledByEngineLeavesContentAlone) {
    StandInEngine::Options options;
    // With WM_SIZE handled by the engine, resizing the host to 900 by 700 must leave the view's
    // client size as it was before.
    options.handledMessages = {WM_SIZE};
    StandInEngine engine(options);
    TestHostWindow window(engine, TestProject());
    ASSERT_TRUE(window.Open(L"t", 10, 10, 640, 480));
    RECT before{};
    GetClientRect(engine.ViewWindow(), &before);
    SetWindowPos(window.WindowHandle(), nullptr, 0, 0, 900, 700, SWP_NOZORDER | SWP_NOACTIVATE);
    RECT after{};
    GetClientRect(engine.ViewWindow(), &after);
    EXPECT_EQ(after.right, before.right);
    EXPECT_EQ(after.bottom, before.bottom);
}

TEST(HostWindow, DestroyingWindowEndsEngineAndPostsQuitWhenAsked) {
    for (const bool exitOnClose : {true, false}) {
        // Removes any WM_QUIT left by an earlier pass or test, so the later TakeQuitMessage sees
        // only the quit from this pass.
        TakeQuitMessage();
        StandInEngine engine({});
        TestHostWindow window(engine, TestProject());
        ASSERT_TRUE(window.Open(L"t", 10, 10, 640, 480));
        window.SetExitOnClose(exitOnClose);
        ASSERT_TRUE(engine.EngineAlive());
        DestroyWindow(window.WindowHandle());
        EXPECT_FALSE(engine.EngineAlive());
        // Destroying the window ends the engine at once and resets the stored handle to null;
        // WM_QUIT is posted only when exitOnClose was set.
        EXPECT_EQ(window.WindowHandle(), nullptr);
        EXPECT_EQ(TakeQuitMessage(), exitOnClose);
    }
}

TEST(HostWindow, DestructorEndsEngine) {
    StandInEngine engine({});
    {
        TestHostWindow window(engine, TestProject());
        ASSERT_TRUE(window.Open(L"t", 10, 10, 640, 480));
        ASSERT_TRUE(engine.EngineAlive());
    }
    EXPECT_FALSE(engine.EngineAlive());
    // "engine ended" must be the last event, so nothing reaches the engine after the destructor
    // ends it.
    EXPECT_EQ(engine.Events().back(), "engine ended");
}
