/*
 * Drives the GlobalShortcuts portal as a state machine kept in phase_. While the phase is idle or
 * collecting, registrations queue in registrations_; a zero-delay timer then calls createSession,
 * the session's Response leads to bindShortcuts, and the BindShortcuts Response marks which
 * registrations are bound. Each request is answered by a Response signal on a request path.
 * awaitResponse therefore subscribes to the predicted path before the call is made, and moves the
 * subscription if the portal names another path; only one request is awaited at a time.
 * answerTimer_ bounds session creation, pendingTimer_ tells the user that the desktop's dialog is
 * waiting, and fail and closeSession end the session from any phase.
 */
#include "platform/portal/portal_hotkeys.hpp"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QList>
#include <algorithm>
#include <optional>

#include "core/hotkeys.hpp"
#include "core/texts.hpp"
#include "platform/hotkey_identifiers.hpp"

namespace ywf {

// One entry of a(sa{sv}): a shortcut's id and its properties.
struct PortalShortcut {
    QString id;
    QVariantMap properties;
};

// Written as a D-Bus structure of a string and a{sv}, matching one element of the a(sa{sv})
// shortcuts array.
QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut) {
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut) {
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

}  // namespace ywf

// Lets QVariant and qdbus_cast hold the struct; registerTypes then adds its D-Bus marshalling.
Q_DECLARE_METATYPE(ywf::PortalShortcut)

namespace ywf {
namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");
const QString kSession = QStringLiteral("org.freedesktop.portal.Session");

// Closing a session must not hold up the shut-down for long.
constexpr int kCloseTimeoutMs = 1000;

void registerTypes() {
    // The static initializer runs the registrations once, when the first service is built.
    static const bool done = [] {
        qDBusRegisterMetaType<PortalShortcut>();
        qDBusRegisterMetaType<QList<PortalShortcut>>();
        return true;
    }();
    (void)done;
}

struct Modifier {
    std::int32_t bit;
    const char* portal;  // as the XDG shortcuts format writes it
    const char* shown;   // as the tool writes it to the user
};
// Bits are tested in this array's order, so a trigger is always written Ctrl, Shift, Alt, Super,
// whatever the combination.
constexpr Modifier kModifiers[] = {
    {1, "CTRL", "Ctrl"}, {2, "SHIFT", "Shift"}, {4, "ALT", "Alt"}, {8, "LOGO", "Super"}};

// The key's xkb keysym name (lower-case for a letter) and the name shown to the user.
std::optional<std::pair<QString, QString>> keyNames(std::int32_t keyCode) {
    // A letter goes lower-case for the portal, so 'W' gives "w" and "W"; toLower leaves digits
    // unchanged.
    if ((keyCode >= 'A' && keyCode <= 'Z') || (keyCode >= '0' && keyCode <= '9')) {
        const QChar key(keyCode);
        return std::make_pair(QString(key.toLower()), QString(key));
    }
    // The F-number is keyCode minus 111: 112 gives "F1" and 123 gives "F12".
    if (keyCode >= 112 && keyCode <= 123) {
        const QString name = QStringLiteral("F") + QString::number(keyCode - 111);
        return std::make_pair(name, name);
    }
    return std::nullopt;
}

// "SHIFT+w" and "Shift+W" for Shift+W; nullopt for codes the portal cannot name.
std::optional<std::pair<QString, QString>> triggerNames(std::int32_t modifierCode,
                                                        std::int32_t keyCode) {
    const auto key = keyNames(keyCode);
    // Refuses 0, negative codes and any bit above 8; 16 fails the mask check, and -1 fails both
    // checks.
    if (!key || modifierCode <= 0 || (modifierCode & ~0xf) != 0) return std::nullopt;
    QString portal, shown;
    // For example, modifierCode 3 with 'W' builds "CTRL+SHIFT+w" and "Ctrl+Shift+W".
    for (const Modifier& m : kModifiers) {
        if ((modifierCode & m.bit) == 0) continue;
        portal += QLatin1String(m.portal) + QLatin1Char('+');
        shown += QLatin1String(m.shown) + QLatin1Char('+');
    }
    return std::make_pair(portal + key->first, shown + key->second);
}

// A session handle arrives as a string; some portals send an object path.
QString pathOf(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<QDBusObjectPath>()) {
        return value.value<QDBusObjectPath>().path();
    }
    return value.toString();
}

