// The portal hotkeys against a fake GlobalShortcuts portal on a private session bus: the
// session and the bindings it asks for, presses reaching the dispatch, shortcuts the user
// declines, release, the user told what the desktop waits for or refused, and the choice
// between the portal and X11 at start-up.

#include "platform/portal/portal_hotkeys.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <cstdlib>
#include <memory>
#include <optional>

#include "audition/audition.hpp"
#include "core/hotkeys.hpp"
#include "core/texts.hpp"
#include "platform/linux/session_hotkeys.hpp"
#include "support/fakes.hpp"
#include "support/session_bus.hpp"

namespace ywf {
namespace {

using namespace std::chrono_literals;
using test::FakePortal;

// The calls named `call` that the portal recorded, oldest first.
std::vector<QJsonObject> callsNamed(const FakePortal& portal, const char* call) {
    // Each recorded call is one JSON text; an entry that does not parse gives an empty object,
    // whose call name never matches.
    std::vector<QJsonObject> found;
    for (const QString& entry : portal.calls()) {
        const QJsonObject object = QJsonDocument::fromJson(entry.toUtf8()).object();
        if (object.value(QStringLiteral("call")).toString() == QLatin1String(call)) {
            found.push_back(object);
        }
    }
    return found;
}

// The tool on fakes, with the portal hotkeys in place of the fake hotkey service.
struct PortalTool {
    // The service is given the private session bus and the fake messages, where it reports
    // declined or withdrawn hotkeys.
    explicit PortalTool(PortalHotkeyService::Options options = defaults())
        : hotkeys(QDBusConnection::sessionBus(), messages, std::move(options)) {}

    static PortalHotkeyService::Options defaults() {
        PortalHotkeyService::Options options;
        // A fixed parent window handle that the first test finds again in the BindShortcuts call.
        options.parentWindow = [] { return std::string("x11:2a00007"); };
        // Tests shorten answerTimeout to make an unanswered portal count as failed quickly; the
        // 30-second pendingNotice keeps the waiting notice out of every test but the one that
        // shortens it.
        options.answerTimeout = 2s;
        options.pendingNotice = 30s;
        return options;
    }

    // The identifier that registration stored in the tool state for this slot.
    std::int32_t id(Slot slot) const { return state.workSlots[slot]; }
    bool settle() {
        // Portal answers arrive only through the Qt event loop, so this keeps the loop running for
        // up to 10 seconds until the service reports settled.
        return QTest::qWaitFor([&] { return hotkeys.settled(); }, 10000);
    }

