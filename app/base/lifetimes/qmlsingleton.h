#pragma once
// The instance QML gets for a C++ QML_SINGLETON type. The shell says where it
// comes from (provide) before QML first needs it; the type's static create()
// forwards here. C++ keeps ownership.
#include <QJSEngine>
#include <functional>

template <typename T> class QmlSingleton
{
public:
    using Source = std::function<T *()>;
    static void provide(Source source) { sourceRef() = std::move(source); }
    static T *create()
    {
        T *instance = sourceRef() ? sourceRef()() : nullptr;
        if (instance) QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
        return instance;
    }

private:
    static Source &sourceRef()
    {
        static Source source;
        return source;
    }
};