QList<PortalShortcut> shortcutsOf(const QVariant& value) {
    // An absent entry gives an empty list, so the caller treats every registration as unbound.
    if (!value.isValid()) return {};
    return qdbus_cast<QList<PortalShortcut>>(value);
}

}  // namespace

PortalHotkeyService::PortalHotkeyService(QDBusConnection bus, MessageService& messages,
                                         Options options)
    : bus_(std::move(bus)), messages_(messages), options_(std::move(options)) {
    registerTypes();
    answerTimer_.setSingleShot(true);
    pendingTimer_.setSingleShot(true);
    // Only session creation can time out into failure. A binding may wait on the user without
    // limit; pendingTimer_ only shows a notice.
    connect(&answerTimer_, &QTimer::timeout, this, [this] { fail(texts::hotkeysUnavailable); });
    connect(&pendingTimer_, &QTimer::timeout, this, [this] {
        if (phase_ == Phase::binding) {
            tellUser(texts::hotkeysPending, unbound(), MessageKind::information);
        }
    });
    // These signals are subscribed on the portal's fixed path, not on the session's path, so both
    // handlers check session_ themselves.
    bus_.connect(kService, kPath, kInterface, QStringLiteral("Activated"), this,
                 SLOT(onActivated(QDBusMessage)));
    bus_.connect(kService, kPath, kInterface, QStringLiteral("ShortcutsChanged"), this,
                 SLOT(onShortcutsChanged(QDBusMessage)));
}

// The timers stop first so that no failure or notice fires during teardown; closeSession may then
// block for up to kCloseTimeoutMs.
PortalHotkeyService::~PortalHotkeyService() {
    answerTimer_.stop();
    pendingTimer_.stop();
    stopAwaiting();
    closeSession();
    bus_.disconnect(kService, kPath, kInterface, QStringLiteral("Activated"), this,
                    SLOT(onActivated(QDBusMessage)));
    bus_.disconnect(kService, kPath, kInterface, QStringLiteral("ShortcutsChanged"), this,
                    SLOT(onShortcutsChanged(QDBusMessage)));
}