    ToolState state;
    test::FakeWindow window;
    test::FakeFiles files;
    test::FakeOpenDialog openDialog;
    test::FakeFolderDialog folderDialog;
    test::FakeMessages messages;
    test::FakeClock clock;
    RandomGenerator random;
    test::FakeLink link;
    test::FakePlayer player;
    // Members are built in declaration order: messages exists before the service takes it, and the
    // service exists before platform and tool take it.
    PortalHotkeyService hotkeys;
    test::FakeProgress progress;
    Platform platform{files,  openDialog, folderDialog, messages, clock,
                      random, link,       player,       hotkeys,  progress};
    Tool tool{state, window, platform};
};

// The session path from the latest CreateSession call, or an empty string if there was none.
QString sessionOf(const FakePortal& portal) {
    const auto created = callsNamed(portal, "CreateSession");
    return created.empty() ? QString() : created.back().value(QStringLiteral("session")).toString();
}

TEST(PortalHotkeys, BindsTheFourHotkeysInOneSessionWithTriggersAndDescriptions) {
    FakePortal portal;
    ASSERT_TRUE(portal.start());
    PortalTool t;
    registerHotkeys(t.tool);

    // Identifiers at once, one number per call and in table order.
    const std::int32_t first = t.id(Slot::hotkeyBack);
    ASSERT_NE(first, 0);
    EXPECT_EQ(t.id(Slot::hotkeyForward), first + 1);
    EXPECT_EQ(t.id(Slot::hotkeyMarkStart), first + 2);
    EXPECT_EQ(t.id(Slot::hotkeyMarkEnd), first + 3);

    // After settling, one session and one BindShortcuts call carry all four shortcuts.
    ASSERT_TRUE(t.settle());
    ASSERT_EQ(callsNamed(portal, "CreateSession").size(), 1u);
    const auto binds = callsNamed(portal, "BindShortcuts");
    ASSERT_EQ(binds.size(), 1u);
    EXPECT_EQ(binds[0].value(QStringLiteral("session")).toString(), sessionOf(portal));
    EXPECT_EQ(binds[0].value(QStringLiteral("parent_window")).toString(),
              QStringLiteral("x11:2a00007"));
    const QJsonArray shortcuts = binds[0].value(QStringLiteral("shortcuts")).toArray();
    ASSERT_EQ(shortcuts.size(), qsizetype(kHotkeys.size()));
    // Preferred triggers in kHotkeys order, with the key in lower case.
    const char* triggers[] = {"SHIFT+w", "SHIFT+r", "SHIFT+u", "SHIFT+o"};
    for (std::size_t i = 0; i < kHotkeys.size(); ++i) {
        const QJsonObject s = shortcuts[qsizetype(i)].toObject();
        EXPECT_EQ(s.value(QStringLiteral("id")).toString(), QString::fromUtf8(kHotkeys[i].name));
        EXPECT_EQ(s.value(QStringLiteral("description")).toString(),
                  QString::fromUtf8(kHotkeys[i].description));
        EXPECT_EQ(s.value(QStringLiteral("preferred_trigger")).toString(),
                  QLatin1String(triggers[i]));
    }
    for (Slot slot :
         {Slot::hotkeyBack, Slot::hotkeyForward, Slot::hotkeyMarkStart, Slot::hotkeyMarkEnd}) {
        EXPECT_TRUE(t.hotkeys.isBound(t.id(slot)));
    }
    EXPECT_TRUE(t.messages.shown.empty());  // all allowed: nothing to say
}

TEST(PortalHotkeys, AnActivatedShortcutReachesTheDispatchWithItsIdentifier) {
    FakePortal portal;
    ASSERT_TRUE(portal.start());
    PortalTool t;
    registerHotkeys(t.tool);
    ASSERT_TRUE(t.settle());
    const QString session = sessionOf(portal);

    // The fake portal signals a press of the shortcut with id "mark-start" in the tool's session.
    portal.activate(session, QStringLiteral("mark-start"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !t.window.hotkeySink.posts.empty(); }, 5000));
    ASSERT_EQ(t.window.hotkeySink.posts.size(), 1u);
    // The post carries the slot's identifier and 0.
    EXPECT_EQ(t.window.hotkeySink.posts[0], std::make_pair(t.id(Slot::hotkeyMarkStart), 0));

    // The press runs the dispatch as the hidden label's feedback event does.
    t.state.sourcePath = "/music/a.mp3";
    t.state.sourceBytes = ByteArray::fromText(std::string(1000, 'x'));
    t.state.workSlots[Slot::playPercent] = 42;
    t.player.state = 1;
    const auto [identifier, second] = t.window.hotkeySink.posts[0];
    onHotkey(t.tool, identifier, second);
    // With playPercent 42 set above, the dispatch stores 420 as the start mark and passes one
    // sound to the player.
    EXPECT_EQ(t.state.workSlots[Slot::markStart], 420);
    EXPECT_EQ(t.player.sounds.size(), 1u);

    // Another session's shortcut and an unknown id are not the tool's.
    portal.activate(session + QStringLiteral("x"), QStringLiteral("mark-end"));
    portal.activate(session, QStringLiteral("no-such-shortcut"));
    portal.activate(session, QStringLiteral("seek-back"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return t.window.hotkeySink.posts.size() == 2; }, 5000));
    // The extra wait lets a wrongly passed press arrive as a third post before the count is
    // checked.
    QTest::qWait(100);
    ASSERT_EQ(t.window.hotkeySink.posts.size(), 2u);
    EXPECT_EQ(t.window.hotkeySink.posts[1], std::make_pair(t.id(Slot::hotkeyBack), 0));
}

