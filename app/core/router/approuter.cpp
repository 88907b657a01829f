/*
 * Turns go, push and pop into changes of one page stack and tells the view through signals. A
 * navigation runs as a coroutine: `navigate` follows the redirects, `resolve` turns the final
 * location into an entry with its page data and wrapper, and `apply` changes the stack and emits.
 * The router deletes the wrappers, and does so only after the view has been told to leave their
 * pages. Navigations can overlap, and a counter lets only the newest take effect.
 */
#include "approuter.h"

#include "base/lifetimes/qmlsingleton.h"

#include <QCoroTask>
#include <QJSEngine>
#include <utility>

namespace {
constexpr int kMaxRedirects = 5;

QCoro::Task<QString> defaultHome() { co_return QStringLiteral("/servers"); }

QString transitionName(RouteTransition transition)
{
    switch (transition) {
    case RouteTransition::slide: return QStringLiteral("slide");
    case RouteTransition::dialog: return QStringLiteral("dialog");
    case RouteTransition::fade: break;
    }
    return QStringLiteral("fade");
}
} // namespace

// Until a status source is set the status is unknown, which the redirect rules answer with the
// splash screen.
AppRouter::AppRouter(QObject *parent)
    : QObject(parent), m_status([] { return SignInStatus::unknown; }), m_signedInHome(&defaultHome)
{}

AppRouter::~AppRouter()
{
    // Deleted directly, as no view update follows; the QPointer is null for a wrapper that is
    // already gone.
    for (auto &e : m_stack)
        if (e.wrapper) delete e.wrapper.data();
}

QString AppRouter::location() const { return m_stack.empty() ? QString() : m_stack.back().location; }

QStringList AppRouter::stackNames() const
{
    QStringList names;
    for (const auto &e : m_stack) names << e.name;
    return names;
}

void AppRouter::start(const QString &initialLocation) { go(initialLocation); }

void AppRouter::go(const QString &location) { navigate(location, Op::replace); }

void AppRouter::push(const QString &location) { navigate(location, Op::push); }

void AppRouter::pop()
{
    // The last page is never popped, so once a page is shown the stack stays non-empty.
    if (!canPop()) return;
    // Taken off the stack before the signal, so handlers already see the new top, while the local
    // entry still tracks the wrapper.
    Entry top = std::move(m_stack.back());
    m_stack.pop_back();
    Q_EMIT pageRequested(QStringLiteral("pop"), {});
    // After the view: a dialog it closes goes before the wrapper its page reads.
    if (top.wrapper) top.wrapper->deleteLater();
    Q_EMIT locationChanged();
}

void AppRouter::popOr(const QString &location)
{
    if (canPop())
        pop();
    else
        go(location);
}

void AppRouter::signInStatusChanged()
{
    // Before the first page there is nothing to re-evaluate; `start` will read the status itself.
    if (m_stack.empty()) return;
    // Re-evaluate where the current page may be; a redirect replaces the stack.
    navigate(location(), Op::replace);
}

// The location is taken by value because the coroutine can outlive the caller's string. For
// example, pushing "/transfers" while signed out redirects to "/login", which then replaces the
// whole stack, so there is no way back to pages from before.
QCoro::Task<void> AppRouter::navigate(QString location, Op op)
{
    // Numbers this navigation; a later one raises the counter and so makes this one stale.
    const quint64 id = ++m_pendingNavigation;
    QPointer<AppRouter> self(this);
    QString target = location;
    QString error;
    bool redirected = false;
    for (int hops = 0;; ++hops) {
#ifdef VARNEX_DEVELOPMENT_BUILD
        // Development pages (kit gallery ...) are shown whatever the sign-in state.
        if (parseLocation(target).path.startsWith(QLatin1String("/dev/"))) break;
#endif
        // The status is read anew for each hop, since it can change while the signed-in home is
        // awaited.
        const std::optional<QString> next = co_await redirectFor(target, m_status(), m_signedInHome);
        // The router may have been destroyed during the wait, so `self` must be tested before any
        // member is read.
        if (!self || id != m_pendingNavigation) co_return; // a newer navigation won
        if (!next || *next == target) break;
        // With a limit of 5, hops 0 to 4 each follow a redirect; a sixth one, at hop 5, ends on
        // the error page.
        if (hops == kMaxRedirects) {
            error = target; // too many redirects: shown on the error page
            break;
        }
        target = *next;
        redirected = true;
    }
    // Set before `apply` emits its signals, so a handler that starts another navigation isn't
    // marked as applied by this one.
    m_appliedNavigation = id;
    // A re-evaluation that lands where we already are changes nothing.
    if (!error.isEmpty() || redirected || target != this->location() || op == Op::push)
        apply(resolve(target, error), redirected ? Op::replace : op);
}

// Builds the entry without touching the stack. A non-empty error skips the route lookup, and an
// unmatched location is itself shown as the error text.
AppRouter::Entry AppRouter::resolve(const QString &location, const QString &error)
{
    Entry entry;
    entry.location = location;
    const auto found = error.isEmpty() ? m_routes.match(location) : std::nullopt;
    if (!found) {
        entry.name = QStringLiteral("error");
        entry.page = {
            {QStringLiteral("url"), m_errorPage},
            {QStringLiteral("transition"), QStringLiteral("fade")},
            {QStringLiteral("properties"), QVariantMap{{QStringLiteral("error"), error.isEmpty() ? location : error}}}};
        return entry;
    }
    const auto &[route, match] = *found;
    entry.name = route->name;
    QVariantMap params, query;
    for (auto it = match.params.begin(); it != match.params.end(); ++it) params.insert(it.key(), it.value());
    for (auto it = match.query.begin(); it != match.query.end(); ++it) query.insert(it.key(), it.value());
    QVariantMap properties{{QStringLiteral("params"), params}, {QStringLiteral("query"), query}};
    if (route->wrapper) {
        QObject *wrapper = route->wrapper(match);
        // Keeps the QML garbage collector from deleting the wrapper, which the router deletes
        // itself when the entry leaves.
        QJSEngine::setObjectOwnership(wrapper, QJSEngine::CppOwnership);
        entry.wrapper = wrapper;
        properties.insert(QStringLiteral("wrapper"), QVariant::fromValue(wrapper));
    }
    entry.page = {{QStringLiteral("url"), route->page},
                  {QStringLiteral("transition"), transitionName(route->transition)},
                  {QStringLiteral("properties"), properties}};
    return entry;
}

void AppRouter::apply(Entry entry, Op op)
{
    // Copied first because the entry is moved into the stack before the signal needs its page.
    const QVariantMap page = entry.page;
    std::vector<Entry> leaving;
    // The old entries are kept aside so that their wrappers outlive the view's switch to the new
    // page.
    if (op == Op::replace) leaving = std::exchange(m_stack, {});
    m_stack.push_back(std::move(entry));
    Q_EMIT pageRequested(op == Op::replace ? QStringLiteral("replace") : QStringLiteral("push"), page);
    // After the view: a dialog it closes goes before the wrapper its page reads.
    for (auto &e : leaving)
        if (e.wrapper) e.wrapper->deleteLater();
    Q_EMIT locationChanged();
}

AppRouter *AppRouter::create(QQmlEngine *, QJSEngine *) { return QmlSingleton<AppRouter>::create(); }
