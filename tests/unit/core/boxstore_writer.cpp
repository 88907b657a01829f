// Test helper: writes to a box store from a separate process.
//   boxstore_writer <folder> once <value>   write "key" = value, then exit normally
//   boxstore_writer <folder> forever        write ever larger values until killed;
//                                           prints "written N" after each commit
#include "base/store/boxstore.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) return 2;
    BoxStore store(QString::fromLocal8Bit(argv[1]));
    auto box = store.openBox(QStringLiteral("test"));
    const QByteArray mode = argv[2];
    if (mode == "once" && argc > 3) {
        box->put(QStringLiteral("key"), QString::fromLocal8Bit(argv[3]));
        box->put(QStringLiteral("map"),
                 QVariantMap{{QStringLiteral("a"), 1}, {QStringLiteral("b"), QStringLiteral("x")}});
        return 0; // the store finishes its queued writes on destruction
    }
    if (mode == "forever") {
        for (int i = 1;; ++i) {
            // Each value is a full, self-describing record: "<i>:" then i*1000 copies of the digit.
            const QString value = QString::number(i) + QLatin1Char(':') + QString(i * 1000, QLatin1Char('0' + i % 10));
            box->put(QStringLiteral("key"), value).waitForFinished();
            std::printf("written %d\n", i);
            std::fflush(stdout);
        }
    }
    return 2;
}