TEST(PortalHotkeys, ADeclinedShortcutIsToldAndSilentWhileTheOthersWork) {
    // The fake portal declines the seek-forward shortcut and grants the rest.
    FakePortal portal({QStringLiteral("--decline"), QStringLiteral("seek-forward")});
    ASSERT_TRUE(portal.start());
    PortalTool t;
    registerHotkeys(t.tool);
    ASSERT_TRUE(t.settle());

    EXPECT_FALSE(t.hotkeys.isBound(t.id(Slot::hotkeyForward)));
    EXPECT_TRUE(t.hotkeys.isBound(t.id(Slot::hotkeyBack)));
    EXPECT_TRUE(t.hotkeys.isBound(t.id(Slot::hotkeyMarkStart)));
    EXPECT_TRUE(t.hotkeys.isBound(t.id(Slot::hotkeyMarkEnd)));
    // The user hears which hotkey does not work.
    ASSERT_EQ(t.messages.shown.size(), 1u);
    EXPECT_EQ(t.messages.shown[0].kind, MessageKind::warning);
    // The warning is the declined text followed by one line per declined hotkey with its key and
    // description.
    EXPECT_EQ(t.messages.shown[0].text,
              std::string(texts::hotkeysDeclined) + "\nShift+R（前进百分之一）");

    const QString session = sessionOf(portal);
    portal.activate(session, QStringLiteral("seek-forward"));
    portal.activate(session, QStringLiteral("mark-end"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !t.window.hotkeySink.posts.empty(); }, 5000));
    // The wait gives a wrongly delivered seek-forward press time to show up as a second post.
    QTest::qWait(100);
    ASSERT_EQ(t.window.hotkeySink.posts.size(), 1u);
    EXPECT_EQ(t.window.hotkeySink.posts[0].first, t.id(Slot::hotkeyMarkEnd));

    // A declined hotkey was never bound, so releasing it returns false.
    EXPECT_FALSE(t.hotkeys.unregisterHotkey(t.id(Slot::hotkeyForward)));
    EXPECT_TRUE(t.hotkeys.unregisterHotkey(t.id(Slot::hotkeyBack)));
}

TEST(PortalHotkeys, ReleasingTheLastHotkeyClosesTheSession) {
    FakePortal portal;
    ASSERT_TRUE(portal.start());
    PortalTool t;
    registerHotkeys(t.tool);
    ASSERT_TRUE(t.settle());
    const QString session = sessionOf(portal);

    EXPECT_TRUE(t.hotkeys.unregisterHotkey(t.id(Slot::hotkeyBack)));
    // A second release of the same identifier returns false.
    EXPECT_FALSE(t.hotkeys.unregisterHotkey(t.id(Slot::hotkeyBack)));  // already released
    // The session stays open while other hotkeys are still bound in it.
    EXPECT_TRUE(callsNamed(portal, "CloseSession").empty());
    // Releasing the remaining hotkeys closes the session exactly once, with the path it was
    // created under.
    releaseHotkeys(t.tool);
    const auto closed = callsNamed(portal, "CloseSession");
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0].value(QStringLiteral("session")).toString(), session);

    // A released hotkey no longer fires.
    portal.activate(session, QStringLiteral("mark-start"));
    // Nothing is expected, so a fixed wait stands in for a condition.
    QTest::qWait(200);
    EXPECT_TRUE(t.window.hotkeySink.posts.empty());
}

TEST(PortalHotkeys, RefusalsBeforeAndAfterTheBinding) {
    FakePortal portal;
    ASSERT_TRUE(portal.start());
    PortalTool t;
    test::FakeSink sink;
    // Codes the portal cannot name, and the same combination twice, are refused at once.
    EXPECT_EQ(t.hotkeys.registerHotkey(sink, 0, 'W'), 0);
    EXPECT_EQ(t.hotkeys.registerHotkey(sink, 16, 'W'), 0);
    EXPECT_EQ(t.hotkeys.registerHotkey(sink, kShiftModifier, '#'), 0);
    // As the binding checked below shows, this combination becomes the trigger CTRL+ALT+k.
    const std::int32_t id = t.hotkeys.registerHotkey(sink, 1 | 4, 'K');
    ASSERT_NE(id, 0);
    EXPECT_EQ(t.hotkeys.registerHotkey(sink, 1 | 4, 'K'), 0);
    ASSERT_TRUE(t.settle());
    // A session binds once: a late registration is refused.
    EXPECT_EQ(t.hotkeys.registerHotkey(sink, kShiftModifier, 'Q'), 0);

    // Only the one accepted registration reaches the portal.
    const auto binds = callsNamed(portal, "BindShortcuts");
    ASSERT_EQ(binds.size(), 1u);
    const QJsonArray shortcuts = binds[0].value(QStringLiteral("shortcuts")).toArray();
    ASSERT_EQ(shortcuts.size(), 1);
    // The trigger uses the portal's form with a lower-case key; the description spells the
    // combination for the user.
    EXPECT_EQ(shortcuts[0].toObject().value(QStringLiteral("preferred_trigger")).toString(),
              QStringLiteral("CTRL+ALT+k"));
    EXPECT_EQ(shortcuts[0].toObject().value(QStringLiteral("description")).toString(),
              QStringLiteral("Ctrl+Alt+K"));
    EXPECT_TRUE(t.hotkeys.isBound(id));
}

