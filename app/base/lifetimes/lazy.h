#pragma once
// A service handed over as "fetch it when you need it": for watched services
// (holding one would keep it alive), for ones start-up replaces after their
// users exist (the engine), and for ones whose creation may fail and must
// fail at the step that uses them. The composition root builds these.
#include <functional>
#include <memory>

template <typename T> using Lazy = std::function<std::shared_ptr<T>()>;