bool PortalHotkeyService::available(QDBusConnection bus, std::chrono::milliseconds timeout) {
    if (!bus.isConnected()) return false;
    QDBusMessage get = QDBusMessage::createMethodCall(
        kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << kInterface << QStringLiteral("version");
    // Blocks the GUI thread for at most timeout. An error reply, a timeout or a missing property
    // all lead to false.
    const QDBusMessage reply = bus.call(get, QDBus::Block, int(timeout.count()));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
    bool ok = false;
    // The Get reply wraps the value in a variant; a value that does not convert to an unsigned
    // number counts as unavailable.
    const uint version = reply.arguments().constFirst().value<QDBusVariant>().variant().toUInt(&ok);
    return ok && version >= 1;
}

std::int32_t PortalHotkeyService::registerHotkey(FeedbackSink& target, std::int32_t modifierCode,
                                                 std::int32_t keyCode) {
    // The identifier is taken before any check, so a refused call still uses up a number and the
    // 33000 + n count stays shared with the other services.
    const std::int32_t identifier = nextHotkeyIdentifier();
    const auto trigger = triggerNames(modifierCode, keyCode);
    if (!trigger) return 0;
    // Registrations are accepted only until the session starts binding; during binding, after
    // binding or after a failure they are refused.
    if (phase_ != Phase::idle && phase_ != Phase::collecting && phase_ != Phase::creating) {
        return 0;
    }
    // A repeated combination is refused with 0, although its identifier has already been used up.
    for (const Registration& r : registrations_) {
        if (r.modifierCode == modifierCode && r.keyCode == keyCode) return 0;
    }

    Registration registration{identifier, &target, modifierCode, keyCode, {}, {}, false};
    if (const HotkeyDescription* known = findHotkey(modifierCode, keyCode)) {
        registration.name = QString::fromUtf8(known->name);
        registration.description = QString::fromUtf8(known->description);
    } else {
        // Without a known description, Ctrl+Shift+W is named "hotkey-ctrl-shift-w" and described
        // as "Ctrl+Shift+W".
        registration.name = QStringLiteral("hotkey-") + trigger->first.toLower().replace('+', '-');
        registration.description = trigger->second;
    }
    registrations_.push_back(std::move(registration));

    // The registrations of one handler come together; the session starts after them.
    if (phase_ == Phase::idle) {
        phase_ = Phase::collecting;
        // The zero delay runs after the current handler returns, so every registration made in the
        // same pass joins one session. The phase check skips creation when everything was released
        // meanwhile, which returned the phase to idle.
        QTimer::singleShot(0, this, [this] {
            if (phase_ == Phase::collecting) createSession();
        });
    }
    return identifier;
}

bool PortalHotkeyService::unregisterHotkey(std::int32_t identifier) {
    const auto it = std::find_if(registrations_.begin(), registrations_.end(),
                                 [&](const Registration& r) { return r.identifier == identifier; });
    if (it == registrations_.end()) return false;
    const bool wasBound = it->bound;
    registrations_.erase(it);
    if (registrations_.empty()) {
        // A session still being created is closed when its answer comes.
        if (phase_ != Phase::creating) {
            answerTimer_.stop();
            pendingTimer_.stop();
            stopAwaiting();
            closeSession();
            phase_ = Phase::idle;
        }
    }
    // Reports the state before removal, so releasing a declined or still-pending shortcut gives
    // false.
    return wasBound;
}

bool PortalHotkeyService::isBound(std::int32_t identifier) const {
    return std::any_of(registrations_.begin(), registrations_.end(), [&](const Registration& r) {
        return r.identifier == identifier && r.bound;
    });
}

// Request paths are predictable; subscribing before the call keeps a fast answer.
QString PortalHotkeyService::newRequestPath(QString& token) const {
    // The counter is a function-level static shared by every service, so tokens stay unique across
    // services and requests.
    static int requests = 0;
    token = QStringLiteral("ywf%1").arg(++requests);
    QString sender = bus_.baseService();
    // The unique bus name loses its leading ':' and its dots become '_', so ":1.42" gives a path
    // ending "/request/1_42/ywf1".
    sender.remove(0, 1).replace(QLatin1Char('.'), QLatin1Char('_'));
    return kPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

bool PortalHotkeyService::awaitResponse(const QString& path, const char* slot) {
    // Only one Response subscription exists at a time; starting another drops the previous one.
    stopAwaiting();
    requestPath_ = path;
    requestSlot_ = slot;
    return bus_.connect(kService, path, kRequest, QStringLiteral("Response"), this, slot);
}

void PortalHotkeyService::stopAwaiting() {
    if (requestPath_.isEmpty()) return;
    bus_.disconnect(kService, requestPath_, kRequest, QStringLiteral("Response"), this,
                    requestSlot_);
    requestPath_.clear();
    requestSlot_ = nullptr;
}

void PortalHotkeyService::createSession() {
    phase_ = Phase::creating;
    QString token;
    const QString path = newRequestPath(token);
    // The subscription comes before the call so that a Response arriving before the call's reply
    // is not missed.
    awaitResponse(path, SLOT(onSessionCreated(uint, QVariantMap)));

    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                       QStringLiteral("CreateSession"));
    call << QVariantMap{{QStringLiteral("handle_token"), token},
                        {QStringLiteral("session_handle_token"), token}};
    auto* watcher = new QDBusPendingCallWatcher(
        bus_.asyncCall(call, int(options_.answerTimeout.count())), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, path] {
        watcher->deleteLater();
        // A reply is ignored when the phase has moved on or the awaited path has changed since the
        // call.
        if (phase_ != Phase::creating || requestPath_ != path) return;
        const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
        if (reply.isError()) {
            fail(texts::hotkeysUnavailable);
        } else if (reply.value().path() != path) {
            // An older portal chose the path itself.
            awaitResponse(reply.value().path(), SLOT(onSessionCreated(uint, QVariantMap)));
        }
    });
    // The timer covers both the call's reply and the Response signal; if it fires, fail runs.
    answerTimer_.start(options_.answerTimeout);
}

