/*
 * Checks which records a logger passes to its sinks as its level changes, and how a record is laid
 * out as a framed block of limited width.
 */
#include "base/logging/logger.h"

#include <QStringList>
#include <gtest/gtest.h>

TEST(Logger, SinksReceiveOnlyRecordsAtOrAboveTheLevel)
{
    Logger logger(LogLevel::info);
    QStringList seen;
    logger.addSink([&](LogLevel, const QString &message, const QString &) { seen << message; });
    logger.d(QStringLiteral("hidden"));
    logger.i(QStringLiteral("shown"));
    // The new level applies to later records only; "shown" has already been delivered.
    logger.setLevel(LogLevel::warning);
    logger.i(QStringLiteral("hidden too"));
    logger.e(QStringLiteral("error"), QStringLiteral("detail"));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("shown"), QStringLiteral("error")}));
}

TEST(Logger, FrameKeepsEveryLineWithinTheLineLength)
{
    const QString longMessage = QString(300, QLatin1Char('x')) + QStringLiteral("\nsecond line");
    const QString framed = Logger::frame(LogLevel::warning, longMessage, QStringLiteral("the error"), 120);
    const QStringList lines = framed.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // 300 characters at up to 120 a line need three lines; the second message line, the error and
    // two borders make at least seven.
    ASSERT_GE(lines.size(), 7);
    for (const QString &line : lines) EXPECT_LE(line.size(), 120) << line.toStdString();
    EXPECT_TRUE(lines.first().startsWith(QChar(0x250C)));
    EXPECT_TRUE(lines.last().startsWith(QChar(0x2514)));
    EXPECT_TRUE(framed.contains(QStringLiteral("WARNING")));
    EXPECT_TRUE(framed.contains(QStringLiteral("second line")));
    EXPECT_TRUE(framed.contains(QStringLiteral("the error")));
    // No other text here contains an x, so the count proves nothing was lost.
    EXPECT_EQ(framed.count(QLatin1Char('x')), 300) << "long lines are wrapped, not cut";
}