TEST(PortalHotkeys, TheUserHearsWhileTheDesktopAsksAndWhenTheyCancel) {
    // The fake portal holds the binding answer for 1500 ms and then reports that the user
    // cancelled.
    FakePortal portal(
        {QStringLiteral("--cancel"), QStringLiteral("--bind-delay"), QStringLiteral("1500")});
    ASSERT_TRUE(portal.start());
    PortalHotkeyService::Options options = PortalTool::defaults();
    // A 200 ms notice delay makes the waiting notice appear well before the delayed answer.
    options.pendingNotice = 200ms;
    PortalTool t(options);
    registerHotkeys(t.tool);

    // While the desktop's dialog waits for the user, the tool says so.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !t.messages.shown.empty(); }, 5000));
    EXPECT_FALSE(t.hotkeys.settled());
    EXPECT_EQ(t.messages.shown[0].kind, MessageKind::information);
    // rfind(prefix, 0) == 0 checks that the text starts with the pending notice.
    EXPECT_EQ(t.messages.shown[0].text.rfind(texts::hotkeysPending, 0), 0u);
    EXPECT_NE(t.messages.shown[0].text.find("Shift+O（设置结束位置）"), std::string::npos);

    // The user cancels: every hotkey is refused, and the user hears it.
    ASSERT_TRUE(t.settle());
    ASSERT_EQ(t.messages.shown.size(), 2u);
    EXPECT_EQ(t.messages.shown[1].kind, MessageKind::warning);
    // All four hotkeys are listed, in kHotkeys order.
    EXPECT_EQ(t.messages.shown[1].text, std::string(texts::hotkeysDeclined) +
                                            "\nShift+W（后退百分之一）\nShift+R（前进百分之一）"
                                            "\nShift+U（设置开始位置）\nShift+O（设置结束位置）");
    EXPECT_FALSE(t.hotkeys.isBound(t.id(Slot::hotkeyBack)));
}

TEST(PortalHotkeys, ShortcutsChangedAndAClosedSessionFollowTheDesktop) {
    FakePortal portal;
    ASSERT_TRUE(portal.start());
    PortalTool t;
    registerHotkeys(t.tool);
    ASSERT_TRUE(t.settle());
    const QString session = sessionOf(portal);

    // The user removed two shortcuts in the desktop's settings.
    portal.changeShortcuts(session, {QStringLiteral("seek-back"), QStringLiteral("mark-end")});
    // Waiting for one removed shortcut to lose its binding shows the change has been handled
    // before the others are checked.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !t.hotkeys.isBound(t.id(Slot::hotkeyForward)); }, 5000));
    EXPECT_TRUE(t.hotkeys.isBound(t.id(Slot::hotkeyBack)));
    EXPECT_FALSE(t.hotkeys.isBound(t.id(Slot::hotkeyMarkStart)));

    // The desktop ends the session: nothing fires any more, and the user hears it.
    portal.closeSession(session);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !t.messages.shown.empty(); }, 5000));
    EXPECT_EQ(t.messages.shown[0].kind, MessageKind::warning);
    EXPECT_EQ(t.messages.shown[0].text.rfind(texts::hotkeysWithdrawn, 0), 0u);
    EXPECT_FALSE(t.hotkeys.isBound(t.id(Slot::hotkeyBack)));
    portal.activate(session, QStringLiteral("seek-back"));
    QTest::qWait(200);
    EXPECT_TRUE(t.window.hotkeySink.posts.empty());
}

TEST(PortalHotkeys, APortalThatNeverAnswersDoesNotHoldUpTheTool) {
    // The fake portal never answers any call.
    FakePortal portal({QStringLiteral("--silent")});
    ASSERT_TRUE(portal.start());

    // The start-up check gives up after its bound.
    QElapsedTimer clock;
    clock.start();
    // The start-up check is given 300 ms; the 5-second limit only shows it does not wait
    // indefinitely.
    EXPECT_FALSE(PortalHotkeyService::available(QDBusConnection::sessionBus(), 300ms));
    EXPECT_LT(clock.elapsed(), 5000);

    // Registration returns at once; the unanswered session counts as failed later, and
    // the user hears that the hotkeys do not work.
    PortalHotkeyService::Options options = PortalTool::defaults();
    options.answerTimeout = 300ms;
    PortalTool t(options);
    registerHotkeys(t.tool);
    // An identifier is still handed out even though the portal stays silent.
    EXPECT_NE(t.id(Slot::hotkeyBack), 0);
    ASSERT_TRUE(t.settle());
    ASSERT_EQ(t.messages.shown.size(), 1u);
    EXPECT_EQ(t.messages.shown[0].text.rfind(texts::hotkeysUnavailable, 0), 0u);
    EXPECT_FALSE(t.hotkeys.isBound(t.id(Slot::hotkeyBack)));
}

