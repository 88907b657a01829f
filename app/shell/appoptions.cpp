/*
 * Turns the argument list into an AppOptions that starts from the struct's defaults; outside
 * development builds those defaults come back unchanged.
 */
#include "appoptions.h"

AppOptions AppOptions::fromArguments(const QStringList &arguments)
{
    AppOptions options;
#ifdef VARNEX_DEVELOPMENT_BUILD
    // Starts at 1 to skip the program name. ++i consumes an option's value, and a trailing --route
    // without one is ignored.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        if (arg == QLatin1String("--route") && i + 1 < arguments.size())
            options.initialRoute = arguments.at(++i);
        else if (arg.startsWith(QLatin1String("--route=")))
            options.initialRoute = arg.mid(8);
        else if (arg == QLatin1String("--screenshot") && i + 1 < arguments.size())
            options.screenshotPath = arguments.at(++i);
        else if (arg == QLatin1String("--hold-splash"))
            options.holdSplash = true;
    }
#else
    Q_UNUSED(arguments);
#endif
    return options;
}