void PortalHotkeyService::onSessionCreated(uint response, const QVariantMap& results) {
    stopAwaiting();
    answerTimer_.stop();
    // Reached after fail during creation, which kept the subscription so that the session the
    // portal made can still be closed, unless another session is already held.
    if (phase_ != Phase::creating) {
        // The answer came after the portal counted as failed: close what it made.
        if (response == 0 && session_.isEmpty()) {
            session_ = pathOf(results.value(QStringLiteral("session_handle")));
            closeSession();
        }
        return;
    }
    // Any nonzero response, such as the user cancelling, counts as failure.
    if (response != 0) {
        fail(texts::hotkeysUnavailable);
        return;
    }
    session_ = pathOf(results.value(QStringLiteral("session_handle")));
    if (session_.isEmpty()) {
        fail(texts::hotkeysUnavailable);
        return;
    }
    // A Closed signal from the portal side ends in onSessionClosed, which reports the hotkeys as
    // withdrawn.
    bus_.connect(kService, session_, kSession, QStringLiteral("Closed"), this,
                 SLOT(onSessionClosed()));
    if (registrations_.empty()) {  // every hotkey was released meanwhile
        closeSession();
        phase_ = Phase::idle;
        return;
    }
    bindShortcuts();
}

void PortalHotkeyService::bindShortcuts() {
    // From here on, registerHotkey refuses new combinations, since a session binds only once.
    phase_ = Phase::binding;
    QList<PortalShortcut> shortcuts;
    for (const Registration& r : registrations_) {
        const auto trigger = triggerNames(r.modifierCode, r.keyCode);
        // trigger is never empty here, because registerHotkey stores only codes that triggerNames
        // accepts.
        shortcuts.append({r.name,
                          {{QStringLiteral("description"), r.description},
                           {QStringLiteral("preferred_trigger"), trigger->first}}});
    }
    // The parent window is read now, as late as possible, so that a main window set after
    // construction is used.
    const QString parent =
        options_.parentWindow ? QString::fromStdString(options_.parentWindow()) : QString();

    QString token;
    const QString path = newRequestPath(token);
    awaitResponse(path, SLOT(onShortcutsBound(uint, QVariantMap)));
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                       QStringLiteral("BindShortcuts"));
    call << QVariant::fromValue(QDBusObjectPath(session_)) << QVariant::fromValue(shortcuts)
         << parent << QVariantMap{{QStringLiteral("handle_token"), token}};
    auto* watcher = new QDBusPendingCallWatcher(
        bus_.asyncCall(call, int(options_.answerTimeout.count())), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, path] {
        watcher->deleteLater();
        if (phase_ != Phase::binding || requestPath_ != path) return;
        const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
        if (reply.isError()) {
            fail(texts::hotkeysUnavailable);
        } else if (reply.value().path() != path) {
            awaitResponse(reply.value().path(), SLOT(onShortcutsBound(uint, QVariantMap)));
        }
    });
    // Binding has no failure timeout: the user may take as long as they like in the desktop's
    // dialog, and after pendingNotice they are told that it is waiting.
    pendingTimer_.start(options_.pendingNotice);
}

void PortalHotkeyService::onShortcutsBound(uint response, const QVariantMap& results) {
    stopAwaiting();
    pendingTimer_.stop();
    if (phase_ != Phase::binding) return;
    // The phase becomes bound even on a nonzero response; every registration then keeps bound
    // false and is listed as declined.
    phase_ = Phase::bound;
    if (response == 0) {
        const QList<PortalShortcut> bound = shortcutsOf(results.value(QStringLiteral("shortcuts")));
        for (Registration& r : registrations_) {
            // Matching is by id; shortcuts the portal returns that match no registration are
            // ignored.
            r.bound = std::any_of(bound.begin(), bound.end(),
                                  [&](const PortalShortcut& s) { return s.id == r.name; });
        }
    }
    const auto declined = unbound();
    // The message comes last because the message box runs the event loop, and other handlers may
    // run in the meantime.
    if (!declined.empty()) tellUser(texts::hotkeysDeclined, declined, MessageKind::warning);
}