TEST(PortalHotkeys, ASessionThatComesTooLateIsClosed) {
    // The session answer comes after 800 ms, well past the 200 ms answer timeout set below.
    FakePortal portal({QStringLiteral("--session-delay"), QStringLiteral("800")});
    ASSERT_TRUE(portal.start());
    PortalHotkeyService::Options options = PortalTool::defaults();
    options.answerTimeout = 200ms;
    PortalTool t(options);
    registerHotkeys(t.tool);
    ASSERT_TRUE(t.settle());  // failed: the answer did not come in time
    ASSERT_EQ(t.messages.shown.size(), 1u);
    EXPECT_EQ(t.messages.shown[0].text.rfind(texts::hotkeysUnavailable, 0), 0u);

    // The portal's late session is closed, and nothing is bound in it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !callsNamed(portal, "CloseSession").empty(); }, 5000));
    EXPECT_EQ(callsNamed(portal, "CloseSession")[0].value(QStringLiteral("session")).toString(),
              sessionOf(portal));
    EXPECT_TRUE(callsNamed(portal, "BindShortcuts").empty());
    EXPECT_FALSE(t.hotkeys.isBound(t.id(Slot::hotkeyBack)));
}

// Sets WAYLAND_DISPLAY for one scope.
class WaylandSession {
  public:
    // The earlier value is saved so the destructor can put it back, or unset the variable if there
    // was none.
    explicit WaylandSession(bool on) {
        if (const char* old = std::getenv("WAYLAND_DISPLAY")) old_ = old;
        if (on) {
            setenv("WAYLAND_DISPLAY", "wayland-0", 1);
        } else {
            unsetenv("WAYLAND_DISPLAY");
        }
    }
    ~WaylandSession() {
        if (old_) {
            setenv("WAYLAND_DISPLAY", old_->c_str(), 1);
        } else {
            unsetenv("WAYLAND_DISPLAY");
        }
    }

  private:
    std::optional<std::string> old_;
};

TEST(SessionHotkeys, WaylandUsesThePortalWhenItOffersGlobalShortcuts) {
    struct Row {
        const char* what;
        bool wayland;
        QStringList portalOptions;  // empty name: no portal at all
        bool portalRuns;
        SessionHotkeys::Backend expected;
        bool noted;  // the one-line note on standard error
    };
    const Row rows[] = {
        {"wayland, portal", true, {}, true, SessionHotkeys::Backend::portal, false},
        {"wayland, older portal",
         true,
         {QStringLiteral("--no-interface")},
         true,
         SessionHotkeys::Backend::x11,
         true},
        {"wayland, hung portal",
         true,
         {QStringLiteral("--silent")},
         true,
         SessionHotkeys::Backend::x11,
         true},
        {"wayland, no portal", true, {}, false, SessionHotkeys::Backend::x11, true},
        {"x11 session, portal", false, {}, true, SessionHotkeys::Backend::x11, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // An empty optional stands for the row with no portal on the bus.
        std::optional<FakePortal> portal;
        if (row.portalRuns) {
            portal.emplace(row.portalOptions);
            ASSERT_TRUE(portal->start());
        }
        WaylandSession session(row.wayland);
        test::FakeMessages messages;
        // Standard error is captured around the constructor, where the choice of backend and its
        // note happen.
        testing::internal::CaptureStderr();
        QElapsedTimer clock;
        clock.start();
        // The 300 ms bound must keep even the hung-portal row well under five seconds.
        SessionHotkeys hotkeys(messages, QDBusConnection::sessionBus(), 300ms);
        EXPECT_LT(clock.elapsed(), 5000);
        const std::string note = testing::internal::GetCapturedStderr();
        EXPECT_EQ(hotkeys.backend(), row.expected);
        // A Wayland session without the portal says why the keys are not system-wide.
        EXPECT_EQ(!note.empty(), row.noted) << note;
        if (row.noted && row.wayland) {
            EXPECT_NE(note.find("no GlobalShortcuts portal"), std::string::npos) << note;
        }
        // When there is a note, it is exactly one line.
        EXPECT_EQ(std::count(note.begin(), note.end(), '\n'), row.noted ? 1 : 0);
    }
}

}  // namespace
}  // namespace ywf

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing tests returns before the private bus and the application start.
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();

    // The private bus is started before QApplication and before any test reaches the session bus;
    // if it cannot start, the run fails at once.
    ywf::test::PrivateSessionBus bus;
    if (!bus.start()) return 1;
    // The offscreen platform lets QApplication start with no display, and WAYLAND_DISPLAY is
    // cleared so that only WaylandSession sets it, for one scope at a time.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    unsetenv("WAYLAND_DISPLAY");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
