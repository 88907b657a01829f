#pragma once
// The service registry: every service and state holder is created on its
// first lookup and found by its provider.
//  - run: kept for the rest of the run; a creation that fails is not retried,
//    later lookups rethrow the same error.
//  - watched: handed out as shared_ptr and discarded once the last holder lets
//    go; the next lookup builds a fresh one.
// Lookups happen on the UI thread only.
#include <QHash>
#include <QString>
#include <QVariant>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>

class ServiceRegistry;

enum class Lifetime { run, watched };

template <typename T> struct Provider
{
    QString name;
    Lifetime lifetime;
    std::function<std::shared_ptr<T>(ServiceRegistry &)> create;
};

// A provider with an argument, e.g. boxProvider("servers"); each argument has
// its own instance under "name(argument)".
template <typename T, typename Arg> struct ProviderFamily
{
    QString name;
    Lifetime lifetime;
    std::function<std::shared_ptr<T>(ServiceRegistry &, const Arg &)> create;
    std::function<QString(const Arg &)> key = [](const Arg &a) { return QVariant::fromValue(a).toString(); };
};

class ProviderCycleError : public std::logic_error
{
public:
    using std::logic_error::logic_error;
};

class ServiceRegistry
{
public:
    ServiceRegistry() = default;
    ServiceRegistry(const ServiceRegistry &) = delete;
    ServiceRegistry &operator=(const ServiceRegistry &) = delete;

    // The registry of the running application, used by the shell alone. Tests may install their own.
    static ServiceRegistry &instance();
    static void setInstance(ServiceRegistry *registry);

    template <typename T> std::shared_ptr<T> get(const Provider<T> &provider)
    {
        return std::static_pointer_cast<T>(
            lookup(provider.name, provider.lifetime, [&] { return std::shared_ptr<void>(provider.create(*this)); }));
    }

    template <typename T, typename Arg> std::shared_ptr<T> get(const ProviderFamily<T, Arg> &family, const Arg &arg)
    {
        const QString key = family.name + QLatin1Char('(') + family.key(arg) + QLatin1Char(')');
        return std::static_pointer_cast<T>(
            lookup(key, family.lifetime, [&] { return std::shared_ptr<void>(family.create(*this, arg)); }));
    }

    // Replaces what a lookup hands out (tests, and start-up for values it computes).
    template <typename T> void set(const Provider<T> &provider, std::shared_ptr<T> value)
    {
        m_overrides.insert(provider.name, std::shared_ptr<void>(std::move(value)));
        m_entries.remove(provider.name);
    }
    template <typename T, typename Arg>
    void set(const ProviderFamily<T, Arg> &family, const Arg &arg, std::shared_ptr<T> value)
    {
        const QString key = family.name + QLatin1Char('(') + family.key(arg) + QLatin1Char(')');
        m_overrides.insert(key, std::shared_ptr<void>(std::move(value)));
        m_entries.remove(key);
    }

    // Whether a lookup already holds an instance (set, run, or a watched one still alive).
    bool isAlive(const QString &key) const;

    // Drops every instance and override (tests).
    void clear();

private:
    struct Entry
    {
        std::shared_ptr<void> strong;
        std::weak_ptr<void> weak;
        std::exception_ptr failure;
    };
    std::shared_ptr<void> lookup(const QString &key, Lifetime lifetime,
                                 const std::function<std::shared_ptr<void>()> &create);

    QHash<QString, Entry> m_entries;
    QHash<QString, std::shared_ptr<void>> m_overrides;
    QStringList m_creating;
};