// Activated (o session_handle, s shortcut_id, t timestamp, a{sv} options).
void PortalHotkeyService::onActivated(const QDBusMessage& message) {
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() < 2 || session_.isEmpty()) return;
    // Activations of other sessions on the same portal path are dropped.
    if (arguments[0].value<QDBusObjectPath>().path() != session_) return;
    const QString shortcut = arguments[1].toString();
    for (const Registration& r : registrations_) {
        if (r.bound && r.name == shortcut) {
            // Only the first bound registration with this name is posted to.
            r.target->post(r.identifier, 0);
            return;
        }
    }
}

// The user changed the shortcuts in the desktop's settings: the ones still listed work.
void PortalHotkeyService::onShortcutsChanged(const QDBusMessage& message) {
    const QList<QVariant> arguments = message.arguments();
    // Ignored until bound, so that a change arriving during binding cannot overrule the binding's
    // own answer.
    if (arguments.size() < 2 || phase_ != Phase::bound) return;
    if (arguments[0].value<QDBusObjectPath>().path() != session_) return;
    const QList<PortalShortcut> listed = shortcutsOf(arguments[1]);
    for (Registration& r : registrations_) {
        r.bound = std::any_of(listed.begin(), listed.end(),
                              [&](const PortalShortcut& s) { return s.id == r.name; });
    }
}

void PortalHotkeyService::onSessionClosed() {
    // An empty session_ means closeSession or an earlier Closed already handled it, so a late
    // signal does nothing.
    if (session_.isEmpty()) return;
    bus_.disconnect(kService, session_, kSession, QStringLiteral("Closed"), this,
                    SLOT(onSessionClosed()));
    session_.clear();
    fail(texts::hotkeysWithdrawn);
}

void PortalHotkeyService::fail(const char* lead) {
    answerTimer_.stop();
    pendingTimer_.stop();
    // A session that is still being created is closed when its answer comes.
    if (phase_ != Phase::creating) stopAwaiting();
    closeSession();
    phase_ = Phase::failed;
    // Every registration becomes unbound, so the message lists all of them.
    for (Registration& r : registrations_) r.bound = false;
    if (!registrations_.empty()) tellUser(lead, unbound(), MessageKind::warning);
}

void PortalHotkeyService::closeSession() {
    // Closed is disconnected before the session's own Close, so closing here never reaches
    // onSessionClosed and fail.
    if (session_.isEmpty()) return;
    bus_.disconnect(kService, session_, kSession, QStringLiteral("Closed"), this,
                    SLOT(onSessionClosed()));
    const QDBusMessage close =
        QDBusMessage::createMethodCall(kService, session_, kSession, QStringLiteral("Close"));
    // session_ is cleared before the call, so a failed or timed-out Close still leaves no session
    // held; the call blocks for up to kCloseTimeoutMs.
    session_.clear();
    bus_.call(close, QDBus::Block, kCloseTimeoutMs);
}

std::vector<const PortalHotkeyService::Registration*> PortalHotkeyService::unbound() const {
    std::vector<const Registration*> found;
    for (const Registration& r : registrations_) {
        // The pointers point into registrations_ and are valid only until it changes; tellUser
        // uses them at once.
        if (!r.bound) found.push_back(&r);
    }
    return found;
}

// The message lists the hotkeys concerned, one a line ("Shift+W（后退百分之一）"). It is
// the last thing a handler here does: the message box runs the event loop.
void PortalHotkeyService::tellUser(const char* lead, const std::vector<const Registration*>& which,
                                   MessageKind kind) {
    if (which.empty()) return;
    std::string text = lead;
    for (const Registration* r : which) {
        // trigger is never empty, since only codes accepted by triggerNames are registered.
        const auto trigger = triggerNames(r->modifierCode, r->keyCode);
        text += "\n" + trigger->second.toStdString() + "（" + r->description.toStdString() + "）";
    }
    // Warnings get the warning title; information messages get an empty title.
    messages_.showMessage(text, kind, kind == MessageKind::warning ? texts::warningTitle : "");
}

}  // namespace ywf
